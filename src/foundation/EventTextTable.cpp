#include "foundation/EventTextTable.h"

#include "platform/ProgramDir.h"

sd_event g_EventTextTable;

int sd_event::Load() {
    return LoadFrom(GetProgramDir() + QStringLiteral("Table.xml"), [](TextTableRow&& row) {
        return EventTextInfo{std::move(row.macro), row.code, row.code / 10000, std::move(row.texts)};
    });
}
