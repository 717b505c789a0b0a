#pragma once
// A configuration database holding an installation: two areas (one inside the other), a
// DVR with 16 channels, the maker's NVR with 4, an IP camera with its channel, a device of
// an unknown kind with a channel, a channel without a device and a transfer server.
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"

struct InstallationIds {
    int lobby = 0, annex = 0;         // areas; annex lies inside lobby
    int dvr = 0, nvr = 0, camera = 0, unknown = 0;
    int firstDvrChannel = 0, cameraChannel = 0;
};

inline int InsertRow(const char* sql, const DbParams& params) {
    const qint64 id = ExecuteInsert(QLatin1String(sql), params);
    EXPECT_GT(id, 0) << sql;
    return int(id);
}

inline int InsertDevice(int areaId, int type, const QString& name, const QString& ip, int channels,
                        int model = 0, int vtduId = 0) {
    return InsertRow("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName, LoginPsw,"
                     " ChannelNum, DevModel, VtduID, BackPort, RingTime) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     {areaId, type, name, ip, 8000, 8080, "admin", "pw", channels, model, vtduId, 9000, 12});
}

inline int InsertChannel(int devId, int chNo, const QString& name) {
    // Stream and protocol types are text columns in older scripts; numbers as text here.
    return InsertRow("insert into ChannelMng (DevID, ChNo, ChName, ChnRtspport, StreamType, ProtocolType,"
                     " RecScheduleID, TriggerID_md) values (?,?,?,?,?,?,?,?)",
                     {devId, chNo, name, 5540 + chNo, QStringLiteral("1"), QStringLiteral("2"), chNo % 3, chNo});
}

inline InstallationIds InsertInstallation() {
    InstallationIds ids;
    ids.lobby = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Lobby", 0});
    ids.annex = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Annex", ids.lobby});
    InsertRow("insert into StreamSvrMng (SvrName, SvrIP, svrPort, svrWebPort, Channels, SvrPublicNetworkIP)"
              " values (?,?,?,?,?,?)", {"Relay", "127.0.0.2", 7000, 7080, 64, "127.0.0.3"});
    ids.dvr = InsertDevice(ids.lobby, 1, "Lobby DVR", "127.0.0.10", 16);
    for (int ch = 1; ch <= 16; ++ch) {
        const int id = InsertChannel(ids.dvr, ch, QStringLiteral("Lobby %1").arg(ch));
        if (ch == 1) ids.firstDvrChannel = id;
    }
    ids.nvr = InsertDevice(ids.annex, 16, "Annex NVR", "127.0.0.11", 4, 2);
    for (int ch = 1; ch <= 4; ++ch) InsertChannel(ids.nvr, ch, QStringLiteral("Annex %1").arg(ch));
    ids.camera = InsertDevice(ids.annex, 4, "Gate camera", "127.0.0.12", 1, 1, 1);
    ids.cameraChannel = InsertChannel(ids.camera, 1, "Gate");
    ids.unknown = InsertDevice(ids.lobby, 8, "Odd", "127.0.0.13", 1);
    InsertChannel(ids.unknown, 1, "Odd 1");
    InsertChannel(999, 1, "Orphan");
    return ids;
}
