#include "foundation/TextTable.h"

#include "platform/CodePage.h"
#include "platform/ProgramDir.h"

TOutStringFormat g_UiTextTable;

int TOutStringFormat::Load() {
    return LoadFrom(GetProgramDir() + QStringLiteral("LanTable.xml"), [](TextTableRow&& row) {
        return UiTextInfo{std::move(row.macro), row.code, std::move(row.texts)};
    });
}

QString GetLangText(int code) {
    std::string text;
    g_UiTextTable.GetText(code, text);
    return Utf8ToCString(text.c_str());
}
