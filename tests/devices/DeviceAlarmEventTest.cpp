// A channel's alarms from a real simulated device reach the program's device callback with
// the channel's identifier on every road that starts its stream with the callback, an armed
// device is heard with nothing open over the one connection its streams share, and a
// Lorvane-model camera keeps one server connection from its channel's first stream to its last.
#include "common/WaitFor.h"
#include "common/SimDeviceProcess.h"
#include "devices/ArmedEventWatch.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "devices/TDeviceCache.h"
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/lorvane/Lorvane.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/media/ThreadReaper.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

struct Alarm {
    int code;
    uint32_t userValue;
    uint8_t on;
};

std::mutex s_lock;
std::vector<Alarm> s_alarms;

void CollectAlarm(intptr_t, int message, intptr_t value, uint32_t userValue) {
    if (message < media::MSG_MOTION_DETECT || message == media::MSG_PICTURE_CAPTURED) return;
    // The value is valid during the call only: the bytes are copied here.
    const uint8_t on = value ? reinterpret_cast<const QmAlarmState*>(value)->on : 0xff;
    std::lock_guard<std::mutex> guard(s_lock);
    s_alarms.push_back({message, userValue, on});
}

std::vector<Alarm> Alarms() {
    std::lock_guard<std::mutex> guard(s_lock);
    return s_alarms;
}

std::vector<Alarm> AlarmsOf(uint32_t userValue) {
    std::vector<Alarm> mine;
    for (const Alarm& alarm : Alarms())
        if (alarm.userValue == userValue) mine.push_back(alarm);
    return mine;
}

// A device on loopback without media (port 1): only its events and connections matter here.
DeviceRecord DeviceRow(int httpPort, int model) {
    DeviceRecord row;
    row.DevIP = QStringLiteral("127.0.0.1");
    row.DevPort = 1;
    row.HttpPort = httpPort;
    row.LoginName = QStringLiteral("admin");
    row.LoginPsw = QStringLiteral("pw");
    row.DevModel = model;
    return row;
}

DeviceRecord ChannelRow(int number, uint32_t uniqueId) {
    DeviceRecord row;
    row.ChNo = number;
    row.ProtocolType = 1;
    row.UniqueID = uniqueId;
    return row;
}

class LorvanePeek : public CChannel {
public:
    using CChannel::CChannel;
    intptr_t LorvaneHandle() const { return m_LorvaneHandle; }
};

}  // namespace

TEST(DeviceAlarmEvents, PrivateModelChannelReportsAlarmsWithItsIdentifier) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=4,user=admin,password=pw"})) << qPrintable(sim.errorString());
    CIDevice::SetMsgCallback(&CollectAlarm);
    auto eventClients = [&] { return QJsonDocument::fromJson(sim.get("nvr", "/sim/events")).object().value("clients").toInt(); };

    CDVS nvr(DeviceRow(sim.httpPort("nvr"), MODEL_PRIVATE_IPC));
    CChannel channel(ChannelRow(2, 0x77));
    channel.SetParent(&nvr);

    int error = 0;
    ASSERT_EQ(channel.StartLiveView(nullptr, &error), 1);
    ASSERT_TRUE(WaitFor([&] { return eventClients() == 1; }));
    ASSERT_EQ(sim.get("nvr", "/sim/alarm?ch=2&kind=motion&on=1"), "OK\n");
    ASSERT_TRUE(WaitFor([&] { return !Alarms().empty(); }));
    ASSERT_EQ(sim.get("nvr", "/sim/alarm?ch=2&kind=motion&on=0"), "OK\n");
    ASSERT_TRUE(WaitFor([&] { return Alarms().size() == 2; }));
    const std::vector<Alarm> alarms = Alarms();
    EXPECT_EQ(alarms[0].code, media::MSG_MOTION_DETECT);
    EXPECT_EQ(alarms[0].userValue, 0x77u);
    EXPECT_EQ(alarms[0].on, 1);
    EXPECT_EQ(alarms[1].on, 0);

    channel.StopLiveView();
    LogoutAllQmLogins();
    EXPECT_TRUE(WaitFor([&] { return eventClients() == 0; }));
    CIDevice::SetMsgCallback(nullptr);
}

