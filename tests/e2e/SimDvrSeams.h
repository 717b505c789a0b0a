#pragma once
// A first start that registers the first user and, as the operator would through the device
// dialogs, enters one simulated DVR with its channels in one area. Channels are named
// channelPrefix + 1, 2, ...; `alsoWrite` adds rows that need the DVR's and its first channel's ids
// (maps, pins) before the trees read the database.
#include "foundation/DbAccess.h"
#include "platform/ProgramDir.h"
#include "shell/startup/CVantrelApp.h"

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

using SimDvrExtraRows = std::function<void(qint64 dvrId, qint64 firstChannelId)>;

struct SimDvrRows {
    qint64 dvr = 0;
    qint64 firstChannel = 0;
};

// One DVR of the simulated device in the area, with its channels, as the device dialogs write it.
inline SimDvrRows InsertSimDvr(qint64 areaId, int rtspPort, int channels, const QString& dvrName,
                               const QString& channelPrefix) {
    SimDvrRows rows;
    rows.dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType,"
                                            " ChannelNum, LoginName, LoginPsw) values (?,?,?,?,1,?,?,?)"),
                             {areaId, dvrName, QStringLiteral("127.0.0.1"), rtspPort, channels, QStringLiteral("admin"),
                              QStringLiteral("admin")});
    for (int ch = 1; ch <= channels; ++ch) {
        const qint64 id = ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType,"
                                                       " ProtocolType, StreamType) values (?,?,?,1,1,1)"),
                                        {rows.dvr, ch, channelPrefix + QString::number(ch)});
        if (ch == 1) rows.firstChannel = id;
    }
    return rows;
}

// The default map, named `name`, over a plain 640x400 plan kept in the program's MAP folder as
// `fileName`; its id.
inline qint64 InsertDefaultMap(const QString& name, const QString& fileName) {
    const QString path = GetProgramDir() + QStringLiteral("MAP/") + fileName;
    QDir().mkpath(GetProgramDir() + QStringLiteral("MAP"));
    QImage plan(640, 400, QImage::Format_RGB32);
    plan.fill(QColor(220, 226, 232));
    plan.save(path);
    return ExecuteInsert(QStringLiteral("insert into MapMng (MapName, ParentMapID, MapPath, DefaultMap) values (?,?,?,?)"),
                         {name, -1, path, QStringLiteral("TRUE")});
}

inline AppSeams WithSimDvr(AppSeams seams, int rtspPort, int channels, const QString& area, const QString& dvrName,
                           const QString& channelPrefix, SimDvrExtraRows alsoWrite = {}) {
    auto registerUser = seams.runRegister;
    seams.runRegister = [=] {
        const qint64 areaId =
            ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"), {area});
        const SimDvrRows rows = InsertSimDvr(areaId, rtspPort, channels, dvrName, channelPrefix);
        if (alsoWrite) alsoWrite(rows.dvr, rows.firstChannel);
        // The registration dialog's own row (its hash is its business; the login seam does not check it).
        ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                     " (?, 'x', '1', '32767')"),
                      {QStringLiteral("first")});
        return registerUser();
    };
    return seams;
}
