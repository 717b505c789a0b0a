// Alarm handling on the user-interface thread: which alarms are acted on, the linkage each plan
// asks for, the Alarm row, the live alarm list, the pending alarm units and the purge, against a
// real configuration database and a recorder in place of the sound, pop-up and map outputs.
#include "common/HeldDatabase.h"
#include "common/ReadOnlyPath.h"
#include "common/TzScope.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTestFixture.h"
#include "foundation/EventTextTable.h"
#include "foundation/TGlobal.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/alarms/AlarmLog.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/AlarmRecordStart.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/SystemConfigRecord.h"
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

class RecordingOutputs : public AlarmOutputs {
public:
    std::vector<std::string> calls;
    void PlayAlarmSound(const std::string& file, int seconds) override {
        calls.push_back("sound " + file + " " + std::to_string(seconds));
    }
    void AutoVideoPopup(uint32_t id) override { calls.push_back("popup " + std::to_string(id)); }
    void FlashMapPin(uint32_t id) override { calls.push_back("pin " + std::to_string(id)); }
};

std::vector<_tagALARM_UINT>* g_listed = nullptr;
// The live alarm list is a window of a later layer; any non-null pointer stands for it here.
TAlarmRecordDlg* const kAlarmList = reinterpret_cast<TAlarmRecordDlg*>(&g_listed);

struct AlarmRow {
    QString time, user, type, detail;
    int userId;
};

int64_t LocalSeconds(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME t;
    t.wYear = y, t.wMonth = mo, t.wDay = d, t.wHour = h, t.wMinute = mi, t.wSecond = s;
    return LocalTimeToSeconds(t);
}

// 96 quarter-hours of "0" with the ones given set to "3".
QString DayText(std::initializer_list<int> active) {
    QString text(96, '0');
    for (int i : active) text[i] = '3';
    return text;
}

constexpr uint32_t kDeviceId = 500, kChannelId = 501, kOtherChannelId = 502;

class AlarmHandlerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(QFile::copy(SourceDataFile("Table.xml"), programDir.file("Table.xml")));
        g_EventTextTable.Load();
        SetClockSource([this] { return nowMs; });
        SetAlarmOutputs(&outputs);
        g_listed = &listed;
        SetGlobalAlarmList(kAlarmList);
        SetAlarmListAdder([](TAlarmRecordDlg*, const _tagALARM_UINT& a) { g_listed->push_back(a); });
        SetGlobalDeviceCache(&cache);
        CurrentUser().name = QStringLiteral("O'Brien");
        CurrentUser().userId = 7;
        AddDevice(QStringLiteral("Hall \"A\"'s DVR"), 8000);
        info.SetScreenGeometry(QRect(0, 0, 1280, 760), 800);
    }
    void TearDown() override {
        LogServer().Flush();  // rows the test queued go into its own database
        SetGlobalDeviceCache(nullptr);
        SetGlobalAlarmList(nullptr);
        SetAlarmListAdder(nullptr);
        SetAlarmOutputs(nullptr);
        SetClockSource({});
        CurrentUser() = LoggedInUser();
        DbTest::TearDown();
    }

    void AddDevice(const QString& name, int port, int httpPort = 80, int model = MODEL_DEFAULT) {
        DeviceRecord d;
        d.UniqueID = kDeviceId;
        d.Name = name;
        d.DevIP = QStringLiteral("127.0.0.1");
        d.DevPort = port;
        d.HttpPort = httpPort;
        d.LoginName = QStringLiteral("admin");
        d.LoginPsw = QStringLiteral("1234");
        d.DevModel = model;
        device = new CDVS(d);
        cache.AddDevice(device);
        for (uint32_t id : {kChannelId, kOtherChannelId}) {
            DeviceRecord c;
            c.UniqueID = id;
            c.ChNo = int(id - kDeviceId) + 2;  // channels 3 and 4
            c.ChnLinkType = 1;
            c.DevPort = 1;  // no stream server: a stream only has to exist
            auto* channel = new CChannel(c);
            channel->SetParent(device);
            cache.AddDevice(channel);
        }
        channel = cache.FindDevice(kChannelId);
    }

    void AddPlan(int id, int sound, int rec, int preview, int preset, const QString& file = "ring.wav") {
        ASSERT_TRUE(ExecuteSQL("insert or replace into Trigger (ID, Name, AlarmSound, SoundType, AlarmSoundFile,"
                               " RingTime, AlarmRec, AlarmRecTime, AlarmPreview, AlarmWrite, AlarmMap, Preset)"
                               " values (?,?,?,?,?,?,?,?,?,?,?,?)",
                               {id, "plan", sound, 1, file, 12, rec, 10, preview, 0, 0, preset}));
    }
    void AddSchedule(int id, int dayOfWeek, std::initializer_list<int> active) {
        static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert or replace into TimeSchedule (ID, Name, %1) values (?,?,?)")
                                   .arg(kDays[dayOfWeek]),
                               {id, "week", DayText(active)}));
    }

    AlarmHandler& Handler() {
        if (!handler) {
            plans.Load();
            handler = std::make_unique<AlarmHandler>(AlarmHandler::Services{&plans, &info, &config});
        }
        return *handler;
    }

    static _tagALARM_UINT Alarm(uint32_t id, int type, int plan, int repeat = ALARM_SINGLE) {
        _tagALARM_UINT a;
        a.DevUniqueID = id;
        a.AlarmType = type;
        a.TriggerID = plan;
        a.RepeatState = repeat;
        a.Source = QStringLiteral("127.0.0.1_8000_ch03");
        return a;
    }
    void Raise(const _tagALARM_UINT& a) { Handler().OnAlarmAction(std::make_shared<_tagALARM_UINT>(a)); }

    static std::vector<AlarmRow> AlarmRows() {
        LogServer().Flush();
        std::vector<AlarmRow> rows;
        Recordset r = OpenRecordset("select AlarmTime, UserName, AlarmType, DETAIL, UserID from Alarm order by ID");
        for (; r.IsOpen() && !r.IsEOF(); r.MoveNext())
            rows.push_back({r.Field("AlarmTime").toString(), r.Field("UserName").toString(),
                            r.Field("AlarmType").toString(), r.Field("DETAIL").toString(),
                            r.Field("UserID").toInt()});
        return rows;
    }

    TzScope zone{"UTC"};
    // Sunday 2024-03-10 08:05:00 UTC: quarter-hour 32 of day 0.
    int64_t nowMs = LocalSeconds(2024, 3, 10, 8, 5, 0) * 1000;
    RecordingOutputs outputs;
    std::vector<_tagALARM_UINT> listed;
    TDeviceCache cache;
    CIDevice* device = nullptr;
    CIDevice* channel = nullptr;
    CDlgInfo info;
    SystemConfigRecord config;
    AlarmPlanSchedules plans;
    std::unique_ptr<AlarmHandler> handler;
};

TEST_F(AlarmHandlerTest, ArmingAndScheduleDecideWhetherAnAlarmIsActedOn) {
    AddSchedule(1, 0, {32});  // Sunday 08:00-08:15 only
    AddSchedule(2, 0, {31, 33});
    struct Case {
        int deviceArmed, channelArmed, scheduleId;
        bool actedOn;
    } cases[] = {
        {1, 0, 0, true},    // no schedule: armed at every hour
        {0, 1, 0, true},    // the channel itself armed
        {0, 0, 0, false},
        {1, 0, 1, true},    // inside the active quarter-hour
        {1, 0, 2, false},   // its quarter-hour inactive
        {1, 0, 99, false},  // a schedule without entry is never active
        {0, 1, 2, false},   // the device's schedule also holds for an armed channel
    };
    Handler();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceArmed << c.channelArmed << " schedule " << c.scheduleId);
        device->SetDefence(c.deviceArmed);
        channel->SetDefence(c.channelArmed);
        device->SetScheduleID(c.scheduleId);
        listed.clear();
        outputs.calls.clear();
        const size_t rowsBefore = AlarmRows().size();
        Raise(Alarm(kChannelId, ALARM_MOTION, 0));
        EXPECT_EQ(AlarmRows().size(), rowsBefore + (c.actedOn ? 1 : 0));
        EXPECT_EQ(listed.size(), c.actedOn ? 1u : 0u);
        EXPECT_EQ(outputs.calls.empty(), !c.actedOn);
    }
}

