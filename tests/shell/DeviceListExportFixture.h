#pragma once
// A configuration database for the device list export and the HTTP interface: three areas
// (one with a non-ASCII name), a recorder with two channels, a camera behind a transfer
// server, a camera without channels in the middle of the list, an NVR whose transfer server
// is not loaded, and users of level 1, assigned users and users with odd names.
#include "devices/VtduMgr.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "foundation/PasswordHash.h"

#include <QtCore/QHash>

struct ExportFixtureIds {
    int lobby = 0, annex = 0, east = 0;
    int dvr = 0, gate = 0, south = 0, nvr = 0;
    int admin = 0, guard = 0, devicesOnly = 0, quoted = 0;
};

// Password hashes are slow on purpose; each password is hashed once per test run.
inline QString CachedHash(const QString& password) {
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end()) it = hashes.insert(password, PasswordHash::Hash(password));
    return *it;
}

inline int InsertFixtureRow(const char* sql, const DbParams& params) {
    const qint64 id = ExecuteInsert(QLatin1String(sql), params);
    EXPECT_GT(id, 0) << sql;
    return int(id);
}

inline int InsertUser(const QString& name, const QString& password, int right, int level) {
    return InsertFixtureRow("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values (?,?,?,?)",
                            {name, CachedHash(password), right, level});
}

inline int InsertExportDevice(int areaId, int type, const QString& name, const QString& ip, const QString& port,
                              int vtduId) {
    return InsertFixtureRow("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName,"
                            " LoginPsw, VtduID) values (?,?,?,?,?,?,?,?,?)",
                            {areaId, type, name, ip, port, 8080, "admin", "cam-pw", vtduId});
}

inline void InsertExportChannel(int devId, int chNo, const QString& name, int streamType) {
    InsertFixtureRow("insert into ChannelMng (DevID, ChNo, ChName, StreamType) values (?,?,?,?)",
                     {devId, chNo, name, streamType});
}

inline ExportFixtureIds InsertExportFixture() {
    ExportFixtureIds ids;
    ids.lobby = InsertFixtureRow("insert into AreaMng (AreaName, ParentAreaID) values (?,?)", {"Lobby", 0});
    ids.annex = InsertFixtureRow("insert into AreaMng (AreaName, ParentAreaID) values (?,?)", {"Annex", ids.lobby});
    ids.east = InsertFixtureRow("insert into AreaMng (AreaName, ParentAreaID) values (?,?)",
                                {QStringLiteral(u"Østfløj"), 0});
    InsertFixtureRow("insert into StreamSvrMng (SvrName, SvrIP, svrPort, svrWebPort, SvrPublicNetworkIP)"
                     " values (?,?,?,?,?)", {"Relay", "127.0.0.2", 7000, 7080, "127.0.0.3"});
    ids.dvr = InsertExportDevice(ids.lobby, 1, "Lobby DVR", "127.0.0.10", "8000", 0);
    ids.gate = InsertExportDevice(ids.annex, 4, "Gate camera", "127.0.0.12", "554abc", 1);
    ids.south = InsertExportDevice(ids.east, 4, QStringLiteral(u"Kamera Süd"), "127.0.0.13", "x", 0);
    ids.nvr = InsertExportDevice(ids.annex, 16, "Annex NVR", "127.0.0.11", "9000", 9);
    // Channels out of device order: the export groups them by device all the same.
    InsertExportChannel(ids.nvr, 1, "Annex 1", 0);
    InsertExportChannel(ids.dvr, 1, "Lobby door", 0);
    InsertExportChannel(ids.gate, 1, "Gate", 1);
    InsertExportChannel(ids.dvr, 2, QStringLiteral(u"Lobby café"), 1);
    InsertExportChannel(ids.nvr, 2, "Annex 2", 1);

    ids.admin = InsertUser("admin", "admin-pass", 255, 1);
    ids.guard = InsertUser("guard", "guard-pass", 7, 0);
    ids.devicesOnly = InsertUser("night", "night-pass", 3, 0);
    ids.quoted = InsertUser("O'Brien\" OR 1=1 --", "quote-pass", 9, 1);
    const char* assign = "insert into DeviceAssignInfo (UserID, DevType, DevID, ParentID) values (?,?,?,?)";
    InsertFixtureRow(assign, {ids.guard, 32, ids.annex, 0});
    InsertFixtureRow(assign, {ids.guard, 4, ids.nvr, ids.annex});
    InsertFixtureRow(assign, {ids.guard, 7, ids.dvr, 0});  // neither area nor device: ignored
    InsertFixtureRow(assign, {ids.devicesOnly, 4, ids.dvr, 0});
    LoadStreamServers();
    return ids;
}

inline QByteArray ReadGolden(const QString& name) {
    QFile file(QStringLiteral(VANTREL_SOURCE_DIR "/tests/shell/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden file>");
}
