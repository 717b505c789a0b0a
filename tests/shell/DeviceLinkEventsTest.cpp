// Link, record, picture and alarm messages of a channel, from the frame's message queue to the
// tree icon, the window state, the texts, the record state word and the alarm worker.
#include "common/WaitFor.h"
#include "ChannelEventsFixture.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "platform/WinTime.h"
#include "foundation/DbAccess.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/alarms/AlarmUnits.h"
#include "sdk/media/IoDeadline.h"
#include "shell/devicelink/DeviceMessageCallbacks.h"

#include <QtCore/QFile>
#include <algorithm>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

namespace {

// A channel whose live stream reads as connected or not, without a device behind it.
class LinkedChannel : public CChannel {
public:
    using CChannel::CChannel;
    int IsConnected() override { return connected; }
    int IsRecordStreamRecording() override { return recordStream; }
    int connected = 1;
    int recordStream = 1;  // a record stream is open, so its messages count
};

// Stands in for the alarm-handling part: keeps the pending units and the alarms that come back.
class AlarmProbe : public MainFrameEvents, public AlarmUnits {
public:
    std::vector<std::string> units;
    std::vector<_tagALARM_UINT> alarms;
    void AddAlarmUnit(const _tagALARM_UINT& a, int key) override {
        units.push_back("add " + std::to_string(key) + " " + std::to_string(a.RepeatState));
    }
    void RemoveAlarmUnit(int key) override { units.push_back("remove " + std::to_string(key)); }
    void OnAlarmAction(std::shared_ptr<_tagALARM_UINT> a) override { alarms.push_back(*a); }
};

std::string State(bool on) { return std::string{char(1), char(0), char(on ? 1 : 0), char(0)}; }

}  // namespace

TEST_F(ChannelEventsTest, LinkAndRecordMessagesShowOnIconWindowAndNotification) {
    LinkedChannel* channel = AddCamera<LinkedChannel>("Gate", 554);
    channel->SetPlayWndIndex(3);
    const std::string gate = " Gate(127.0.0.1_554)";
    const std::string recordFile = "/rec/Gate/a.avi", picture = "/no/such/picture.jpg";
    struct Case {
        unsigned msg;
        int connected;
        const std::string* payload;
        std::vector<std::string> calls;
    } cases[] = {
        {WM_DEV_LINK_OK, 1, nullptr, {"icon 5 1", "info Device connected" + gate, "window 5 1"}},
        {WM_DEV_LINK_OK, 0, nullptr, {}},  // the stream was closed meanwhile
        {WM_DEV_LINK_CONNECTING, 1, nullptr, {"icon 3 1", "window 3 1"}},
        {WM_DEV_LINK_CONNECTING, 0, nullptr, {}},
        {WM_DEV_LINK_RECONNECT, 1, nullptr, {"icon 4 1", "window 4 1"}},
        {WM_DEV_LINK_FAILED, 0, nullptr, {"info Live view failed" + gate, "window 9 1"}},
        // A begin report of a file the channel does not write (it records none here) tells nothing.
        {WM_DEV_RECORD_BEGIN, 1, &recordFile, {}},
        // No alarm recording runs on the channel: a late report of one changes nothing.
        {WM_DEV_RECORD_BEGIN_ANOTHER, 1, nullptr, {}},
        {WM_DEV_RECORD_PACKET_FINISH_ANOTHER, 1, nullptr, {}},
        {WM_DEV_SHOT_FINISHED, 1, &picture, {"info Picture captured" + gate + picture, "picture " + picture}},
        {WM_DEV_EVENT_301, 1, nullptr, {"info Snapshot failed" + gate}},
    };
    for (const Case& c : cases) {
        views->calls.clear();
        channel->connected = c.connected;
        Post(c.msg, kChannelId, 0, c.payload);
        EXPECT_EQ(views->calls, c.calls) << c.msg - WM_USER << " connected " << c.connected;
    }
    EXPECT_EQ(channel->IsRecording(), 6);  // the record message set the state word

    // A picture of a channel the registry no longer lists still shows, without log or notice;
    // any other message of it ends at the registry.
    for (unsigned msg : {unsigned(WM_DEV_SHOT_FINISHED), unsigned(WM_DEV_LINK_OK)}) {
        views->calls.clear();
        Post(msg, kChannelId + 99, 0, &picture);
        EXPECT_EQ(views->calls, msg == WM_DEV_SHOT_FINISHED ? std::vector<std::string>{"picture " + picture}
                                                            : std::vector<std::string>{})
            << msg - WM_USER;
    }

    // Without a window the states stay with the tree.
    channel->SetPlayWndIndex(-1);
    views->calls.clear();
    Post(WM_DEV_LINK_CONNECTING, kChannelId);
    EXPECT_EQ(views->calls, (std::vector<std::string>{"icon 3 1"}));

    // The link-up entry reaches the operation log.
    EXPECT_TRUE(WaitFor([] {
        return GetRecordCount("select * from Log where LogType = 6 and LogSubType = 60004 and DETAIL = ?",
                              {QStringLiteral("Device connected Gate(127.0.0.1_554)")}) == 1;
    }));
}