TEST_F(AlarmHandlerTest, AnAlarmOfAnUnknownChannelLeavesNoTrace) {
    device->SetDefence(1);
    Raise(Alarm(9999, ALARM_MOTION, 0));
    Handler().OnAlarmAction(nullptr);
    EXPECT_TRUE(AlarmRows().empty());
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(outputs.calls.empty());
}

TEST_F(AlarmHandlerTest, PlanLinkageRunsInOrderAndTheRowKeepsQuotedValues) {
    AddPlan(4, 1, 0, 1, 0, QStringLiteral("/sounds/it's.wav"));
    device->SetDefence(1);
    Raise(Alarm(kChannelId, ALARM_INPUT, 4));
    EXPECT_EQ(outputs.calls, (std::vector<std::string>{"pin 501", "sound /sounds/it's.wav 12", "popup 501"}));

    // No plan under the identifier: only the pin, the row and the list.
    outputs.calls.clear();
    nowMs += 61000;
    Raise(Alarm(kOtherChannelId, ALARM_MOTION, 0));
    EXPECT_EQ(outputs.calls, std::vector<std::string>{"pin 502"});

    const auto rows = AlarmRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].time, "2024-03-10 08:05:00");  // the time it was acted on, not the record's
    EXPECT_EQ(rows[0].user, "O'Brien");
    EXPECT_EQ(rows[0].type, "40002");
    EXPECT_EQ(rows[0].detail, "Hall \"A\"'s DVR(127.0.0.1_8000)_ch03");
    EXPECT_EQ(rows[0].userId, 7);
    EXPECT_EQ(rows[1].time, "2024-03-10 08:06:01");
    EXPECT_EQ(rows[1].detail, "Hall \"A\"'s DVR(127.0.0.1_8000)_ch04");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].TriggerID, 4);
    EXPECT_EQ(listed[1].DevUniqueID, kOtherChannelId);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AlarmHandlerTest, DiskAlarmAlwaysRingsThirtySecondsAndLogsWithoutDetail) {
    // Nothing armed and no device 0: the disk alarm needs neither.
    _tagALARM_UINT disk = Alarm(0, ALARM_DISK, -1);
    Raise(disk);
    EXPECT_EQ(outputs.calls,
              std::vector<std::string>{"sound " + programDir.file("Sound/alarm3.wav").toStdString() + " 30"});
    const auto rows = AlarmRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "40005");
    EXPECT_EQ(rows[0].detail, "");
    EXPECT_EQ(listed.size(), 1u);
}

// A refused row is reported where it is written: here by the reader's flush on the UI thread, by
// the writer's trace in the running program.
TEST_F(AlarmHandlerTest, ARefusedRowIsReportedByItsWriterAndTheAlarmStillReachesTheList) {
    device->SetDefence(1);
    ASSERT_TRUE(ExecuteSQL("drop table Alarm"));
    Raise(Alarm(kChannelId, ALARM_MOTION, 0));
    EXPECT_TRUE(errors.isEmpty());
    LogServer().Flush();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(listed.size(), 1u);
}

