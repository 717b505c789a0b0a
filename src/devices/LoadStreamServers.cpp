// Filling the transfer-server cache from StreamSvrMng at start-up.
#include "devices/VtduMgr.h"
#include "foundation/DbAccess.h"
#include "platform/CodePage.h"

namespace {
// The column name is read as Latin-1; the value goes through a wide string to the ANSI code page.
std::string AnsiField(const Recordset& row, const char* column) {
    return WideToAnsi(VariantToString(row.Field(QLatin1String(column))));
}
int IntField(const Recordset& row, const char* column) { return VariantToInt(row.Field(QLatin1String(column))); }
}  // namespace

// Adds one cache entry per row in ascending SvrID and returns 1. What the cache already holds is
// not cleared first.
int LoadStreamServers() {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [StreamSvrMng] order by SvrID asc"));
    // Checked before any move: a query that failed and a table without rows both return 0.
    if (!rows.IsOpen() || rows.IsBOF()) return 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        VtduInfo info;
        info.SvrID = IntField(rows, "SvrID");
        info.SvrName = AnsiField(rows, "SvrName");
        info.SvrIP = AnsiField(rows, "SvrIP");
        info.SvrPublicNetworkIP = AnsiField(rows, "SvrPublicNetworkIP");
        info.svrPort = IntField(rows, "svrPort");
        info.svrWebPort = IntField(rows, "svrWebPort");
        info.Channels = IntField(rows, "Channels");
        g_VtduMgr.Add(info);
    }
    return 1;
}
