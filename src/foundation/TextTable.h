#pragma once
// The UI-text table ("LanTable.xml" beside the program): every caption, label, menu entry and
// message by numeric code, in every UI language. Filled once at start-up, read-only afterwards.
#include "foundation/TextTableFile.h"

#include <QtCore/QString>
#include <string>

struct UiTextInfo {
    std::string macro;
    int code = 0;
    LanguageTexts texts;
};

// GetText (code, out text) and Items () come from TextTableMap.
class TOutStringFormat : public TextTableMap<UiTextInfo> {
public:
    using TableInfo = UiTextInfo;

    // Reads "LanTable.xml" from the program folder; 1 when the table then holds an entry, else 0.
    int Load();
};

extern TOutStringFormat g_UiTextTable;

// The UI text of a code in the current language; empty when the code is missing. No fallback to
// another language.
QString GetLangText(int code);
