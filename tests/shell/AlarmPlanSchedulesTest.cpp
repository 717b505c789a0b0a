// Alarm-linkage plans and week schedules read from a real configuration database, their copies
// in and out, and the quarter-hour test of a schedule against the program's clock.
#include "common/TzScope.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmPlanSchedules.h"

#include <future>

namespace {

// The tests write rows into the plan and schedule tables, load them through `maps`, and check the
// copies it hands back. Data goes one way, from insert to load to get, so a test inserts its rows
// before it loads. The schedule tests that need known contents first empty the script's rows,
// while the plan rows stay unless a test deletes them. The schedule check also depends on the
// program's clock, which a helper fixes at a chosen local time and the teardown gives back.
class AlarmPlanSchedulesTest : public DbTest {
protected:
    // The script's schedules aside, so each test writes its own.
    void DropScriptSchedules() { ASSERT_TRUE(ExecuteSQL("delete from TimeSchedule")); }
    // The clock source is shared by the whole program and outlives the fixture, so a fixed time
    // left in place would reach the tests that run next.
    void TearDown() override {
        SetClockSource({});
        DbTest::TearDown();
    }
    // Monday comes before Sunday in the parameters, though the statement names Sunday first. The
    // other five days are not written. A failed assertion returns only from this helper, so the
    // calling test still runs on.
    static void InsertSchedule(int id, const QString& name, const QString& monday, const QString& sunday = {}) {
        ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Sunday, Monday) values (?,?,?,?)",
                               {id, name, sunday, monday}));
    }
    // Local time through the program's clock.
    static void SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
        SYSTEMTIME t;
        t.wYear = year, t.wMonth = month, t.wDay = day, t.wHour = hour, t.wMinute = minute, t.wSecond = second;
        // The conversion uses the zone in force now, so a test that wants another zone sets it
        // before calling this.
        const int64_t ms = LocalTimeToSeconds(t) * 1000;
        // Captured by value because the clock is read after this function has returned. The time
        // then stands still until the next call.
        SetClockSource([ms] { return ms; });
    }

    AlarmPlanSchedules maps;
};

// One character per quarter-hour, 24 * 4 = 96, so the index runs from 0 to 95. Index 32 is 08:00
// to 08:15.
QString DayWithActive(int index) {
    QString day(96, QChar('0'));
    day[index] = QChar('3');
    return day;
}

}  // namespace

