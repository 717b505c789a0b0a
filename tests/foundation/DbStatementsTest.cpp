// Every statement the program runs on the configuration database, in its SQLite form
// (values bound, see docs/database.md), runs against the schema of the shipped scripts.
#include "DbTestFixture.h"
#include "foundation/DbTransaction.h"

namespace {

// The strings go to SQLite exactly as they stand, so the odd spacing, the tabs and the mixed case
// are part of what is tested. SQLite matches table names without regard to case, so [Trigger] and
// [trigger] are one table. It also ends a bare placeholder at the first character that is not a
// digit, which is why "?where" in the long ChannelMng update still reads as a placeholder and a
// keyword. In the LIKE filters the placeholder stands outside the quotes and is joined to the
// percent signs: a bound 1 gives the pattern %1%. A question mark inside quotes would be text, not
// a placeholder.
const char* const kStatements[] = {
    "DELETE  FROM [GroupCHMng] where GroupID = ? and ChannelID = ? and UserID=?",
    "DELETE  FROM [GroupCHMng] where GroupID = ? and UserID=?",
    "DELETE FROM [ChannelMng] where DevID = ?",
    "DELETE FROM [DevMng] where DevID = ?",
    "DELETE FROM [DeviceAssignInfo] where DevID = ? and DevType = ?",
    "DELETE FROM [GroupCHMng] where DevID = ? and UserID = ?",
    "DELETE FROM [MapPinMng] where DevID = ?",
    "Insert into Alarm(AlarmTime,UserName,AlarmType,DETAIL, UserID) values(?,?,?,?, ?)",
    "Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) values(?,?,?,?,?,?)",
    "SELECT * FROM [Alarm] where  UserID = ? and AlarmTime > ? and AlarmTime < ? and AlarmType=? and DETAIL like '%' || ? || '%' order by AlarmTime desc",
    "SELECT * FROM [Alarm] where  UserID = ? and AlarmTime > ? and AlarmTime < ? and AlarmType=? order by AlarmTime desc",
    "SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? and AlarmType=? and DETAIL like '%' || ? || '%' order by AlarmTime desc",
    "SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? and AlarmType=? order by AlarmTime desc",
    "SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? order by AlarmTime desc",
    "SELECT * FROM [Alarm] where UserID = ?  and AlarmTime > ? and AlarmTime < ? order by AlarmTime desc",
    "SELECT * FROM [AreaMng] order by AreaID asc",
    "SELECT * FROM [AreaMng] where AreaID=?",
    "SELECT * FROM [AreaMng] where ParentAreaID=? order by AreaID asc",
    "SELECT * FROM [ChannelMng]  order by ChannelID asc",
    "SELECT * FROM [ChannelMng] where ChannelID =?",
    "SELECT * FROM [ChannelMng] where DevID =? and ChannelID <> ? order by  ChNo",
    "SELECT * FROM [ChannelMng] where DevID =? order by ChannelID asc",
    "SELECT * FROM [ChannelMng] where RecScheduleID =? order by ChannelID asc",
    "SELECT * FROM [DevMng]  order by DevID asc",
    "SELECT * FROM [DevMng] order by  DevID",
    "SELECT * FROM [DevMng] where AreaID =? order by DevID asc",
    "SELECT * FROM [DevMng] where DevID =?",
    "SELECT * FROM [DeviceAssignInfo] where UserID=? ",
    "SELECT * FROM [FILESERVER]",
    "SELECT * FROM [GroupCHMng] where ChannelID =? and GroupID = ? and UserID = ?",
    "SELECT * FROM [GroupCHMng] where GroupID = ? and UserID=?",
    "SELECT * FROM [GroupCHMng] where GroupID =?  and UserID = ? order by GroupSeq asc",
    "SELECT * FROM [GroupInfo] order by ID asc",
    "SELECT * FROM [HTTPSERVER]",
    "SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogSubType = ?  and DETAIL like '%' || ? || '%' order by OperationTime desc",
    "SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogSubType = ? order by OperationTime desc",
    "SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogType = ? order by OperationTime desc",
    "SELECT * FROM [Log] where UserID = ? and  OperationTime > ? and OperationTime < ? and LogSubType = ? order by OperationTime desc",
    "SELECT * FROM [Log] where UserID = ? and OperationTime > ? and OperationTime < ? and LogSubType = ?  and DETAIL like '%' || ? || '%' order by OperationTime desc",
    "SELECT * FROM [Log] where UserID = ? and OperationTime > ? and OperationTime < ? and LogType = ? order by OperationTime desc",
    "SELECT * FROM [MapMng] order by MapID asc",
    "SELECT * FROM [MapMng]",
    "SELECT * FROM [MapPinMng] order by PinID asc",
    "SELECT * FROM [StreamSvrMng] order by SvrID asc",
    "SELECT * FROM [TimeSchedule] order by ID asc",
    "SELECT * FROM [TimeSchedule] where ID <> ? order by  ID",
    "SELECT * FROM [Trigger] order by ID asc",
    "SELECT * FROM [Trigger] where ID <> ? order by  ID",
    "SELECT * FROM [UserList] order by UserID asc",
    "SELECT * FROM [UserList] where  UserName = ?",
    "SELECT * FROM [UserList]",
    "SELECT * FROM [WndMng] order by WndID asc",
    "SELECT * FROM [trigger] order by ID asc",
    "Update [UserList] Set UserPsw = ?,RememberPwd = '0' where UserID = ?",
    "Update [userList] set RememberPwd = '0', DefaultUser = '1' where UserID = ? ",
    "Update [userList] set RememberPwd = '1', DefaultUser = '1' where UserID = ? ",
    "delete from AreaMng where AreaID = ? ",
    "delete from DeviceAssignInfo where DevID = ? and DevType = ? ",
    "delete from MapMng where MapID = ? ",
    "delete from MapPinMng where PinID = ? ",
    "delete from WndMng ",
    "delete FROM [Log] where OperationTime < ?",
    "delete from [Alarm] where AlarmTime < ?",
    "insert into AreaMng(AreaName,ParentAreaID) values(?,?)",
    "insert into ChannelMng(DevID,ChNo,ChName,ChnLinkType,ChnHttpport,ChnRtspport,ChType,ProtocolType,StreamType, RecScheduleID) values(?,?,?,?,?,?,?,?,?, ?)",
    "insert into ChannelMng(DevID,ChNo,ChName,ChnLinkType,ChnHttpport,ChnRtspport,ChType,ProtocolType,StreamType,RecScheduleID) values(?,?,?,?,?,?,?,?,?,?)",
    "insert into ChannelMng(DevID,ChNo,ChName,ChnLinkType,ChnHttpport,ChnRtspport,ChType,ProtocolType,StreamType,RecScheduleID) values(?,?,?,?,?,?,?,?,?, ?)",
    "insert into DevMng(AreaID,ServerName,DevIP,DevPort, HttpPort, BackPort, ChnLinkType ,nType, ChannelNum,DevModel, LoginName,LoginPsw,Desired, IsDefence,ScheduleID,VtduID) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?, ?, ?)",
    "insert into DevMng(AreaID,ServerName,DevIP,DevPort, HttpPort, BackPort,ChnLinkType, nType, ChannelNum,DevModel, LoginName,LoginPsw,Desired,  IsDefence,ScheduleID,VtduID)\t\t\t\t\t\t  values(?,?,?,?,?,?,?,?,?,?,?,?,?, ?, ?,?)",
    "insert into GroupCHMng(ChannelID,DevID,GroupID,GroupSeq, UserID) values(?,?,?,?,?)",
    "insert into HTTPSERVER(EnableServer,HttpSvrIP,ListenPort,HttpHomePath) values(?,?,?,?)",
    "insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)",
    "insert into MapPinMng(MapID,PinX,PinY,ChannelID,DevID,PinName,IcoIndex,TextRgb) values(?,?,?,?,?,?,?,?)",
    "insert into UserList(UserName,UserPsw,UserRight,RememberPwd,DefaultUser, UserLevel) values(?,?,?,?, ?,?)",
    "insert into WndMng(WndIndex,PreType,PreID) values(?,?,?)",
    "update  [GroupInfo] set Circle = '0' where ID=?",
    "update AreaMng set AreaName = ? where AreaID = ? ",
    "update ChannelMng set ChName = ?,ProtocolType = ?,StreamType = ?, \t\t\t\t  RecScheduleID = ?,ChnRtspport = ?,ChnLinkType = ?,TriggerID_md = ?,TriggerID_input = ?,TriggerID_vlost = ?, TriggerID_shelter = ?where ChannelID = ?",
    "update ChannelMng set RecScheduleID = ? where ChannelID = ?",
    "update ChannelMng set StreamType = ? where ChannelID = ?",
    "update DevMng set  ProcOffline=?,SoundFile=?, RingTime=? where DevID = ? ",
    "update DevMng set IsDefence=?, ScheduleID=? where DevID = ?",
    "update DevMng set ServerName = ?,DevIP = ?, DevPort = ?,HttpPort = ?,LoginName = ?,\t\tLoginPsw = ?, IsDefence=?, ScheduleID=?,VtduID=?, ProcOffline=?,SoundFile=?, RingTime=? where DevID = ? ",
    "update FILESERVER set EnableServer=?,ListenPort=? where ID = ?",
    "update GroupCHMng set GroupSeq=? where ChannelID = ? and GroupID = ? and UserID = ?",
    "update GroupInfo set  Circle=? where ID=?",
    "update GroupInfo set  GroupName=?, Delay=?,Layout=?, Circle=? where ID=?",
    "update HTTPSERVER set EnableServer=?,HttpSvrIP = ?, ListenPort=?, HttpHomePath =? where ID = ?",
    "update MapMng set MapName = ? where MapID = ?",
    "update MapMng set MapPath = ?, MapName = ? where MapID = ?",
    "update MapPinMng set PinName = ?,IcoIndex = ?,TextRgb = ? where PinID = ? ",
    "update MapPinMng set PinX = ?,PinY = ? where PinID = ? ",
    "update TimeSchedule set Name=?,Sunday=?, Monday=?,Tuesday=?,Wednesday=?, Thursday=?, Friday=?,Saturday=? where ID = ? ",
    "update trigger set Name=?,AlarmSound=?, SoundType=?, AlarmSoundFile=?,RingTime=?,AlarmRec=?, AlarmRecTime=?, AlarmPreview=?,AlarmWrite=?, AlarmMap=?, Preset =? where ID = ? ",
    "update trigger set SoundType= '1', AlarmSoundFile=? where ID = ? "
};

}  // namespace

