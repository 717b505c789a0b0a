/*
 * Fills a map from the table file and answers look-ups by event code from it.
 */
#include "foundation/EventTextTable.h"

#include "platform/ProgramDir.h"

sd_event g_EventTextTable;

int sd_event::Load() {
    const int read = ReadTextTableFile(GetProgramDir() + QStringLiteral("Table.xml"), [this](TextTableRow&& row) {
        // The first item of a code wins.
        m_items.try_emplace(row.code, TableInfo{std::move(row.macro), row.code, row.code / 10000, std::move(row.texts)});
    });
    // A negative result gives 0 even if an earlier load left entries in the map.
    if (read < 0) return 0;
    return m_items.empty() ? 0 : 1;
}

int sd_event::GetText(int code, std::string& text) const {
    const auto found = m_items.find(code);
    if (found == m_items.end()) return 0;
    CopyCurrentLanguageText(found->second.texts, text);
    return 1;
}
