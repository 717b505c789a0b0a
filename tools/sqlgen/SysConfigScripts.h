#pragma once
// Builds data/SysConfig_<code>.sql for every language from template.sql.in (the schema) and
// texts.json (each language's names of the shipped rows). The scripts are UTF-16LE with a
// byte-order mark, one ";"-ended statement per line, as the program's script runner reads them.
#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

struct SysConfigScripts {
    QMap<QString, QByteArray> files;  // file name ("SysConfig_ENU.sql") -> its bytes
    QString error;                    // why nothing could be built; empty on success
};

// Reads template.sql.in and texts.json from the folder.
SysConfigScripts BuildSysConfigScripts(const QString& sqlgenFolder);
