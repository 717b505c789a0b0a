#pragma once
// The event-text table ("Table.xml" beside the program): names of operation-log and alarm events
// by numeric code, in every UI language. Filled once at start-up, read-only afterwards.
#include "foundation/TextTableFile.h"

#include <map>
#include <string>

class sd_event {
public:
    struct TableInfo {
        std::string macro;
        int code = 0;
        int category = 0;  // code / 10000: 10001 -> 1, 40003 -> 4
        LanguageTexts texts;
    };

    // Reads "Table.xml" from the program folder; 1 when the table then holds an entry, else 0.
    // A file that cannot be read or is not well-formed leaves the table as it was.
    int Load();
    // 0 when the code is missing (text untouched); 1 with the text (UTF-8) of the current language.
    int GetText(int code, std::string& text) const;
    // Every entry in code order (the log query lists a category's entries from here).
    const std::map<int, TableInfo>& Items() const { return m_items; }

private:
    std::map<int, TableInfo> m_items;
};

extern sd_event g_EventTextTable;
