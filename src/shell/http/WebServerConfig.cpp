/*
 * Moves the embedded HTTP server's settings between this record and the HTTPSERVER table through
 * the shared database helpers.
 */
#include "shell/http/WebServerConfig.h"

#include "foundation/DbAccess.h"

void WebServerConfig::Load() {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [HTTPSERVER]"));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        EnableServer = VariantToInt(rows.Field(QStringLiteral("EnableServer")));
        HttpSvrIP = VariantToString(rows.Field(QStringLiteral("HttpSvrIP")));
        ListenPort = VariantToInt(rows.Field(QStringLiteral("ListenPort")));
        HttpHomePath = VariantToString(rows.Field(QStringLiteral("HttpHomePath")));
    }
}

// The values bind to the question marks by position, so the list must keep the order of the
// columns in the statement; the closing 1 is the ID.
bool WebServerConfig::Save() const {
    return ExecuteSQL(QStringLiteral("update HTTPSERVER set EnableServer=?,HttpSvrIP = ?, ListenPort=?, "
                                     "HttpHomePath =? where ID = ?"),
                      {EnableServer, HttpSvrIP, ListenPort, HttpHomePath, 1});
}
