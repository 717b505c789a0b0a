#pragma once
// A first start that enters one simulated DVR with its channels in one area and registers the
// first user. Channels are named channelPrefix + 1, 2, ...; `alsoWrite` adds rows that need the
// DVR's and its first channel's ids (maps, pins) before the trees read the database.
#include "e2e/FirstStartDevice.h"
#include "foundation/DbAccess.h"
#include "platform/ProgramDir.h"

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
inline FirstStartDevice SimDvr(const QString& area, int rtspPort, int channels, const QString& dvrName,
                               const QString& channelPrefix) {
    FirstStartDevice dvr{area,
                         {{"ServerName", dvrName}, {"DevIP", "127.0.0.1"}, {"DevPort", rtspPort}, {"nType", 1},
                          {"ChannelNum", channels}, {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                         {}};
    for (int ch = 1; ch <= channels; ++ch)
        dvr.channels.push_back({{"ChNo", ch}, {"ChName", channelPrefix + QString::number(ch)}, {"ChnLinkType", 1},
                                {"ProtocolType", 1}, {"StreamType", 1}});
    return dvr;
}

inline SimDvrRows InsertSimDvr(qint64 areaId, int rtspPort, int channels, const QString& dvrName,
                               const QString& channelPrefix) {
    const FirstStartDevice dvr = SimDvr({}, rtspPort, channels, dvrName, channelPrefix);
    const EnteredDeviceIds ids = InsertDeviceRows(areaId, dvr.device, dvr.channels);
    return {ids.device, ids.channels.empty() ? 0 : ids.channels.front()};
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
    AlsoWriteRows extraRows;
    if (alsoWrite)
        extraRows = [alsoWrite](const EnteredDeviceIds& ids) {
            alsoWrite(ids.device, ids.channels.empty() ? 0 : ids.channels.front());
        };
    EnterAtFirstRegistration(seams, SimDvr(area, rtspPort, channels, dvrName, channelPrefix), std::move(extraRows));
    return seams;
}