// The record stream's link sets the state word and shows nowhere else, but for a recording that
// still waits for its camera: its failed link is told, once.
TEST_F(ChannelEventsTest, RecordStreamEventsSetTheStateWordAndAWaitingRecordingsFailureIsTold) {
    LinkedChannel* channel = AddCamera<LinkedChannel>("Gate", 554);
    channel->SetPlayWndIndex(0);
    struct Case {
        unsigned msg;
        int state;
    } cases[] = {{WM_DEV_LINK_FAILED, 3}, {WM_DEV_LINK_CONNECTING, 1}, {WM_DEV_LINK_RECONNECT, 4}, {WM_DEV_LINK_OK, 2}};
    for (const Case& c : cases) {
        Post(c.msg, kChannelId | kRecordStreamIdBit);
        EXPECT_EQ(channel->IsRecording(), c.state) << c.msg - WM_USER;
    }
    Post(WM_DEV_LINK_FAILED, kChannelId | kRecordStreamIdBit);
    EXPECT_EQ(views->calls, std::vector<std::string>{"info Recording waits for the camera; the link failed: "
                                                     "Gate(127.0.0.1_554): the camera could not be reached"});
    // Once the recording stopped, the stream's last word does not bring a state back.
    channel->SetRecording(0);
    channel->recordStream = 0;
    Post(WM_DEV_LINK_FAILED, kChannelId | kRecordStreamIdBit);
    EXPECT_EQ(channel->IsRecording(), 0);
}

TEST_F(ChannelEventsTest, MotionOfAQmDeviceKeepsAPendingUnitUntilItEndsOrTheLinkDrops) {
    auto probe = std::make_unique<AlarmProbe>();
    AlarmProbe* alarms = probe.get();
    frame->Parts().Add(std::move(probe));
    LinkedChannel* channel = AddCamera<LinkedChannel>("Gate", 554, MODEL_PRIVATE_IPC);
    channel->SetTriggerID(TRIGGER_MOTION, 4);
    // The frame's own alarm handler keeps the units.
    const PendingAlarmUnits& pending = frame->Parts().Find<AlarmHandler>()->Units();
    const int key = int(kChannelId);

    const std::string on = State(true), off = State(false);
    Post(WM_DEV_MOTION_DETECT, kChannelId, 0, &on);
    EXPECT_TRUE(pending.IsPending(key));
    Post(WM_DEV_MOTION_DETECT, kChannelId, 0, &off);
    EXPECT_FALSE(pending.IsPending(key));
    Post(WM_DEV_MOTION_DETECT, kChannelId, 0, &on);
    Post(WM_DEV_LINK_FAILED, kChannelId | kRecordStreamIdBit);  // the record stream: the unit stays
    EXPECT_TRUE(pending.IsPending(key));
    Post(WM_DEV_LINK_RECONNECT, kChannelId);
    EXPECT_FALSE(pending.IsPending(key));
    Post(WM_DEV_MOTION_DETECT, kChannelId, 0, &on);
    EXPECT_TRUE(pending.IsPending(key));
    Post(WM_DEV_LINK_FAILED, kChannelId);
    EXPECT_FALSE(pending.IsPending(key));

    // The first record comes back from the worker (the others are repeats within 10 s).
    ASSERT_TRUE(WaitFor([&] { return !alarms->alarms.empty(); }));
    const _tagALARM_UINT& first = alarms->alarms.front();
    EXPECT_EQ(first.DevUniqueID, kChannelId);
    EXPECT_EQ(first.AlarmType, ALARM_MOTION);
    EXPECT_EQ(first.TriggerID, 4);
    EXPECT_EQ(first.RepeatState, ALARM_ACTIVE);
    EXPECT_EQ(first.Source, "127.0.0.1_554_ch01");
    EXPECT_EQ(first.UserName, CurrentUser().name);
}