// The camera's server connection, which carries its motion alarms, lives from the channel's first
// stream to its last, whoever holds them: a window that shared the recording's stream closes
// and the connection stays, one window more opens no second one, and it closes with the recording.
TEST(DeviceAlarmEvents, LorvaneConnectionLivesFromTheChannelsFirstStreamToItsLast) {
    CIPCamera camera(DeviceRow(80, MODEL_LORVANE));
    LorvanePeek channel(ChannelRow(1, 0x99));
    channel.SetParent(&camera);
    channel.SetStreamType(CIDevice::RecordStreamType());  // the window shares the recording's stream

    int error = 0;
    ASSERT_EQ(channel.StartLiveView(nullptr, &error), 1);
    const intptr_t server = channel.LorvaneHandle();
    ASSERT_GT(server, 0);
    LorvaneServerInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(LORVANE_GetServerInfo(server, &info), 1);
    EXPECT_STREQ(info.address, "127.0.0.1");
    EXPECT_EQ(info.port, 4000);

    QTemporaryDir dir;
    ASSERT_EQ(channel.StartRecord(dir.filePath("plan.avi"), 60), 1);
    channel.StopLiveView();
    EXPECT_EQ(channel.LorvaneHandle(), server);
    EXPECT_EQ(LORVANE_GetServerInfo(server, &info), 1);
    ASSERT_EQ(channel.StartLiveView(nullptr, &error), 1);
    EXPECT_EQ(channel.LorvaneHandle(), server);
    channel.StopLiveView();

    EXPECT_EQ(channel.StopRecord(), 1);
    EXPECT_EQ(channel.LorvaneHandle(), -1);
    EXPECT_EQ(LORVANE_GetServerInfo(server, &info), 0);
    EXPECT_EQ(channel.StopLiveView(), 0);  // nothing left to close
}

namespace {

int EventClients(SimDeviceProcess& sim, const char* device) {
    return QJsonDocument::fromJson(sim.get(device, "/sim/events")).object().value("clients").toInt();
}
int EventsAccepted(SimDeviceProcess& sim, const char* device) {
    return QJsonDocument::fromJson(sim.get(device, "/sim/events")).object().value("accepted").toInt();
}

std::unique_ptr<CIDevice> MakeDevice(int kind, const DeviceRecord& row) {
    DeviceRecord typed = row;
    typed.nType = kind;
    if (kind == DEV_DVS) return std::make_unique<CDVS>(typed);
    if (kind == DEV_IPC) return std::make_unique<CIPCamera>(typed);
    auto device = std::make_unique<CIDevice>(typed);  // the maker's NVR has no class of its own
    return device;
}

}  // namespace

// The roads that start a stream with the message callback straight to the device hear the
// channel's alarms; the two on which the recorder hands out a camera's address do not.
TEST(DeviceAlarmEvents, EveryRoadStartedWithTheCallbackHearsItsChannelsAlarms) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=dev,kind=nvr,channels=4,user=admin,password=pw"})) << qPrintable(sim.errorString());
    CIDevice::SetMsgCallback(&CollectAlarm);
    struct RoadCase {
        const char* what;
        int kind, model, linkType, chNo;
        bool hears;
    };
    const RoadCase cases[] = {
        {"recorder channel through the recorder", DEV_DVS, MODEL_DEFAULT, 1, 3, true},
        {"recorder of the private model", DEV_DVS, MODEL_PRIVATE_IPC, 1, 2, true},
        {"the maker's NVR", DEV_QMNVR, MODEL_QMNVR_ADDED, 1, 4, true},
        {"IP camera", DEV_IPC, MODEL_DEFAULT, 0, 1, true},
        {"IP camera of the Lorvane model", DEV_IPC, MODEL_LORVANE, 0, 1, true},
        {"recorder's camera by its own address", DEV_DVS, MODEL_DEFAULT, 0, 2, false},
        {"recorder's address, camera's port", DEV_DVS, MODEL_DEFAULT, 2, 2, false},
    };
    uint32_t id = 0x300;
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = MakeDevice(c.kind, DeviceRow(sim.httpPort("dev"), c.model));
        DeviceRecord row = ChannelRow(c.chNo, ++id);
        row.ChnLinkType = c.linkType;
        CChannel channel(row);
        channel.SetParent(device.get());
        channel.StartLiveView(nullptr, nullptr);
        if (!c.hears) {
            EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 0);
            channel.StopLiveView();
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dev") == 1; }));
        ASSERT_EQ(sim.get("dev", QStringLiteral("/sim/alarm?ch=%1&kind=alarmin&on=1").arg(c.chNo)), "OK\n");
        ASSERT_EQ(sim.get("dev", QStringLiteral("/sim/alarm?ch=%1&kind=alarmin&on=0").arg(c.chNo)), "OK\n");
        ASSERT_TRUE(WaitFor([&] { return AlarmsOf(id).size() == 2; }));
        EXPECT_EQ(AlarmsOf(id)[0].code, media::MSG_ALARM_INPUT);
        EXPECT_EQ(AlarmsOf(id)[0].on, 1);
        EXPECT_EQ(AlarmsOf(id)[1].on, 0);
        channel.StopLiveView();
        LogoutAllQmLogins();
        ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dev") == 0; }));
    }
    CIDevice::SetMsgCallback(nullptr);
}

