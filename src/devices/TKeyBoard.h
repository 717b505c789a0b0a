#pragma once
// The table of keyboard shortcuts: for each command name the key and its modifier keys,
// read from the "key" file beside the program. The main frame owns one and publishes it
// as g_pKeyBoard.
#include "foundation/XmlDoc.h"

#include <cstdint>
#include <map>
#include <string>

struct SHORTKEYELEM {
    std::string name;  // the command name: the element's tag name
    int32_t shift = 0;
    int32_t ctrl = 0;
    int32_t alt = 0;
    int32_t key = 0;   // key code
};

class TKeyBoard {
public:
    TKeyBoard() = default;
    ~TKeyBoard();
    TKeyBoard(const TKeyBoard&) = delete;
    TKeyBoard& operator=(const TKeyBoard&) = delete;

    // Adds the shortcuts of the file to the table; returns the enabled flag (1 when the
    // table holds a shortcut). An unreadable or malformed file changes nothing and gives 0; it
    // is renamed to a dated name beside it, which SetAsidePath then gives, with the reason (the
    // parser's words) and what was wrong with it.
    int LoadShortKeys(const std::string& path);
    const std::string& SetAsidePath() const { return m_setAsidePath; }
    const std::string& UnreadableReason() const { return m_unreadableReason; }
    TXmlDoc::Flaw UnreadableFlaw() const { return m_unreadableFlaw; }

    int IsEnabled() const { return m_enabled; }
    const std::map<std::string, SHORTKEYELEM>& Keys() const { return m_keys; }
    // The shortcut of a command, or null.
    const SHORTKEYELEM* Find(const std::string& command) const;

private:
    std::map<std::string, SHORTKEYELEM> m_keys;
    int m_enabled = 0;
    std::string m_setAsidePath;
    std::string m_unreadableReason;
    TXmlDoc::Flaw m_unreadableFlaw = TXmlDoc::Flaw::None;
};
