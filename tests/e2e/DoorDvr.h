#pragma once
// The simulated camera DVR "Door DVR" (area "Lobby", channel 1 "Front door" on the sub stream)
// and the registration dialog's first user, entered as the operator would through the device
// dialogs. Runs inside the first start's registration step.
#include "foundation/DbAccess.h"

inline void InsertDoorDvr(int rtspPort) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                      {QStringLiteral("Lobby")});
    const qint64 dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType, ChannelNum,"
                                                    " LoginName, LoginPsw) values (?,?,?,?,1,1,?,?)"),
                                     {area, QStringLiteral("Door DVR"), QStringLiteral("127.0.0.1"), rtspPort,
                                      QStringLiteral("admin"), QStringLiteral("admin")});
    ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                 " StreamType) values (?,1,?,1,1,1)"),
                  {dvr, QStringLiteral("Front door")});
    // The registration dialog's own row (its hash is its business; the login seam does not check it).
    ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                 " (?, 'x', '1', '32767')"),
                  {QStringLiteral("first")});
}