// The Alarm row is written beside the UI thread, so raising an alarm never waits for the database,
// not even one another connection holds; the row then keeps the time the alarm was raised at, however
// late it is written, and a reader's flush finds it.
TEST_F(AlarmHandlerTest, AnAlarmRowKeepsItsTimeAndTheRaiseNeverWaitsForTheDatabase) {
    enum class Writer { NotStarted, Running, RunningWhileAnotherConnectionHoldsTheDatabase };
    for (Writer writer : {Writer::NotStarted, Writer::Running, Writer::RunningWhileAnotherConnectionHoldsTheDatabase}) {
        SCOPED_TRACE(int(writer));
        LogServer().Flush();  // what other tests left queued goes before the count starts
        ASSERT_TRUE(ExecuteSQL("delete from Alarm"));
        device->SetDefence(1);
        Handler();  // its plans are read before the database is taken
        if (writer != Writer::NotStarted) LogServer().StartLogSrvr();
        std::optional<HeldDatabase> held;
        if (writer == Writer::RunningWhileAnotherConnectionHoldsTheDatabase) {
            held.emplace(programDir.file("SysConfig.mdb"), std::chrono::seconds(1));
            ASSERT_TRUE(held->held());
        }
        const int64_t raisedMs = nowMs;
        Raise(Alarm(kChannelId, ALARM_MOTION, 0));
        if (held) EXPECT_FALSE(held->released()) << "the raise waited for the other connection";
        EXPECT_EQ(listed.size(), 1u);
        nowMs += 61000;
        if (held) held->LetGo();
        const auto rows = AlarmRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].time, "2024-03-10 08:05:00");  // the raise's time, not the write's
        EXPECT_EQ(rows[0].type, "40001");
        LogServer().StopLogSrvr();
        listed.clear();
        nowMs = raisedMs;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AlarmHandlerTest, PurgeKeepsRowsOfTheLastDaysAndZeroKeepsAll) {
    nowMs = LocalSeconds(2024, 3, 10, 12, 0, 0) * 1000;
    for (const char* t : {"2024-03-03 11:59:59", "2024-03-03 12:00:00", "2024-03-09 00:00:00"}) {
        ASSERT_TRUE(ExecuteSQL("insert into Alarm (AlarmTime, AlarmType) values (?, '40001')", {t}));
        ASSERT_TRUE(ExecuteSQL("insert into Log (OperationTime, LogType) values (?, 6)", {t}));
    }
    const char* countAlarm = "select * from Alarm";
    const char* countLog = "select * from Log";
    struct Case {
        int alarmDays, logDays, alarmsLeft, logsLeft;
    } cases[] = {{0, -1, 3, 3}, {7, 0, 2, 3}, {7, 2, 2, 1}};
    for (const Case& c : cases) {
        config.AlarmLogSaved = c.alarmDays;
        config.OperateLogSaved = c.logDays;
        Handler().OnTimerWork(AlarmHandler::kPurgeTimer);
        Handler().WaitForPurge();
        EXPECT_EQ(GetRecordCount(countAlarm), c.alarmsLeft) << c.alarmDays;
        EXPECT_EQ(GetRecordCount(countLog), c.logsLeft) << c.logDays;
    }
    EXPECT_EQ(PurgeCutoffText(LocalSeconds(2024, 3, 10, 12, 0, 0), 7), "2024-03-03 12:00:00");
}

// The purge runs every 30 seconds holding the database that the UI thread, the log writer and the
// HTTP logins share: it reaches its rows through the time column's index, so a tick with nothing
// to delete is one probe however many rows the table holds. The cost is counted in the database's
// own steps (a callback every 100 of them); a walk of the 20,000 rows takes hundreds of thousands.
TEST_F(AlarmHandlerTest, APurgeTickFindsItsRowsThroughTheTimeIndex) {
    const struct {
        const char* table;
        const char* column;
        const char* index;
    } tables[] = {{"Log", "OperationTime", "idx_Log_OperationTime"}, {"Alarm", "AlarmTime", "idx_Alarm_AlarmTime"}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const Recordset plan = OpenRecordset(QStringLiteral("explain query plan ") + PurgeStatement(t.table, t.column),
                                             {QStringLiteral("2024-03-03 12:00:00"), 100});
        QStringList steps;
        for (Recordset row = plan; !row.IsEOF(); row.MoveNext()) steps << row.Field(QStringLiteral("detail")).toString();
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_TRUE(steps.filter(QStringLiteral("SCAN %1").arg(t.table)).isEmpty()) << steps.join('\n').toStdString();
        EXPECT_EQ(steps.filter(QStringLiteral("INDEX %1 (%2<?)").arg(t.index, t.column)).size(), 1)
            << steps.join('\n').toStdString();
    }

    nowMs = LocalSeconds(2024, 3, 10, 12, 0, 0) * 1000;
    ASSERT_TRUE(ExecuteSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                           "insert into Log (OperationTime, LogType) select '2024-03-09 00:00:00', 6 from n"));
    // Times that do not read as dates are kept, whichever side of the cut-off they sort on.
    for (const char* odd : {"", "yesterday", "2024-3-1 1:00:00"})
        ASSERT_TRUE(ExecuteSQL("insert into Log (OperationTime, LogType) values (?, 6)", {odd}));
    long long callbacks = 0;
    sqlite3_progress_handler(Database::Shared().Handle(), 100, [](void* count) {
        ++*static_cast<long long*>(count);
        return 0;
    }, &callbacks);
    PurgeOldRecords(7, 7, nowMs / 1000);
    sqlite3_progress_handler(Database::Shared().Handle(), 0, nullptr, nullptr);
    EXPECT_LT(callbacks, 20);
    EXPECT_EQ(GetRecordCount("select * from Log"), 20003);
}

