// Pending alarm units go back to the real alarm-linkage worker every second; its repeat filter
// lets one through per device and kind every 10 seconds until the unit is removed.
#include "devices/ServiceReceiver.h"
#include "devices/TActionServer.h"
#include "shell/alarms/PendingAlarmUnits.h"

#include <gtest/gtest.h>

namespace {

_tagALARM_UINT Unit(uint32_t id, int plan, int repeat) {
    _tagALARM_UINT a;
    a.DevUniqueID = id;
    a.AlarmType = ALARM_MOTION;
    a.TriggerID = plan;
    a.RepeatState = repeat;
    return a;
}

}  // namespace

TEST(PendingAlarmUnits, ActiveUnitsAreReRaisedInKeyOrderAndTheWorkerThinsThemOut) {
    ServiceReceiver frame;
    TActionServer worker;
    worker.SetTargetWindow(&frame);
    int64_t monotonic = 0;
    worker.SetClock([&] { return monotonic; });
    ASSERT_EQ(worker.StartActionSrvr(), 1);

    PendingAlarmUnits units;
    units.AddAlarmUnit(Unit(502, 5, ALARM_ACTIVE), 502);
    units.AddAlarmUnit(Unit(501, 3, ALARM_ACTIVE), 501);
    units.AddAlarmUnit(Unit(501, 9, ALARM_ACTIVE), 501);  // a second start report keeps the first
    units.AddAlarmUnit(Unit(600, 1, ALARM_ENDED), 600);   // kept, but not re-raised
    EXPECT_EQ(units.Count(), 3u);

    units.ReRaise(1000, worker);
    ASSERT_TRUE(ProcessUntil([&] { return frame.alarms.size() == 2; }));
    EXPECT_EQ(frame.alarms[0].DevUniqueID, 501u);  // ascending key order
    EXPECT_EQ(frame.alarms[0].TriggerID, 3);
    EXPECT_EQ(frame.alarms[0].time, 1000);         // the time of the re-raise
    EXPECT_EQ(frame.alarms[1].DevUniqueID, 502u);

    // Every second for 10 s: one more linkage per unit once 10 s have passed.
    for (int s = 1; s <= 10; ++s) {
        monotonic = s * 1000;
        units.ReRaise(1000 + s, worker);
    }
    ASSERT_TRUE(ProcessUntil([&] { return frame.alarms.size() >= 4; }));
    EXPECT_EQ(frame.alarms[2].DevUniqueID, 501u);
    EXPECT_EQ(frame.alarms[2].time, 1010);

    // The end report (or a link loss) removes the unit: nothing more is raised for it.
    units.RemoveAlarmUnit(501);
    units.RemoveAlarmUnit(12345);  // no unit: nothing
    EXPECT_FALSE(units.IsPending(501));
    monotonic = 20000;
    units.ReRaise(1020, worker);
    ASSERT_TRUE(ProcessUntil([&] { return frame.alarms.size() >= 5; }));
    EXPECT_EQ(frame.alarms.back().DevUniqueID, 502u);
    worker.StopActionSrvr();
    EXPECT_EQ(frame.alarms.size(), 5u);
}
