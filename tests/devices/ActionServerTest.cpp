#include "ServiceReceiver.h"
#include "devices/TActionServer.h"

#include <gtest/gtest.h>

namespace {
_tagALARM_UINT Alarm(uint32_t device, int type, int64_t wallTime = 0) {
    _tagALARM_UINT a;
    a.DevUniqueID = device;
    a.AlarmType = type;
    a.time = wallTime;
    a.Source = QStringLiteral("src%1").arg(device);
    return a;
}

// Feeds alarms at given monotonic seconds (the worker's clock counts milliseconds), then a sentinel from another device, and
// returns what reached the main frame (sentinel removed).
struct Fed {
    uint32_t device;
    int type;
    double at;
    int64_t wallTime = 0;
};

std::vector<_tagALARM_UINT> FeedWorker(const std::vector<Fed>& feed) {
    ServiceReceiver frame;
    TActionServer server;
    int64_t now = 0;
    server.SetClock([&now] { return now; });
    server.SetTargetWindow(&frame);
    for (const auto& f : feed) {
        now = int64_t(f.at * 1000);
        server.PostAlarm(Alarm(f.device, f.type, f.wallTime));
    }
    server.PostAlarm(Alarm(999999, ALARM_DISK));
    server.StartActionSrvr();
    EXPECT_TRUE(ProcessUntil([&] {
        return !frame.alarms.empty() && frame.alarms.back().DevUniqueID == 999999;
    }));
    server.StopActionSrvr();
    QCoreApplication::processEvents();
    frame.alarms.pop_back();
    return frame.alarms;
}

std::vector<int64_t> WallTimes(const std::vector<_tagALARM_UINT>& alarms) {
    std::vector<int64_t> t;
    for (const auto& a : alarms) t.push_back(a.time);
    return t;
}
}  // namespace

TEST(ActionServer, RepeatsWithinTenSecondsAreDroppedAndTheTenthSecondPasses) {
    std::vector<Fed> feed;
    for (int64_t s : {0, 3, 9, 10, 12, 25}) feed.push_back({7, ALARM_MOTION, double(s), 1000 + s});
    EXPECT_EQ(WallTimes(FeedWorker(feed)), (std::vector<int64_t>{1000, 1010, 1025}));
}

// A whole 10 s, not ten changes of the second: an alarm late in its second (0.9 s) and re-raised
// early in each later one (1.2 s, 2.2 s ...) comes through again at 11.2 s, not at 10.2 s.
TEST(ActionServer, TheTenSecondsAreWholeSeconds) {
    std::vector<Fed> feed{{7, ALARM_MOTION, 0.9, 0}};
    for (int s = 1; s <= 22; ++s) feed.push_back({7, ALARM_MOTION, s + 0.2, s});
    EXPECT_EQ(WallTimes(FeedWorker(feed)), (std::vector<int64_t>{0, 11, 21}));
    EXPECT_TRUE(TActionServer::IsWithinRepeatTime(900, 10899));
    EXPECT_FALSE(TActionServer::IsWithinRepeatTime(900, 10900));
    EXPECT_TRUE(TActionServer::IsWithinRepeatTime(900, 500));  // a clock that went back
}

TEST(ActionServer, KindsAndDevicesAreFilteredApart) {
    auto passed = FeedWorker({{7, ALARM_MOTION, 5},
                       {7, ALARM_VIDEO_LOST, 5},
                       {8, ALARM_MOTION, 5},
                       {0, ALARM_DISK, 5},
                       {0, ALARM_DISK, 14},
                       {0, ALARM_DISK, 15}});
    ASSERT_EQ(passed.size(), 5u);
    EXPECT_EQ(passed[0].AlarmType, ALARM_MOTION);
    EXPECT_EQ(passed[1].AlarmType, ALARM_VIDEO_LOST);
    EXPECT_EQ(passed[2].DevUniqueID, 8u);
    EXPECT_EQ(passed[3].AlarmType, ALARM_DISK);
    EXPECT_EQ(passed[4].AlarmType, ALARM_DISK);
}

// The operator sets the wall clock back an hour: the record times go back, the alarms do not stop.
TEST(ActionServer, WallClockSetBackDoesNotSilenceAlarms) {
    auto passed = FeedWorker({{7, ALARM_MOTION, 100, 5000}, {7, ALARM_MOTION, 111, 5000 - 3600 + 11}});
    EXPECT_EQ(passed.size(), 2u);
}

TEST(ActionServer, RecordArrivesAsOwnedCopyWithAllFields) {
    _tagALARM_UINT sent = Alarm(3, ALARM_INPUT, 1234);
    sent.UserName = "admin";
    sent.AlarmTypeText = "Alarm input";
    sent.TriggerID = 12;
    sent.RepeatState = ALARM_ACTIVE;
    ServiceReceiver frame;
    {
        TActionServer server;
        server.SetTargetWindow(&frame);
        server.StartActionSrvr();
        server.PostAlarm(sent);
        ASSERT_TRUE(ProcessUntil([&] { return frame.alarms.size() == 1; }));
    }
    const auto& got = frame.alarms[0];
    EXPECT_EQ(got.time, 1234);
    EXPECT_EQ(got.UserName, "admin");
    EXPECT_EQ(got.Source, "src3");
    EXPECT_EQ(got.AlarmTypeText, "Alarm input");
    EXPECT_EQ(got.TriggerID, 12);
    EXPECT_EQ(got.RepeatState, ALARM_ACTIVE);
    EXPECT_NE(frame.messages[0].wParam, 0u);
    EXPECT_EQ(frame.messages[0].msg, WM_ALARM_ACTION);
}

TEST(ActionServer, StopWhileIdleOrNeverStartedReturns) {
    TActionServer never;
    EXPECT_EQ(never.StopActionSrvr(), 1);

    TActionServer idle;
    idle.StartActionSrvr();
    EXPECT_EQ(idle.StopActionSrvr(), 1);
    // Queued after the stop: kept until destruction, never reported.
    idle.PostAlarm(Alarm(1, ALARM_MOTION));
    EXPECT_EQ(idle.QueuedCount(), 1u);
    // A second start works again after a stop.
    ServiceReceiver frame;
    idle.SetTargetWindow(&frame);
    idle.StartActionSrvr();
    EXPECT_TRUE(ProcessUntil([&] { return frame.alarms.size() == 1; }));
}