// Success here means that SQLite accepted the statement: the table and columns exist in the
// schema, the syntax parses, and an insert lists as many values as columns. The rows are not
// looked at. A select that finds nothing, or an update or delete whose key matches no row, still
// counts as success, so the test needs no sample data beyond what the creation script puts in. A
// column renamed in the script but not in the list shows up as a failed prepare. When a statement
// of the program changes, its copy in the list has to change with it.
TEST_F(DbTest, EveryStatementOfTheProgramRunsOnTheSchema) {
    // The order of the list carries no meaning. A statement cannot rely on a row left by an
    // earlier one, because the work of each pass is undone before the next begins, so new entries
    // can go in at any position.
    for (const char* statement : kStatements) {
        // The text is converted once and then used twice, to count the placeholders and to run.
        // The count makes the parameter list fit whatever the statement needs: "delete from WndMng
        // " has no question mark and gets an empty list, "update AreaMng set AreaName = ? where
        // AreaID = ? " gets two values, and the WndMng insert gets three. This works because the
        // list holds no question mark inside a quoted literal; one there would be counted too, and
        // the list would be one value too long.
        const QString sql = QString::fromUtf8(statement);
        // "1" for every value: it fits the text columns and converts into the numeric ones.
        const DbParams params(sql.count(QLatin1Char('?')), QStringLiteral("1"));
        // The object has to exist before the statement runs and is destroyed at the end of the
        // pass, with no commit in between. Without it "delete from WndMng " would leave that table
        // empty for the statements after it, and the three ChannelMng inserts, which all carry the
        // same values, would pile up in one table. It is opened on the shared connection, the same
        // one that executes the statement.
        DbTransaction transaction(Database::Shared());  // rolled back: each runs on the fresh tables
        // Declared inside the loop so that the text of one failure cannot turn up in the message
        // of a later statement.
        QString error;
        // EXPECT rather than ASSERT lets the loop go on after a failure, so a single run lists all
        // the statements that a schema change has broken. The streamed part is evaluated only when
        // the check fails, after Execute has returned, so it prints the error text set by that
        // call.
        EXPECT_TRUE(Database::Shared().Execute(sql, params, &error)) << statement << "\n" << error.toStdString();
    }
}
