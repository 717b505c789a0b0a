#pragma once
// A first start that registers the first user and, as the operator would through the device
// dialogs, enters one simulated DVR with its channels in one area. Channels are named
// channelPrefix + 1, 2, ...; `alsoWrite` adds rows that need the DVR's and its first channel's ids
// (maps, pins) before the trees read the database.
#include "foundation/DbAccess.h"
#include "shell/startup/CVantrelApp.h"

#include <functional>

using SimDvrExtraRows = std::function<void(qint64 dvrId, qint64 firstChannelId)>;

inline AppSeams WithSimDvr(AppSeams seams, int rtspPort, int channels, const QString& area, const QString& dvrName,
                           const QString& channelPrefix, SimDvrExtraRows alsoWrite = {}) {
    auto registerUser = seams.runRegister;
    seams.runRegister = [=] {
        const qint64 areaId =
            ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"), {area});
        const qint64 dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType,"
                                                        " ChannelNum, LoginName, LoginPsw) values (?,?,?,?,1,?,?,?)"),
                                         {areaId, dvrName, QStringLiteral("127.0.0.1"), rtspPort, channels,
                                          QStringLiteral("admin"), QStringLiteral("admin")});
        qint64 firstChannel = 0;
        for (int ch = 1; ch <= channels; ++ch) {
            const qint64 id = ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType,"
                                                           " ProtocolType, StreamType) values (?,?,?,1,1,1)"),
                                            {dvr, ch, channelPrefix + QString::number(ch)});
            if (ch == 1) firstChannel = id;
        }
        if (alsoWrite) alsoWrite(dvr, firstChannel);
        // The registration dialog's own row (its hash is its business; the login seam does not check it).
        ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                     " (?, 'x', '1', '32767')"),
                      {QStringLiteral("first")});
        return registerUser();
    };
    return seams;
}
