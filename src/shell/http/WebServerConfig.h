#pragma once
// The settings of the embedded HTTP server, one row of the HTTPSERVER table.
#include <QtCore/QString>

class WebServerConfig {
public:
    int EnableServer = 0;   // 0: not started at start-up
    QString HttpSvrIP;      // shown and edited by the settings page; the server listens on every address
    int ListenPort = 80;
    QString HttpHomePath;   // the folder whose files the server serves

    // Copies the columns of every HTTPSERVER row into the record, so the last row wins; an
    // empty table or a failed read (reported) keeps what the record held.
    void Load();
    // Writes the record into the settings row (ID 1, the one row a database is created with);
    // false (reported) when the write fails.
    bool Save() const;

    bool operator==(const WebServerConfig& other) const = default;
};