// A device that floods its event channel: thousands of records reach the frame as a few merged
// entries, the snapshot failures as one log row and notice per repeat interval that counts
// them, and the alarm that started and ended inside the flood still starts its linkage.
TEST_F(ChannelEventsTest, AnEventFloodReachesTheFrameMergedWithOneRowPerInterval) {
    int64_t nowMs = 1'000'000;
    frame->Parts().Find<DeviceLinkEvents>()->SetClock([&nowMs] { return nowMs; });
    auto probe = std::make_unique<AlarmProbe>();
    AlarmProbe* alarms = probe.get();
    frame->Parts().Add(std::move(probe));
    constexpr uint32_t id = 0x60002;  // the worker remembers earlier tests' alarms for 10 s
    AddCamera<LinkedChannel>("Gate", 554, MODEL_PRIVATE_IPC, id);
    const std::string on = State(true), off = State(false);
    constexpr int kEvent301 = 0x301, kMotion = 0x200;
    auto send = [&](int message, const std::string& state, int times) {
        for (int i = 0; i < times; ++i) DeviceMessageCallback(0, message, reinterpret_cast<intptr_t>(state.data()), id);
    };
    send(kEvent301, on, 2000);
    send(kMotion, on, 1000);
    send(kMotion, off, 1);
    QCoreApplication::sendPostedEvents(frame);
    const std::string gate = "Snapshot failed Gate(127.0.0.1_554)";
    EXPECT_EQ(views->calls, std::vector<std::string>{"info " + gate + " (events merged into this entry: 2000)"});
    ASSERT_TRUE(WaitFor([&] { return !alarms->alarms.empty(); }));
    EXPECT_EQ(alarms->alarms.front().RepeatState, ALARM_ACTIVE);

    // Within the repeat interval another burst gives no row and no notice; it is counted.
    views->calls.clear();
    send(kEvent301, on, 500);
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(frame);
        return GetRecordCount("select * from Log where LogSubType = 60003") == 1;
    }));
    WaitFor([] { return false; }, 300);  // the next deliveries are due
    EXPECT_EQ(views->calls, std::vector<std::string>{});
    EXPECT_EQ(GetRecordCount("select * from Log where LogSubType = 60003 and DETAIL = ?",
                             {QString::fromStdString(gate + " (events merged into this entry: 2000)")}),
              1);

    // Once the interval has passed, the next event's row says it stands for the 500 held back too.
    nowMs += TActionServer::kRepeatMs;
    send(kEvent301, on, 1);
    const std::string next = gate + " (events merged into this entry: 501)";
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(frame);
        return GetRecordCount("select * from Log where LogSubType = 60003 and DETAIL = ?", {QString::fromStdString(next)}) == 1;
    }));
    EXPECT_EQ(views->calls, std::vector<std::string>{"info " + next});
    frame->Parts().Find<DeviceLinkEvents>()->SetClock({});
}

// 240 snapshot failures, then the device goes quiet: the first is told at once, and when the
// repeat interval ends the rest are told with their count, though no event comes to carry them.
TEST_F(ChannelEventsTest, WhatTheRepeatFilterHeldBackIsToldWhenItsIntervalEnds) {
    int64_t nowMs = 1000;
    auto* links = frame->Parts().Find<DeviceLinkEvents>();
    links->SetClock([&nowMs] { return nowMs; });
    CIDevice* channel = AddCamera<LinkedChannel>("Gate", 554, 0, 0x80002);
    const std::string gate = "info Snapshot failed Gate(127.0.0.1_554)";
    struct Step {
        const char* what;
        int64_t atMs;
        int events;
        std::vector<std::string> told;
    } steps[] = {
        {"the first of a burst", 1000, 240, {gate}},
        {"inside the interval", 10999, 0, {}},
        {"the interval's end", 11000, 0, {gate + " (events merged into this entry: 239)"}},
        {"quiet: nothing more", 40000, 0, {}},
        {"after the quiet, the next passes at once", 41000, 1, {gate}},
        {"one held back is told as one", 42000, 1, {}},
        {"its interval's end", 51000, 0, {gate}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        views->calls.clear();
        nowMs = step.atMs;
        for (int i = 0; i < step.events; ++i) links->OnDeviceEvent301(channel);
        frame->Parts().OnTimerWork(DeviceLinkEvents::kRepeatTimer);
        EXPECT_EQ(views->calls, step.told);
    }
    EXPECT_TRUE(WaitFor([] {
        return GetRecordCount("select * from Log where LogSubType = 60003 and DETAIL = ?",
                              {QStringLiteral("Snapshot failed Gate(127.0.0.1_554) (events merged into this entry: 239)")}) == 1;
    }));
    links->SetClock(nullptr);
}

// A device over the sane rate for a sustained time is told once; its events still come.
TEST_F(ChannelEventsTest, ADeviceThatFloodsForLongIsToldOnce) {
    constexpr uint32_t id = 0x70002;
    AddCamera<LinkedChannel>("Gate", 554, 0, id);
    const std::string on = State(true);
    const std::string told =
        "info Device sends more events than can be followed; some were merged: Gate(127.0.0.1_554)";
    int64_t ms = 0;
    for (int second = 0; second < 3 * kSustainedFloodSeconds; ++second)
        for (int i = 0; i <= kSaneEventsPerSecond; ++i, ms += 1000 / (kSaneEventsPerSecond + 1))
            QueueDeviceEvent(id, WM_DEV_EVENT_301, on, ms);
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(frame);
        return views->Has(told);
    }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(std::count(views->calls.begin(), views->calls.end(), told), 1);
    EXPECT_TRUE(views->Has("info Snapshot failed Gate(127.0.0.1_554) (events merged into this entry: " +
                           std::to_string((kSaneEventsPerSecond + 1) * 3 * kSustainedFloodSeconds) + ")"));
}

