// Every shipped script builds a sound database with the columns the program uses and the
// rows it relies on, named in the script's language.
#include "DbTestFixture.h"
#include "foundation/DbAccess.h"
#include "SysConfigScripts.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// Every column that the program's statements and field reads name, per table.
const struct {
    const char* table;
    // The names are separated by exactly one blank, because CheckScript splits there and a doubled
    // blank would give an empty name that no table has. In the DevMng entry the blank before the
    // closing quote matters: without it the two joined literals would read LoginNameLoginPsw.
    const char* columns;
} kSchema[] = {
    {"UserList", "UserID UserName UserPsw UserRight UserLevel RememberPwd DefaultUser"},
    {"AreaMng", "AreaID AreaName ParentAreaID"},
    {"DevMng", "DevID AreaID ServerName DevIP DevPort HttpPort BackPort ChnLinkType nType ChannelNum DevModel LoginName "
               "LoginPsw Desired IsDefence ScheduleID VtduID ProcOffline SoundFile RingTime"},
    {"ChannelMng", "ChannelID DevID ChNo ChName ChnLinkType ChnHttpport ChnRtspport ChType ProtocolType StreamType "
                   "RecScheduleID TriggerID_md TriggerID_input TriggerID_vlost TriggerID_shelter"},
    {"DeviceAssignInfo", "UserID DevType DevID ParentID"},
    {"StreamSvrMng", "SvrID SvrName SvrIP svrPort svrWebPort InstallSpace Channels SvrPublicNetworkIP"},
    {"Trigger", "ID Name AlarmSound SoundType AlarmSoundFile RingTime AlarmRec AlarmRecTime AlarmPreview AlarmWrite AlarmMap Preset"},
    {"TimeSchedule", "ID Name Sunday Monday Tuesday Wednesday Thursday Friday Saturday"},
    {"GroupInfo", "ID GroupName Layout Circle Delay"},
    {"GroupCHMng", "ID GroupID ChannelID DevID GroupSeq UserID"},
    {"WndMng", "WndID WndIndex PreType PreID"},
    {"MapMng", "MapID MapName ParentMapID MapPath DefaultMap"},
    {"MapPinMng", "PinID MapID PinX PinY ChannelID DevID PinName IcoIndex TextRgb"},
    {"Log", "ID OperationTime UserName LogType LogSubType DETAIL UserID"},
    {"Alarm", "AlarmTime UserName AlarmType DETAIL UserID"},
    {"FILESERVER", "ID EnableServer ListenPort"},
    {"HTTPSERVER", "ID EnableServer HttpSvrIP ListenPort HttpHomePath"},
};

// Tables that must exist but hold no rows in a new database. The five tables of kSchema left out
// here (Trigger, TimeSchedule, GroupInfo, FILESERVER, HTTPSERVER) have their rows checked in
// CheckScript.
const char* const kEmptyTables[] = {"UserList", "AreaMng", "DevMng", "ChannelMng", "GroupCHMng", "WndMng",
                                    "MapMng", "MapPinMng", "Log", "Alarm", "DeviceAssignInfo", "StreamSvrMng"};

