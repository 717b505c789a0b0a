#pragma once
// The UI-text table ("LanTable.xml" beside the program): every caption, label, menu entry and
// message by numeric code, in every UI language. Filled once at start-up, read-only afterwards.
#include "foundation/TextTableFile.h"

#include <QtCore/QString>
#include <map>
#include <string>

class TOutStringFormat {
public:
    struct TableInfo {
        std::string macro;
        int code = 0;
        LanguageTexts texts;
    };

    // Reads "LanTable.xml" from the program folder; 1 when the table then holds an entry, else 0.
    // A file that cannot be read or is not well-formed leaves the table as it was.
    int Load();
    // 0 when the code is missing (text untouched); 1 with the text (UTF-8) of the current language.
    int GetText(int code, std::string& text) const;
    const std::map<int, TableInfo>& Items() const { return m_items; }

private:
    std::map<int, TableInfo> m_items;
};

extern TOutStringFormat g_UiTextTable;

// The UI text of a code in the current language; empty when the code is missing. No fallback to
// another language.
QString GetLangText(int code);
