// Device events end to end: alarms raised on a simulated device's control endpoint reach the
// QMAGRAccess message callback and the Lorvane server callback, across dropped connections
// and garbage on the wire.
#include "AlarmCollector.h"
#include "common/WaitFor.h"
#include "common/SimDeviceProcess.h"
#include "sdk/lorvane/Lorvane.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/media/ThreadReaper.h"
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>

namespace {

constexpr std::uint32_t kChannel3User = 0x1234;
constexpr std::uint32_t kChannel1User = 0x5678;

class DeviceEventsLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"name=nvr1,kind=nvr,channels=4,user=admin,password=s3cret"})) << qPrintable(sim.errorString());
        QM_NET_Startup();
    }
    void TearDown() override { QM_NET_Cleanup(); }

    media::DeviceLoginInfo LoginRecord(int channel, std::uint32_t userValue, const char* password = "s3cret") {
        media::DeviceLoginInfo info{};
        media::SetLoginField(info.address, "127.0.0.1");
        info.port = 1;  // no media here: the streams only carry the alarms
        info.channelCode = (channel - 1) * 10;
        media::SetLoginField(info.user, "admin");
        media::SetLoginField(info.password, password);
        info.flagB = 1;
        info.portB = sim.httpPort("nvr1");
        info.userValue = userValue;
        info.callback = &AlarmCollector::OnDeviceMessage;
        return info;
    }

    QJsonObject Events(const QString& query = {}) {
        return QJsonDocument::fromJson(sim.get("nvr1", "/sim/events" + query)).object();
    }
    bool Raise(int channel, const char* kind, bool on) {
        return sim.get("nvr1", QStringLiteral("/sim/alarm?ch=%1&kind=%2&on=%3").arg(channel).arg(kind).arg(on ? 1 : 0)) ==
               "OK\n";
    }
    bool WaitAccepted(int count) {
        return WaitFor([&] { return Events().value("accepted").toInt() >= count && Events().value("clients").toInt() >= 1; });
    }
    // Logs in and starts streams on channels 3 and 1; returns once the device holds the event connection.
    void StartTwoChannels() {
        const media::DeviceLoginInfo ch3 = LoginRecord(3, kChannel3User), ch1 = LoginRecord(1, kChannel1User);
        login = QM_NET_Login(&ch3);
        ASSERT_NE(login, 0);
        stream3 = QM_NET_ClientStart(login, &ch3, 0);
        stream1 = QM_NET_ClientStart(login, &ch1, 0);
        ASSERT_TRUE(stream3 && stream1);
        ThreadReaper::Instance().WaitAll();  // each stream joins the connection beside, in its own lane
        ASSERT_TRUE(WaitAccepted(1));
    }

    SimDeviceProcess sim;
    AlarmCollector alarms;
    long login = 0, stream3 = 0, stream1 = 0;
};

// A message callback that keeps the event connection's thread until the test lets it go.
class HeldCallback {
public:
    static void OnMessage(long, long, std::intptr_t, std::uint32_t) {
        std::unique_lock<std::mutex> guard(s_lock);
        s_entered = true;
        s_changed.notify_all();
        s_changed.wait(guard, [] { return s_released; });
    }
    static bool Entered() {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_entered;
    }
    static void Release() {
        std::lock_guard<std::mutex> guard(s_lock);
        s_released = true;
        s_changed.notify_all();
    }

private:
    static inline std::mutex s_lock;
    static inline std::condition_variable s_changed;
    static inline bool s_entered = false, s_released = false;
};

TEST_F(DeviceEventsLiveTest, EachAlarmKindReachesTheStreamsOfItsChannel) {
    StartTwoChannels();
    struct KindCase {
        const char* kind;
        int code;
        std::uint8_t kindByte;
    };
    const KindCase kinds[] = {{"motion", media::MSG_MOTION_DETECT, 0}, {"event201", media::MSG_EVENT_201, 1},
                              {"videolost", media::MSG_VIDEO_LOST, 2}, {"alarmin", media::MSG_ALARM_INPUT, 3},
                              {"event301", media::MSG_EVENT_301, 4}};
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::size_t before = alarms.size();
        const qint64 raisedAt = alarms.nowMs();
        ASSERT_TRUE(Raise(3, k.kind, true));
        ASSERT_TRUE(WaitFor([&] { return alarms.size() > before; }));
        const CollectedAlarm got = alarms.all().back();
        EXPECT_EQ(got.code, k.code);
        EXPECT_EQ(got.userValue, kChannel3User);
        EXPECT_EQ(got.handle, stream3);
        EXPECT_EQ(got.state[0], 3);
        EXPECT_EQ(got.state[1], k.kindByte);
        EXPECT_EQ(got.state[2], 1) << "third byte: the alarm is on";
        std::printf("[ latency ] %s raised -> callback: %lld ms (control request included)\n", k.kind,
                    static_cast<long long>(got.atMs - raisedAt));
    }

    const std::size_t before = alarms.size();
    ASSERT_TRUE(Raise(3, "motion", false));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() > before; }));
    EXPECT_EQ(alarms.all().back().code, media::MSG_MOTION_DETECT);
    EXPECT_EQ(alarms.all().back().state[2], 0) << "third byte: the alarm ended";

    // Channel 1's stream hears its own channel only.
    ASSERT_TRUE(Raise(1, "alarmin", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.all().back().userValue == kChannel1User; }));
    for (const CollectedAlarm& alarm : alarms.all())
        EXPECT_EQ(alarm.userValue == kChannel1User, alarm.handle == stream1);
}

