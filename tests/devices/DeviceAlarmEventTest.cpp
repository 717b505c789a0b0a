// A channel's alarms from a real simulated device reach the program's device callback with
// the channel's identifier, and a Lorvane-model camera keeps one server connection from its
// first connection to StopLiveView.
#include "common/WaitFor.h"
#include "common/SimDeviceProcess.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "sdk/lorvane/Lorvane.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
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

TEST(DeviceAlarmEvents, LorvaneConnectionLivesFromFirstConnectionToStopLiveView) {
    CIPCamera camera(DeviceRow(80, MODEL_LORVANE));
    LorvanePeek channel(ChannelRow(1, 0x99));
    channel.SetParent(&camera);

    int error = 0;
    ASSERT_EQ(channel.StartLiveView(nullptr, &error), 1);
    const intptr_t server = channel.LorvaneHandle();
    ASSERT_GT(server, 0);
    LorvaneServerInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(LORVANE_GetServerInfo(server, &info), 1);
    EXPECT_STREQ(info.address, "127.0.0.1");
    EXPECT_EQ(info.port, 4000);

    channel.StopLiveView();
    EXPECT_EQ(channel.LorvaneHandle(), -1);
    EXPECT_EQ(LORVANE_GetServerInfo(server, &info), 0);
    EXPECT_EQ(channel.StopLiveView(), 0);  // nothing left to close
}
