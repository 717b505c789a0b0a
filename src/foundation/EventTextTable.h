#pragma once
// The event-text table ("Table.xml" beside the program): names of operation-log and alarm events
// by numeric code, in every UI language. Filled once at start-up, read-only afterwards.
#include "foundation/TextTableFile.h"

#include <string>

struct EventTextInfo {
    std::string macro;
    int code = 0;
    int category = 0;  // code / 10000: 10001 -> 1, 40003 -> 4
    LanguageTexts texts;
};

// GetText (code, out text) and Items () come from TextTableMap.
class sd_event : public TextTableMap<EventTextInfo> {
public:
    using TableInfo = EventTextInfo;

    // Reads "Table.xml" from the program folder; 1 when the table then holds an entry, else 0.
    int Load();
};

extern sd_event g_EventTextTable;