// An armed recorder is heard with no stream open, over one connection that its streams share
// (each alarm once per channel); disarmed or deleted, its connection closes.
TEST(DeviceAlarmEvents, ArmedDeviceIsHeardWithNothingOpenOverTheConnectionItsStreamsShare) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=dvr,kind=nvr,channels=2,user=admin,password=pw"})) << qPrintable(sim.errorString());
    CIDevice::SetMsgCallback(&CollectAlarm);
    TDeviceCache registry;
    DeviceRecord dvrRow = DeviceRow(sim.httpPort("dvr"), MODEL_DEFAULT);
    dvrRow.UniqueID = 0x400;
    auto* dvr = new CDVS(dvrRow);
    DeviceRecord first = ChannelRow(1, 0x401);
    first.ChnLinkType = 1;
    DeviceRecord second = ChannelRow(2, 0x402);
    second.ChnLinkType = 0;  // its camera's address comes from the recorder: not heard
    auto* channel1 = new CChannel(first);
    auto* channel2 = new CChannel(second);
    channel1->SetParent(dvr);
    channel2->SetParent(dvr);
    ASSERT_EQ(registry.AddDevice(dvr), 1);
    ASSERT_EQ(registry.AddDevice(channel1), 1);
    ASSERT_EQ(registry.AddDevice(channel2), 1);
    ArmedEventWatch watch;

    watch.Sync(registry);
    EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 0);  // not armed yet
    dvr->SetDefence(1);
    watch.Sync(registry);
    EXPECT_EQ(watch.WatchedDevices(), 1);
    ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dvr") == 1; }));
    ASSERT_EQ(sim.get("dvr", "/sim/alarm?ch=1&kind=motion&on=1"), "OK\n");
    ASSERT_TRUE(WaitFor([&] { return AlarmsOf(0x401).size() == 1; }));

    // A stream of the channel joins the same connection, and the alarm still comes once.
    ASSERT_EQ(channel1->StartLiveView(nullptr, nullptr), 1);
    ThreadReaper::Instance().WaitAll();  // the stream joins the connection beside, in its own lane
    EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 1);
    ASSERT_EQ(sim.get("dvr", "/sim/alarm?ch=1&kind=motion&on=0"), "OK\n");
    ASSERT_EQ(sim.get("dvr", "/sim/alarm?ch=1&kind=videolost&on=1"), "OK\n");
    ASSERT_TRUE(WaitFor([&] { return !AlarmsOf(0x401).empty() && AlarmsOf(0x401).back().code == media::MSG_VIDEO_LOST; }));
    EXPECT_EQ(AlarmsOf(0x401).size(), 3u);
    EXPECT_EQ(EventsAccepted(sim, "dvr"), 1);
    ASSERT_EQ(sim.get("dvr", "/sim/alarm?ch=2&kind=motion&on=1"), "OK\n");

    // Disarmed, the stream still holds the connection; with the stream gone it closes.
    dvr->SetDefence(0);
    watch.Sync(registry);
    EXPECT_EQ(watch.WatchedDevices(), 0);
    EXPECT_EQ(DeviceEventHub::Instance().ConnectionCount(), 1);
    channel1->StopLiveView();  // the stream lets go of the connection beside, in its own lane
    EXPECT_TRUE(WaitFor([] { return DeviceEventHub::Instance().ConnectionCount() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dvr") == 0; }));

    // Armed again, then deleted.
    dvr->SetDefence(1);
    watch.Sync(registry);
    ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dvr") == 1; }));
    registry.RemoveDevice(channel1);
    registry.RemoveDevice(channel2);
    registry.RemoveDevice(dvr);
    watch.Sync(registry);
    EXPECT_EQ(watch.WatchedDevices(), 0);
    ASSERT_TRUE(WaitFor([&] { return EventClients(sim, "dvr") == 0; }));
    EXPECT_TRUE(AlarmsOf(0x402).empty());
    CIDevice::SetMsgCallback(nullptr);
}

// What the watch listens to, device by device.
TEST(DeviceAlarmEvents, ArmedWatchPlanTakesTheChannelsWhoseRoadsReportAlarms) {
    struct PlanCase {
        const char* what;
        int kind, model, httpPort, vtdu;
        bool deviceArmed, channelArmed;
        int linkType, chNo;
        int expectedChannel;  // 0: not watched
    };
    const PlanCase cases[] = {
        {"armed recorder, channel through it", DEV_DVS, MODEL_DEFAULT, 8080, 0, true, false, 1, 3, 3},
        {"armed recorder, camera by its own address", DEV_DVS, MODEL_DEFAULT, 8080, 0, true, false, 0, 3, 0},
        {"armed recorder, link type 2", DEV_DVS, MODEL_DEFAULT, 8080, 0, true, false, 2, 3, 0},
        {"recorder not armed, channel armed", DEV_DVS, MODEL_DEFAULT, 8080, 0, false, true, 1, 2, 2},
        {"nothing armed", DEV_DVS, MODEL_DEFAULT, 8080, 0, false, false, 1, 2, 0},
        {"armed camera", DEV_IPC, MODEL_DEFAULT, 80, 0, true, false, 0, 1, 1},
        {"armed camera of the private model", DEV_IPC, MODEL_PRIVATE_IPC, 80, 0, true, false, 0, 1, 1},
        {"armed maker's NVR", DEV_QMNVR, MODEL_QMNVR_ADDED, 8080, 0, true, false, 0, 4, 4},
        {"behind a transfer server", DEV_DVS, MODEL_DEFAULT, 8080, 5, true, false, 1, 1, 0},
        {"no HTTP port", DEV_DVS, MODEL_DEFAULT, 0, 0, true, false, 1, 1, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord row = DeviceRow(c.httpPort, c.model);
        row.IsDefence = c.deviceArmed ? 1 : 0;
        row.VtduID = c.vtdu;
        auto device = MakeDevice(c.kind, row);
        DeviceRecord channelRow = ChannelRow(c.chNo, 0x55);
        channelRow.ChnLinkType = c.linkType;
        channelRow.IsDefence = c.channelArmed ? 1 : 0;
        CChannel channel(channelRow);
        channel.SetParent(device.get());
        const ArmedWatchPlan plan = PlanArmedWatch(*device, {&channel});
        if (c.expectedChannel == 0) {
            EXPECT_TRUE(plan.listeners.empty());
            EXPECT_TRUE(plan.Signature().empty());
            continue;
        }
        ASSERT_EQ(plan.listeners.size(), 1u);
        EXPECT_EQ(plan.listeners[0].channel, c.expectedChannel);
        EXPECT_EQ(plan.listeners[0].userValue, 0x55u);
        EXPECT_EQ(plan.source.address, "127.0.0.1");
        EXPECT_EQ(plan.source.port, c.httpPort);
        EXPECT_EQ(plan.source.user, "admin");
    }
}