// A device that floods is paced and loses reports of its own when its share is full, which it is
// told once; another device's report, at a sane rate, reaches the frame at once, even right after
// a delivery.
TEST_F(ChannelEventsTest, AQuietDevicesReportComesAtOnceBesideAFloodThatIsToldItsDrops) {
    constexpr uint32_t loud = 0x71002, quiet = 0x72002, loudMore = 0x80000;
    LinkedChannel* loudChannel = AddCamera<LinkedChannel>("Loud", 554, 0, loud);
    AddCamera<LinkedChannel>("Quiet", 555, 0, quiet);
    // As many further channels of the loud device as its share holds, each reporting without a state.
    for (uint32_t i = 1; i <= DeviceEventCoalescer::kSharePerDevice; ++i) {
        DeviceRecord row;
        row.ChNo = int(i) + 1;
        row.UniqueID = loudMore + i;
        auto* channel = new LinkedChannel(row);
        channel->SetParent(loudChannel->GetParent());
        app->m_pDeviceCache->AddDevice(channel);
    }
    const int64_t ms = media::IoDeadline::nowMs();
    QueueDeviceEvent(loud, WM_DEV_EVENT_301, std::string(), ms);
    for (uint32_t i = 1; i <= DeviceEventCoalescer::kSharePerDevice; ++i)
        QueueDeviceEvent(loudMore + i, WM_DEV_EVENT_301, std::string(), ms);
    QCoreApplication::sendPostedEvents(frame);
    const std::string dropped =
        "info Device sends more events than there is room for; some were dropped: Loud(127.0.0.1_554) "
        "(events dropped: 1)";
    EXPECT_TRUE(views->Has(dropped));

    views->calls.clear();
    QueueDeviceEvent(quiet, WM_DEV_EVENT_301, State(true), ms);
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(views->calls, std::vector<std::string>{"info Snapshot failed Quiet(127.0.0.1_555)"});

    // The loud device's entries still come, at its pace; its drops are not told again.
    QueueDeviceEvent(loud, WM_DEV_EVENT_301, std::string(), ms);
    WaitFor([] { return false; }, 1200);
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_FALSE(views->Has(dropped));
}

TEST_F(ChannelEventsTest, OtherDevicesKeepNoPendingUnits) {
    auto probe = std::make_unique<AlarmProbe>();
    AlarmProbe* alarms = probe.get();
    frame->Parts().Add(std::move(probe));
    // Its own identifier: the worker remembers earlier tests' alarms for 10 s.
    constexpr uint32_t id = 0x50002;
    AddCamera<LinkedChannel>("Gate", 554, 0, id);
    const std::string on = State(true);
    Post(WM_DEV_MOTION_DETECT, id, 0, &on);
    Post(WM_DEV_VIDEO_LOST, id, 0, &on);
    Post(WM_DEV_LINK_FAILED, id);
    EXPECT_EQ(frame->Parts().Find<AlarmHandler>()->Units().Count(), 0u);
    ASSERT_TRUE(WaitFor([&] { return alarms->alarms.size() == 2; }));
    EXPECT_EQ(alarms->alarms[1].AlarmType, ALARM_VIDEO_LOST);
    EXPECT_EQ(alarms->alarms[1].RepeatState, ALARM_SINGLE);
}