// A file that can't be opened or parsed gives an empty array, which the caller's size check
// reports. The order of the array counts, since its index also picks the script.
QJsonArray Languages() {
    QFile file(QStringLiteral(VANTREL_SOURCE_DIR "/tools/sqlgen/texts.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("languages")).toArray();
}

QStringList ColumnsOf(const QString& table) {
    QStringList columns;
    const Recordset rs = OpenRecordset(QStringLiteral("select name from pragma_table_info(?)"), {table});
    for (Recordset walk = rs; !walk.IsEOF(); walk.MoveNext()) columns << VariantToString(walk.Field(QStringLiteral("name")));
    return columns;
}

// Values come in the order of the statement's rows, so a caller that compares several rows needs
// an "order by". Comparing whole lists also catches a missing or an extra row.
QStringList ColumnValues(const QString& sql, const QString& column) {
    QStringList values;
    for (Recordset rs = OpenRecordset(sql); !rs.IsEOF(); rs.MoveNext()) values << VariantToString(rs.Field(column));
    return values;
}

// Fills the number into a name pattern: "Plan {n}" with n = 3 becomes "Plan 3". A missing key
// gives an empty string.
QString Named(const QJsonObject& texts, const char* key, int n) {
    return texts.value(QLatin1String(key)).toString().replace(QStringLiteral("{n}"), QString::number(n));
}

// Works on the shared database, so the caller must have opened it first. The ASSERT inside leaves
// only this function; the caller still goes on to close the database.
void CheckScript(const QJsonObject& texts, const QString& programFolder) {
    // SQLite answers with the single row "ok" when it finds nothing wrong, and with rows
    // describing the problems otherwise.
    EXPECT_EQ(ColumnValues(QStringLiteral("PRAGMA integrity_check"), QStringLiteral("integrity_check")), QStringList{"ok"});
    for (const auto& t : kSchema) {
        const QStringList columns = ColumnsOf(QString::fromLatin1(t.table));
        // The check runs one way: a table may have more columns than kSchema names.
        for (const QString& column : QString::fromLatin1(t.columns).split(QLatin1Char(' ')))
            EXPECT_TRUE(columns.contains(column)) << t.table << "." << column.toStdString();
    }
    for (const char* table : kEmptyTables) EXPECT_EQ(GetTableRowCount(QString::fromLatin1(table)), 0) << table;

    QStringList plans, schedules, groups, sounds;
    for (int n = 1; n <= 15; ++n) {
        plans << Named(texts, "plan", n);
        schedules << Named(texts, "schedule", n);
        // The folder is joined without a separator, so it has to end in a slash itself.
        sounds << programFolder + QStringLiteral("Sound/Alarm1.wav");
    }
    for (int n = 1; n <= 8; ++n) groups << Named(texts, "group", n);
    EXPECT_EQ(ColumnValues(QStringLiteral("SELECT * FROM [Trigger] order by ID asc"), QStringLiteral("Name")), plans);
    EXPECT_EQ(ColumnValues(QStringLiteral("SELECT * FROM [Trigger] order by ID asc"), QStringLiteral("AlarmSoundFile")), sounds);
    // The name lists above already fix the table at 15 rows, so a count of 15 here means that no
    // row has another sound type or an ID outside 1 to 15.
    EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [Trigger] where SoundType = 1 and ID between 1 and 15")), 15);
    EXPECT_EQ(ColumnValues(QStringLiteral("SELECT * FROM [TimeSchedule] order by ID asc"), QStringLiteral("Name")), schedules);
    // A sample of one day in one schedule; the other days and rows are checked only for their
    // columns and names.
    EXPECT_EQ(GetFieldWhere(QStringLiteral("TimeSchedule"), QStringLiteral("Saturday"), QStringLiteral("ID"), 1), QString(96, QLatin1Char('3')));
    EXPECT_EQ(ColumnValues(QStringLiteral("SELECT * FROM [GroupInfo] order by ID asc"), QStringLiteral("GroupName")), groups);
    EXPECT_EQ(ColumnValues(QStringLiteral("SELECT * FROM [FILESERVER]"), QStringLiteral("ID")), QStringList{"1"});

    Recordset http = OpenRecordset(QStringLiteral("SELECT * FROM [HTTPSERVER]"));
    // Stops here unless there is exactly one row, because the reads below need a current row.
    ASSERT_EQ(http.RowCount(), 1);
    EXPECT_EQ(VariantToInt(http.Field(QStringLiteral("ID"))), 1);
    EXPECT_EQ(VariantToInt(http.Field(QStringLiteral("EnableServer"))), 0);
    EXPECT_EQ(VariantToInt(http.Field(QStringLiteral("ListenPort"))), 80);
    // The same address the test hands to EnsureConfigDatabase.
    EXPECT_EQ(VariantToString(http.Field(QStringLiteral("HttpSvrIP"))), QStringLiteral("192.0.2.10"));
    EXPECT_EQ(VariantToString(http.Field(QStringLiteral("HttpHomePath"))), programFolder + QStringLiteral("www/"));
}

}  // namespace

// Goes through the same steps as the program for each language: the script is put in the program
// folder, the database is built from it, opened and then read back.
TEST(SysConfigScriptsTest, EachLanguageBuildsASoundDatabaseWithItsShippedRows) {
    const QJsonArray languages = Languages();
    // Keeps every index of the loop below within the array.
    ASSERT_EQ(languages.size(), 15);
    QStringList errors;
    // Messages from all passes gather in one list that must be empty after the loop, so an error
    // reported while building fails the test even if the rows look right.
    const DbErrorHandler previous = SetDatabaseErrorHandler([&](const QString& m) { errors << m; });
    for (int index = 0; index < 15; ++index) {
        const QJsonObject texts = languages.at(index).toObject();
        const QString script = SysConfigScriptName(index);
        // Ties the program's language numbering to the order in texts.json; if the two drifted
        // apart, a database would be compared with another language's names.
        ASSERT_EQ(script, QStringLiteral("SysConfig_%1.sql").arg(texts.value(QStringLiteral("code")).toString()));
        SCOPED_TRACE(script.toStdString());
        // A new folder for each pass, since the build is expected to answer Created and not to
        // meet the database of the pass before.
        TempProgramDir programDir;
        ASSERT_TRUE(QFile::copy(SourceDataFile(script), programDir.file(script)));
        ASSERT_EQ(EnsureConfigDatabase(index, QStringLiteral("192.0.2.10")), ConfigDbBuild::Created);
        ASSERT_TRUE(OpenConfigDatabase());
        CheckScript(texts, programDir.path());
        // The database object is shared by all passes, so it is closed before this pass's folder
        // object goes out of scope.
        Database::Shared().Close();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    SetDatabaseErrorHandler(previous);
}

TEST(SysConfigScriptsTest, CommittedScriptsMatchTheirGenerator) {
    // The result maps each script's file name to its full content.
    const SysConfigScripts built = BuildSysConfigScripts(QStringLiteral(VANTREL_SOURCE_DIR "/tools/sqlgen"));
    ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
    ASSERT_EQ(built.files.size(), 15);
    for (auto it = built.files.cbegin(); it != built.files.cend(); ++it) {
        QFile committed(SourceDataFile(it.key()));
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << it.key().toStdString();
        // Compares bytes, so a difference in line endings counts too. EXPECT_TRUE keeps a failure
        // to this short message, where EXPECT_EQ would print both scripts.
        EXPECT_TRUE(committed.readAll() == it.value()) << it.key().toStdString() << " is stale: run sqlgen";
    }
}