// A purge sized by time keeps each statement near its target whatever the machine's speed: a slow
// batch shrinks the next, a quick one at most doubles it, within the least and the most.
TEST(PurgeBatchRows, SizedFromHowLongTheLastTook) {
    struct Case {
        int rows;
        int64_t tookMs;
        int expected;
    } cases[] = {
        {500, 10, 500},    // on target
        {500, 50, 100},    // five times too slow
        {500, 1, 1000},    // quick: doubles, no more
        {500, 0, 1000},    // too quick to time
        {4000, 1, 5000},   // never above the most
        {100, 1000, 50},   // never below the least
    };
    for (const Case& c : cases) EXPECT_EQ(NextPurgeBatchRows(c.rows, c.tookMs, 10, 5000), c.expected) << c.rows << " " << c.tookMs;
    EXPECT_EQ(NextPurgeBatchRows(30, 1000, 10, 30), 30);  // a most below the least is the most
}

// A purge of many rows deletes them a batch per statement, letting the database go in between,
// and runs on a thread of its own: the timer's tick returns while the rows are still there.
TEST_F(AlarmHandlerTest, APurgeDeletesInBatchesOffTheUiThread) {
    nowMs = LocalSeconds(2024, 3, 10, 12, 0, 0) * 1000;
    auto addAgedRows = [](int rows) {
        ASSERT_TRUE(ExecuteSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                               "insert into Log (OperationTime, LogType) select '2024-03-01 00:00:00', 6 from n",
                               {rows}));
    };
    ASSERT_TRUE(ExecuteSQL("insert into Log (OperationTime, LogType) values ('2024-03-09 00:00:00', 6)"));
    addAgedRows(1050);
    const char* countLog = "select * from Log";
    std::vector<int> leftAfterBatch;
    PurgeBatches batches{100, [&] {
                             leftAfterBatch.push_back(GetRecordCount(countLog));
                             return true;
                         }};
    PurgeOldRecords(0, 7, nowMs / 1000, batches);
    EXPECT_EQ(leftAfterBatch, (std::vector<int>{951, 851, 751, 651, 551, 451, 351, 251, 151, 51}));
    EXPECT_EQ(GetRecordCount(countLog), 1);

    // A batch that says stop ends the purge; the rest waits for the next one.
    addAgedRows(300);
    PurgeOldRecords(0, 7, nowMs / 1000, PurgeBatches{100, [] { return false; }});
    EXPECT_EQ(GetRecordCount(countLog), 201);

    config.OperateLogSaved = 7;
    {
        // The UI thread holds the database: a purge on this thread would still run (the lock is
        // recursive), one on its own thread waits.
        std::lock_guard<std::recursive_mutex> held(Database::Shared().Mutex());
        Handler().OnTimerWork(AlarmHandler::kPurgeTimer);
        EXPECT_EQ(GetRecordCount(countLog), 201);
    }
    Handler().WaitForPurge();
    EXPECT_EQ(GetRecordCount(countLog), 1);
}

