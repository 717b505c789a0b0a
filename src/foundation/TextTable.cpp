/*
 * Fills one process-wide map from the language file and answers text lookups from it, choosing the
 * language at each lookup.
 */
#include "foundation/TextTable.h"

#include "platform/CodePage.h"
#include "platform/ProgramDir.h"

TOutStringFormat g_UiTextTable;

int TOutStringFormat::Load() {
    const int read = ReadTextTableFile(GetProgramDir() + QStringLiteral("LanTable.xml"), [this](TextTableRow&& row) {
        // The first item of a code wins.
        m_items.try_emplace(row.code, TableInfo{std::move(row.macro), row.code, std::move(row.texts)});
    });
    // A file without a "Table" root is no error here; the result then depends on entries already
    // held.
    if (read < 0) return 0;
    return m_items.empty() ? 0 : 1;
}

int TOutStringFormat::GetText(int code, std::string& text) const {
    const auto found = m_items.find(code);
    if (found == m_items.end()) return 0;
    CopyCurrentLanguageText(found->second.texts, text);
    return 1;
}

QString GetLangText(int code) {
    std::string text;
    g_UiTextTable.GetText(code, text);
    return Utf8ToCString(text.c_str());
}