TEST_F(DeviceEventsLiveTest, ADroppedEventConnectionComesBackWithTheActiveAlarms) {
    StartTwoChannels();
    ASSERT_TRUE(Raise(3, "videolost", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() == 1; }));

    Events("?drop=1");
    ASSERT_TRUE(WaitAccepted(2));
    // The device greets a new connection with what is on, so the lost video is reported again.
    ASSERT_TRUE(WaitFor([&] { return alarms.size() == 2; }));
    EXPECT_EQ(alarms.all().back().code, media::MSG_VIDEO_LOST);
    ASSERT_TRUE(Raise(3, "motion", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() == 3; }));
    EXPECT_EQ(alarms.all().back().code, media::MSG_MOTION_DETECT);
}

TEST_F(DeviceEventsLiveTest, GarbageOnTheWireIsDroppedAndTheConnectionStays) {
    StartTwoChannels();
    const QByteArray garbage = "alarm ch=3 kind=fire on=1\n"
                               "alarm ch=3 kind=motion on=7\n"
                               "alarm ch=300 kind=motion on=1\n" +
                               QByteArray(5000, 'Z') + "\n" + QByteArrayLiteral("\x01\x02\xff\xfe binary\n") +
                               "alarm ch=3 kind=motion\n"
                               "hello\n"
                               "alarm ch=3 kind=motion on=1 ch=1\n"
                               "newthing a=b\n";
    Events("?raw=" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(garbage))));
    ASSERT_TRUE(Raise(3, "alarmin", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() >= 1; }));
    ASSERT_EQ(alarms.size(), 1u) << "only the well-formed alarm arrives";
    EXPECT_EQ(alarms.all().front().code, media::MSG_ALARM_INPUT);
    EXPECT_EQ(Events().value("accepted").toInt(), 1) << "garbage does not cost the connection";
}

TEST_F(DeviceEventsLiveTest, TheEventConnectionClosesOnceTheLastLoginHolderAndStreamLeave) {
    StartTwoChannels();
    const media::DeviceLoginInfo again = LoginRecord(2, 1);
    ASSERT_EQ(QM_NET_Login(&again), login);  // a second holder of the same login
    EXPECT_EQ(QM_NET_ClientStop(stream3), 1);
    EXPECT_EQ(QM_NET_ClientStop(stream3), 0);
    EXPECT_EQ(QM_NET_ClientStop(987654), 0);
    QM_NET_Logout(login);
    EXPECT_EQ(Events().value("clients").toInt(), 1);
    QM_NET_Logout(login);
    EXPECT_EQ(QM_NET_Logout(login), 0);
    // The stream still running on channel 1 keeps hearing its alarms until it stops.
    EXPECT_EQ(Events().value("clients").toInt(), 1);
    EXPECT_EQ(QM_NET_ClientStop(stream1), 1);
    ASSERT_TRUE(WaitFor([&] { return Events().value("clients").toInt() == 0; }));
}

// A stream's start (its thread, its place among the channel's listeners) is done beside the caller;
// a stop asked at once, before that ran, comes after it: nothing of the stream is left listening,
// and the device's event connection closes with the last holder.
TEST_F(DeviceEventsLiveTest, StreamsStoppedAsTheyStartLeaveNothingListening) {
    StartTwoChannels();
    const media::DeviceLoginInfo ch2 = LoginRecord(2, 1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(QM_NET_ClientStop(QM_NET_ClientStart(login, &ch2, 0)), 1);
    ThreadReaper::Instance().WaitAll();
    ASSERT_TRUE(Raise(2, "motion", true));
    ASSERT_TRUE(Raise(3, "motion", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() >= 1; }));
    EXPECT_EQ(alarms.all().front().handle, stream3) << "channel 2's stopped streams heard nothing";

    EXPECT_EQ(QM_NET_ClientStop(stream3), 1);
    EXPECT_EQ(QM_NET_ClientStop(stream1), 1);
    QM_NET_Logout(login);
    ThreadReaper::Instance().WaitAll();
    EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return Events().value("clients").toInt() == 0; }));
}

// The libraries' clean-up at exit comes while streams' starts may still wait in their lanes: a
// start's join to its device's event connection that runs after the connections were closed
// would open one again that nothing ever closes.
TEST_F(DeviceEventsLiveTest, CleanUpRightAfterStreamsStartLeavesNoConnection) {
    const media::DeviceLoginInfo ch2 = LoginRecord(2, 1);
    login = QM_NET_Login(&ch2);
    ASSERT_NE(login, 0);
    for (int i = 0; i < 20; ++i) ASSERT_NE(QM_NET_ClientStart(login, &ch2, 0), 0);
    QM_NET_Cleanup();
    ThreadReaper::Instance().WaitAll();
    EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return Events().value("clients").toInt() == 0; }));
}