// A device reports an alarm at 0.9 s and holds it; the frame re-raises its pending units on its
// one-second timer (at 1.2 s, 2.2 s ...) until the end report. Which linkages come through, by
// the second they were raised in: only the motion alarm of a QMAGRAccess device is followed to
// its end, once every whole 10 s (never 9.x s after the last one); every other alarm is acted on
// once, whatever its device keeps reporting as active. An end report 10 s or more after the
// last linkage is a linkage of its own.
TEST_F(ChannelEventsTest, AHeldAlarmIsActedOnAsItsKindAsks) {
    auto probe = std::make_unique<AlarmProbe>();
    AlarmProbe* alarms = probe.get();
    frame->Parts().Add(std::move(probe));
    AlarmHandler* handler = frame->Parts().Find<AlarmHandler>();
    int64_t nowMs = 0;
    constexpr int64_t kWallBaseMs = int64_t(1700000000) * 1000;
    ActionServer().SetClock([&nowMs] { return nowMs; });
    SetClockSource([&nowMs] { return kWallBaseMs + nowMs; });

    struct Case {
        const char* what;
        int model;
        unsigned msg;
        int64_t endMs;
        std::vector<int64_t> actedOnSeconds;
    } cases[] = {
        {"motion, QMAGRAccess", MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, 24500, {0, 11, 21}},
        {"motion, QMAGRAccess, late end", MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, 31500, {0, 11, 21, 31}},
        {"motion, other device", 0, WM_DEV_MOTION_DETECT, 24500, {0}},
        {"device alarm event", MODEL_PRIVATE_IPC, WM_DEV_EVENT_201, 24500, {0}},
        {"alarm input", MODEL_PRIVATE_IPC, WM_DEV_ALARM_INPUT, 24500, {0}},
        {"video loss", MODEL_PRIVATE_IPC, WM_DEV_VIDEO_LOST, 24500, {0}},
    };
    uint32_t id = 0x60002;  // each case a channel of its own: the worker remembers the others
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        id += 0x10;
        AddCamera<LinkedChannel>(QString::fromLatin1(c.what), 554, c.model, id);
        const uint32_t sentinel = id + 8;
        AddCamera<LinkedChannel>(QStringLiteral("sentinel"), 555, 0, sentinel);
        alarms->alarms.clear();
        const std::string on{char(1), char(0), char(1), char(0)}, off{char(1), char(0), char(0), char(0)};
        nowMs = 900;
        Post(c.msg, id, 0, &on);
        for (nowMs = 1200; nowMs < c.endMs; nowMs += 1000) handler->OnTimerWork(AlarmHandler::kAlarmUnitTimer);
        nowMs = c.endMs;
        Post(c.msg, id, 0, &off);
        // A sentinel of another channel, queued last, tells when the worker has seen them all.
        Post(WM_DEV_VIDEO_LOST, sentinel, 0, &on);
        ASSERT_TRUE(WaitFor([&] { return !alarms->alarms.empty() && alarms->alarms.back().DevUniqueID == sentinel; }));
        std::vector<int64_t> actedOn;
        for (const _tagALARM_UINT& a : alarms->alarms)
            if (a.DevUniqueID == id) actedOn.push_back(a.time - kWallBaseMs / 1000);
        EXPECT_EQ(actedOn, c.actedOnSeconds);
        EXPECT_FALSE(handler->Units().IsPending(int(id)));
    }
    ActionServer().SetClock(nullptr);
    SetClockSource({});
}

TEST_F(ChannelEventsTest, CapturedPictureOpensAWindowOnlyForAnExistingFile) {
    ProgramChannelViews programViews([] { return nullptr; });
    const auto windowsTitled = [](const QString& title) {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) count += w->isVisible() && w->windowTitle() == title;
        return count;
    };
    programViews.PopupPicture(dir.file("missing.jpg"));
    EXPECT_EQ(windowsTitled(dir.file("missing.jpg")), 0);

    const QString path = dir.file("shot.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path));
    programViews.PopupPicture(path);
    programViews.PopupPicture(path);
    EXPECT_EQ(windowsTitled(path), 2);  // a new window each time
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == path) w->close();
}