TEST_F(AlarmPlanSchedulesTest, PlanColumnsLandInTheirFieldsAndNamesAreCut) {
    ASSERT_TRUE(ExecuteSQL("delete from Trigger"));
    ASSERT_TRUE(ExecuteSQL("insert into Trigger (ID, Name, AlarmSound, SoundType, AlarmSoundFile, RingTime, AlarmRec,"
                           " AlarmRecTime, AlarmPreview, AlarmWrite, AlarmMap, Preset) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                           {7, QString(200, QChar('n')), 1, 2, "/snd/a'b.wav", 9, 1, 33, 1, 0, 1, 4}));
    EXPECT_EQ(maps.LoadTriggerTable(), 1);

    _ALARM_LINKAGE plan;
    ASSERT_EQ(maps.GetAlarmLinkage(7, plan), 1);
    EXPECT_EQ(plan.ID, 7);
    EXPECT_EQ(plan.Name, QString(127, QChar('n')));
    EXPECT_EQ(plan.AlarmSound, 1);
    EXPECT_EQ(plan.SoundType, 2);
    EXPECT_EQ(plan.AlarmSoundFile, "/snd/a'b.wav");
    EXPECT_EQ(plan.RingTime, 9);
    EXPECT_EQ(plan.AlarmRec, 1);
    EXPECT_EQ(plan.AlarmRecTime, 33);
    EXPECT_EQ(plan.AlarmPreview, 1);
    EXPECT_EQ(plan.AlarmWrite, 0);  // read before AlarmMap, stored after it: no swap
    EXPECT_EQ(plan.AlarmMap, 1);
    EXPECT_EQ(plan.Preset, 4);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AlarmPlanSchedulesTest, TheScriptsPlansLoadAndAnEmptyTableLeavesDefaults) {
    maps.Load();
    EXPECT_EQ(maps.PlanCount(), 15u);
    EXPECT_EQ(maps.ScheduleCount(), 15u);
    _ALARM_LINKAGE plan;
    ASSERT_EQ(maps.GetAlarmLinkage(3, plan), 1);
    EXPECT_EQ(plan.Name, "Linkage plan 3");

    // Reloading an emptied table empties the map; a get then leaves the caller's defaults.
    ASSERT_TRUE(ExecuteSQL("delete from Trigger"));
    EXPECT_EQ(maps.LoadTriggerTable(), 0);
    EXPECT_EQ(maps.PlanCount(), 0u);
    // A new record, since `plan` still holds the values of plan 3 and could not show that the
    // failed get wrote nothing.
    _ALARM_LINKAGE fresh;
    EXPECT_EQ(maps.GetAlarmLinkage(3, fresh), 0);
    EXPECT_EQ(fresh.AlarmSound, 0);
    EXPECT_EQ(fresh.AlarmRec, 0);
    EXPECT_EQ(fresh.RingTime, 5);
    EXPECT_EQ(fresh.AlarmRecTime, 5);
    EXPECT_EQ(fresh.SoundType, 1);
}

TEST_F(AlarmPlanSchedulesTest, DayTextsBecomeQuarterHourRows) {
    DropScriptSchedules();
    InsertSchedule(1, "Office", DayWithActive(32));
    InsertSchedule(2, QString(40, QChar('s')), "33", "");
    InsertSchedule(3, "Long", QString(130, QChar('3')));
    // Three rows give 1, so the result says that something was loaded, not how many.
    EXPECT_EQ(maps.LoadTimeSchedule(), 1);

    _UNIT_SCHEDULE office;
    ASSERT_EQ(maps.GetSchedule(1, office), 1);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(office.IsActive(1, i), i == 32) << i;
    EXPECT_EQ(office.Slots[1][32], 3);
    // A day has room for 100 entries but only 96 quarter-hours; the last four stay 0 for a text of
    // 96 characters.
    for (int i = 96; i < 100; ++i) EXPECT_EQ(office.Slots[1][i], 0);
    EXPECT_EQ(office.DayOrder[0], -1);

    _UNIT_SCHEDULE shortDay;
    ASSERT_EQ(maps.GetSchedule(2, shortDay), 1);
    EXPECT_TRUE(shortDay.IsActive(1, 0));
    EXPECT_TRUE(shortDay.IsActive(1, 1));
    EXPECT_FALSE(shortDay.IsActive(1, 2));  // beyond the text
    for (int i = 0; i < 96; ++i) EXPECT_FALSE(shortDay.IsActive(0, i));  // empty Sunday
    // The name of 40 characters is cut to 32.
    EXPECT_EQ(maps.GetScheduleName(2), QString(32, QChar('s')));

    _UNIT_SCHEDULE longDay;
    ASSERT_EQ(maps.GetSchedule(3, longDay), 1);  // cut at the day's 100 entries
    EXPECT_EQ(longDay.Slots[1][99], 3);
    EXPECT_EQ(maps.GetScheduleName(9), QString());
}

TEST_F(AlarmPlanSchedulesTest, EmptyScheduleTableGivesNothing) {
    DropScriptSchedules();
    EXPECT_EQ(maps.LoadTimeSchedule(), 0);
    EXPECT_EQ(maps.ScheduleCount(), 0u);
}

TEST_F(AlarmPlanSchedulesTest, SetReplacesOnlyExistingEntriesAndFreesTheLock) {
    DropScriptSchedules();
    InsertSchedule(1, "Office", DayWithActive(10));
    maps.Load();

    _UNIT_SCHEDULE edited;
    edited.ID = 1;
    edited.Name = "Edited";
    edited.Slots[2][5] = 3;
    EXPECT_EQ(maps.SetSchedule(1, edited), 1);
    _UNIT_SCHEDULE back;
    ASSERT_EQ(maps.GetSchedule(1, back), 1);
    EXPECT_EQ(back.Name, "Edited");
    EXPECT_TRUE(back.IsActive(2, 5));
    // `edited` started blank and replaced the whole schedule, so the loaded Monday slot is gone
    // instead of merged.
    EXPECT_FALSE(back.IsActive(1, 10));

    EXPECT_EQ(maps.SetSchedule(42, edited), 0);
    EXPECT_EQ(maps.GetSchedule(42, back), 0);
    _ALARM_LINKAGE plan;
    plan.ID = 99;
    EXPECT_EQ(maps.SetAlarmLinkage(99, plan), 0);
    EXPECT_EQ(maps.GetAlarmLinkage(99, plan), 0);

    // A failed look-up left both locks free: another thread gets through at once.
    auto other = std::async(std::launch::async, [this] {
        // This must run on a real second thread: a recursive lock would let the same thread
        // through again. A lock left held would show as a hang in `get()`, not as a wrong sum.
        // Plan 1 comes from the script, whose plans were not deleted.
        _ALARM_LINKAGE p;
        _UNIT_SCHEDULE s;
        return maps.GetAlarmLinkage(1, p) + maps.GetSchedule(1, s);
    });
    EXPECT_EQ(other.get(), 2);

    plan.ID = 5;
    plan.Preset = 12;
    EXPECT_EQ(maps.SetAlarmLinkage(1, plan), 1);  // the whole record, ID included
    _ALARM_LINKAGE stored;
    // The record is still found under 1 though its own ID is now 5: the look-up goes by the
    // identifier passed to the set.
    ASSERT_EQ(maps.GetAlarmLinkage(1, stored), 1);
    EXPECT_EQ(stored.ID, 5);
    EXPECT_EQ(stored.Preset, 12);
}

TEST_F(AlarmPlanSchedulesTest, IsInScheduleFollowsTheClocksQuarterHour) {
    // Berlin is two hours ahead of UTC in May, so 08:05 there is 06:05 UTC, quarter-hour 24. A
    // check that read the clock as UTC would miss slot 32 and fail.
    TzScope zone("Europe/Berlin");
    DropScriptSchedules();
    InsertSchedule(1, "Monday 08:00", DayWithActive(32));
    maps.Load();
    struct Case {
        int day, hour, minute, second;
        bool active;
    } cases[] = {
        {6, 8, 0, 0, true},     // 2024-05-06 is a Monday
        {6, 8, 14, 59, true},
        {6, 8, 15, 0, false},
        {6, 7, 59, 59, false},
        {5, 8, 5, 0, false},    // Sunday, same time
        {13, 8, 7, 0, true},    // the next Monday
    };
    for (const Case& c : cases) {
        SetLocalNow(2024, 5, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(maps.IsInSchedule(1), c.active) << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
    SetLocalNow(2024, 5, 6, 8, 5, 0);
    // Schedule 1 is active at this very moment, so the false result comes from the missing
    // identifier, not from the hour.
    EXPECT_FALSE(maps.IsInSchedule(2));  // no such schedule
}

// Four per hour plus the full quarters of the minutes: 23:59:59 gives 23 * 4 + 3 = 95, the last
// slot of a day. Seconds never move the index, as 00:14:59 is still 0.
TEST(QuarterHourIndex, CountsQuarterHoursFromMidnight) {
    EXPECT_EQ(QuarterHourIndex(0, 0, 0), 0);
    EXPECT_EQ(QuarterHourIndex(0, 14, 59), 0);
    EXPECT_EQ(QuarterHourIndex(0, 15, 0), 1);
    EXPECT_EQ(QuarterHourIndex(8, 0, 0), 32);
    EXPECT_EQ(QuarterHourIndex(23, 59, 59), 95);
}
