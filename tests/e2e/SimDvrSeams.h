#pragma once
// A first start that registers the first user and, as the operator would through the device
// dialogs, enters one simulated DVR with its channels in one area.
#include "foundation/DbAccess.h"
#include "shell/startup/CVantrelApp.h"

inline AppSeams WithSimDvr(AppSeams seams, int rtspPort, int channels, const QString& area, const QString& dvrName,
                           const QString& channelPrefix) {
    auto registerUser = seams.runRegister;
    seams.runRegister = [=] {
        const qint64 areaId =
            ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"), {area});
        const qint64 dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType,"
                                                        " ChannelNum, LoginName, LoginPsw) values (?,?,?,?,1,?,?,?)"),
                                         {areaId, dvrName, QStringLiteral("127.0.0.1"), rtspPort, channels,
                                          QStringLiteral("admin"), QStringLiteral("admin")});
        for (int ch = 1; ch <= channels; ++ch)
            ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                         " StreamType) values (?,?,?,1,1,1)"),
                          {dvr, ch, channelPrefix + QString::number(ch)});
        // The registration dialog's own row (its hash is its business; the login seam does not check it).
        ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                     " (?, 'x', '1', '32767')"),
                      {QStringLiteral("first")});
        return registerUser();
    };
    return seams;
}
