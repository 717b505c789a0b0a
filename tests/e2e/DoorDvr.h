#pragma once
// The simulated camera DVR "Door DVR" (area "Lobby", channel 1 "Front door" on the sub stream)
// and the registration dialog's first user, entered as the operator would through the device
// dialogs. Runs inside the first start's registration step. With an event port the recorder is
// of the maker's private model, armed, and raises its alarms over that port; its channel's
// motion runs alarm plan 1.
#include "foundation/DbAccess.h"
#include "shell/startup/CVantrelApp.h"

inline void InsertDoorDvr(int rtspPort, int eventPort = 0) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                      {QStringLiteral("Lobby")});
    const qint64 dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType, ChannelNum,"
                                                    " LoginName, LoginPsw) values (?,?,?,?,1,1,?,?)"),
                                     {area, QStringLiteral("Door DVR"), QStringLiteral("127.0.0.1"), rtspPort,
                                      QStringLiteral("admin"), QStringLiteral("admin")});
    ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                 " StreamType, TriggerID_md) values (?,1,?,1,1,1,?)"),
                  {dvr, QStringLiteral("Front door"), eventPort ? 1 : 0});
    if (eventPort)
        ExecuteSQL(QStringLiteral("update DevMng set DevModel = 3, HttpPort = ?, IsDefence = 1 where DevID = ?"),
                   {eventPort, dvr});
    // The registration dialog's own row (its hash is its business; the login seam does not check it).
    ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                 " (?, 'x', '1', '32767')"),
                  {QStringLiteral("first")});
}

// The first start's registration step enters the Door DVR before the first user.
inline void EnterDoorDvrAtRegistration(AppSeams& seams, int rtspPort, int eventPort = 0) {
    seams.runRegister = [registerUser = seams.runRegister, rtspPort, eventPort] {
        InsertDoorDvr(rtspPort, eventPort);
        return registerUser();
    };
}
