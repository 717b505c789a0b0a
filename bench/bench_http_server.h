#pragma once
// The program's own HTTP server as the HTTP benchmarks run it: a new configuration database in
// the program folder with one user of every right, and the server on a free loopback port serving
// the folder's www/.
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/PasswordHash.h"
#include "shell/http/HttpServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

inline bool CreateHttpBenchDatabase(const QString& programDir, const char* user, const char* password) {
    return QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), programDir + "SysConfig_ENU.sql") &&
           EnsureConfigDatabase(1, QStringLiteral("127.0.0.1")) == ConfigDbBuild::Created && OpenConfigDatabase() &&
           ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values (?,?,?,?)"),
                      {user, PasswordHash::Hash(password), 255, 1}) &&
           QDir().mkpath(programDir + "www");
}

// The port it listens on; 0 when it could not start.
inline int StartHttpBenchServer(HttpServer& server, const QString& programDir) {
    server.SetListenAddress("127.0.0.1");
    WebServerConfig config;
    config.ListenPort = 0;
    config.HttpHomePath = programDir + "www/";
    return server.Start(config) ? server.ListeningPort() : 0;
}