// Disarming closes the connection on the program's UI thread: that never waits for the
// connection's thread, which may be stuck in a host-name lookup or, here, in a callback.
TEST_F(DeviceEventsLiveTest, ClosingAConnectionDoesNotWaitForItsThread) {
    DeviceEventHub& hub = DeviceEventHub::Instance();
    const long subscription = hub.Subscribe(EventSource{"127.0.0.1", sim.httpPort("nvr1"), "admin", "s3cret"},
                                            EventListener{1, 7, 9, &HeldCallback::OnMessage});
    ASSERT_NE(subscription, 0);
    ASSERT_TRUE(WaitAccepted(1));
    ASSERT_TRUE(Raise(1, "motion", true));
    ASSERT_TRUE(WaitFor([] { return HeldCallback::Entered(); }));

    auto closing = std::async(std::launch::async, [&] { hub.Unsubscribe(subscription); });
    const bool returnedWhileHeld = closing.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_EQ(hub.ConnectionCount(), 0);
    HeldCallback::Release();
    closing.wait();
    EXPECT_TRUE(returnedWhileHeld) << "closing waited for the callback to return";
    ASSERT_TRUE(WaitFor([&] { return Events().value("clients").toInt() == 0; }));
}

TEST_F(DeviceEventsLiveTest, LorvaneReportsMotionAsServerInformation) {
    std::intptr_t server = 0;
    ASSERT_EQ(LORVANE_OpenServer("", "127.0.0.1", sim.httpPort("nvr1"), "admin", "s3cret", &server, 0, 0), 1);
    ASSERT_GT(server, 0);
    EXPECT_EQ(LORVANE_RegServerMsgCallback(server, &AlarmCollector::OnServerMessage, 77), 1);
    ASSERT_TRUE(WaitAccepted(1));

    ASSERT_TRUE(Raise(2, "alarmin", true));  // not a server message
    ASSERT_TRUE(Raise(2, "motion", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() >= 1; }));
    const CollectedAlarm got = alarms.all().front();
    EXPECT_EQ(got.code, LORVANE_INFO_MOTION);
    EXPECT_EQ(got.code, 0x101F5);
    EXPECT_EQ(got.userValue, 77u);
    EXPECT_EQ(got.handle, server);
    EXPECT_EQ(got.value1, 2);

    LorvaneServerInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(LORVANE_GetServerInfo(server, &info), 1);
    EXPECT_STREQ(info.name, "nvr1");
    EXPECT_EQ(info.channelCount, 4);
    EXPECT_EQ(info.lastInfoType, 0x101F5);
    EXPECT_EQ(info.linked, 1);
    LorvaneServerInfo tooSmall{};
    tooSmall.size = 100;
    EXPECT_EQ(LORVANE_GetServerInfo(server, &tooSmall), 0);

    EXPECT_EQ(LORVANE_CloseServer(server), 1);
    EXPECT_EQ(LORVANE_CloseServer(server), 0);
    EXPECT_EQ(LORVANE_CloseServer(424242), 0);
    EXPECT_EQ(LORVANE_GetServerInfo(server, &info), 0);
    EXPECT_EQ(LORVANE_RegServerMsgCallback(server, &AlarmCollector::OnServerMessage, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return Events().value("clients").toInt() == 0; }));
}

TEST_F(DeviceEventsLiveTest, WrongCredentialsGetNoEventsAndBadArgumentsOpenNothing) {
    std::intptr_t server = 0;
    EXPECT_EQ(LORVANE_OpenServer("", "", 4000, "admin", "x", &server, 0, 0), 0);
    EXPECT_EQ(server, -1);
    EXPECT_EQ(LORVANE_OpenServer("", "127.0.0.1", 0, "admin", "x", &server, 0, 0), 0);

    // The device refuses the wrong password; the right one on a second server is accepted.
    ASSERT_EQ(LORVANE_OpenServer("", "127.0.0.1", sim.httpPort("nvr1"), "admin", "wrong", &server, 0, 0), 1);
    std::intptr_t good = 0;
    ASSERT_EQ(LORVANE_OpenServer("", "127.0.0.1", sim.httpPort("nvr1"), "admin", "s3cret", &good, 0, 0), 1);
    LORVANE_RegServerMsgCallback(server, &AlarmCollector::OnServerMessage, 1);
    LORVANE_RegServerMsgCallback(good, &AlarmCollector::OnServerMessage, 2);
    ASSERT_TRUE(WaitAccepted(1));
    ASSERT_TRUE(Raise(1, "motion", true));
    ASSERT_TRUE(WaitFor([&] { return alarms.size() >= 1; }));
    EXPECT_EQ(alarms.all().front().userValue, 2u);
    EXPECT_EQ(Events().value("accepted").toInt(), 1);
    LORVANE_CloseServer(server);
    LORVANE_CloseServer(good);
}

}  // namespace