// No retention, however long, deletes a row younger than it: a cut-off before year 1 finds
// nothing older, and a row of today outlives every retention.
TEST_F(AlarmHandlerTest, AnyRetentionKeepsTheRowsOfToday) {
    nowMs = LocalSeconds(2024, 3, 10, 12, 0, 0) * 1000;
    struct Case {
        int days;
        int rowsLeft;  // of one row of today and one of 1900 (a hundred years back is 1924)
    } cases[] = {{1, 1}, {36500, 1}, {36500 * 2, 2}, {std::numeric_limits<int>::max(), 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecuteSQL("delete from Alarm") && ExecuteSQL("delete from Log"));
        for (const char* t : {"2024-03-10 11:00:00", "1900-01-01 00:00:00"}) {
            ASSERT_TRUE(ExecuteSQL("insert into Alarm (AlarmTime, AlarmType) values (?, '40001')", {t}));
            ASSERT_TRUE(ExecuteSQL("insert into Log (OperationTime, LogType) values (?, 6)", {t}));
        }
        config.AlarmLogSaved = c.days;
        config.OperateLogSaved = c.days;
        Handler().OnTimerWork(AlarmHandler::kPurgeTimer);
        Handler().WaitForPurge();
        EXPECT_EQ(GetRecordCount("select * from Alarm where AlarmTime like '2024-03-10%'"), 1) << c.days;
        EXPECT_EQ(GetRecordCount("select * from Alarm"), c.rowsLeft) << c.days;
        EXPECT_EQ(GetRecordCount("select * from Log"), c.rowsLeft) << c.days;
    }
    EXPECT_FALSE(PurgeCutoffText(LocalSeconds(2024, 3, 10, 12, 0, 0), std::numeric_limits<int>::max()));
}

// A database that cannot be written was told at start as keeping no log: the purge and the alarm
// row are not tried (each failure would put up a box, the purge every 30 seconds); the alarm is
// still acted on.
TEST_F(AlarmHandlerTest, AReadOnlyDatabaseIsNeitherPurgedNorGivenAlarmRows) {
    ASSERT_TRUE(ExecuteSQL("insert into Alarm (AlarmTime, AlarmType) values ('2001-01-01 00:00:00', '40001')"));
    Database::Shared().Close();
    ReadOnlyPath readOnly(programDir.file("SysConfig.mdb"));
    if (!readOnly.refused()) GTEST_SKIP() << "the file cannot be made read-only here";
    ASSERT_TRUE(OpenConfigDatabase());
    ASSERT_TRUE(Database::Shared().IsReadOnly());
    config.AlarmLogSaved = 7;
    config.OperateLogSaved = 7;
    device->SetDefence(1);
    for (int tick = 0; tick < 3; ++tick) {
        Handler().OnTimerWork(AlarmHandler::kPurgeTimer);
        Handler().WaitForPurge();
    }
    Raise(Alarm(kChannelId, ALARM_MOTION, 0));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_EQ(AlarmRows().size(), 1u);
    Database::Shared().Close();
}

TEST_F(AlarmHandlerTest, NoRecordDiskLogsAndShowsTheLackAndStartsNothing) {
    DiskServer().SetTargetWindow(nullptr);
    DiskServer().SetFreeSpaceFn([](QChar) { return uint64_t(0); });
    AddPlan(2, 0, 1, 0, 0);
    device->SetDefence(1);
    Raise(Alarm(kChannelId, ALARM_MOTION, 2));
    const QString told = QStringLiteral("No record folder for the alarm recording: Disk full Hall \"A\"'s DVR(127.0.0.1_8000)");
    EXPECT_EQ(info.Message(), told);
    EXPECT_EQ(AlarmRows().size(), 1u);  // the alarm itself is still logged
    EXPECT_EQ(StartAlarmRecord(9999, 10, &info), 0);
    // A motion that goes on asks again and again: the full disk is told once.
    info.ShowInfo(0, QStringLiteral("later notice"), QString());
    for (int again = 0; again < 3; ++again) EXPECT_EQ(StartAlarmRecord(kChannelId, 10, &info), 0);
    DiskServer().SetFreeSpaceFn(nullptr);
    EXPECT_EQ(info.Message(), QStringLiteral("later notice"));
}

}  // namespace
