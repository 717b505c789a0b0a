// A plan's PTZ preset reaches a recorder as a CGI request that carries the preset number.
#include "common/SimDeviceProcess.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/PtzRequestQueue.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "shell/alarms/AlarmPtzPreset.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>

TEST(AlarmPtzPreset, PresetQueryCarriesThePresetNumberAndThePanelSpeed) {
    EXPECT_EQ(PtzPresetCgiQuery(0, 20, 7), "/vb.htm?setptzchannel=0&setptzspeed=2&setptzpreset=7&setptzopera=33");
    EXPECT_EQ(PtzPresetCgiQuery(15, 9, 128), "/vb.htm?setptzchannel=15&setptzspeed=0&setptzpreset=128&setptzopera=33");
    EXPECT_EQ(PtzPanelSpeed(), 20);  // the panel's start selection
    SetPtzSpeedIndexSource([] { return 5; });
    EXPECT_EQ(PtzPanelSpeed(), 60);
    SetPtzSpeedIndexSource(nullptr);
}

TEST(AlarmPtzPreset, SentToAConnectedRecorderChannelOnly) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=dvr,kind=nvr,channels=4,user=admin,password=1234"})) << sim.errorString().toStdString();
    DeviceRecord d;
    d.UniqueID = 700;
    d.DevIP = QStringLiteral("127.0.0.1");
    d.DevPort = 1;  // no stream server: the stream only has to exist
    d.HttpPort = sim.httpPort("dvr");
    d.LoginName = QStringLiteral("admin");
    d.LoginPsw = QStringLiteral("1234");
    DeviceRecord c;
    c.UniqueID = 701;
    c.ChNo = 3;
    c.ChnLinkType = 1;
    TDeviceCache cache;
    auto* device = new CDVS(d);
    auto* channel = new CChannel(c);
    channel->SetParent(device);
    cache.AddDevice(device);
    cache.AddDevice(channel);
    SetGlobalDeviceCache(&cache);

    EXPECT_EQ(CallPtzPreset(701, 7), 0);  // not connected: nothing sent
    EXPECT_EQ(CallPtzPreset(999, 7), 0);  // not in the registry
    EXPECT_TRUE(sim.requests("dvr", true).isEmpty());

    ASSERT_EQ(channel->StartLiveView(nullptr, nullptr), 1);
    EXPECT_EQ(CallPtzPreset(701, 7), 1);
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(15000));
    const QJsonArray asked = sim.requests("dvr", true);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject().value("request").toString(),
              "GET /vb.htm?setptzchannel=2&setptzspeed=2&setptzpreset=7&setptzopera=33 HTTP/1.1");
    EXPECT_EQ(sim.state("dvr").value("ptzpreset").toInt(), 7);
    channel->StopLiveView();

    // A connected IP camera's channel: no PTZ road, so the preset fails and nothing is sent.
    DeviceRecord camera = d;
    camera.UniqueID = 800;
    auto* ipc = new CIPCamera(camera);
    DeviceRecord cameraChannel = c;
    cameraChannel.UniqueID = 801;
    cameraChannel.ChNo = 1;
    auto* ipcChannel = new CChannel(cameraChannel);
    ipcChannel->SetParent(ipc);
    cache.AddDevice(ipc);
    cache.AddDevice(ipcChannel);
    ASSERT_EQ(ipcChannel->StartLiveView(nullptr, nullptr), 1);
    EXPECT_EQ(CallPtzPreset(801, 7), 0);
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(15000));
    EXPECT_TRUE(sim.requests("dvr", true).isEmpty());
    ipcChannel->StopLiveView();
    SetGlobalDeviceCache(nullptr);
}

namespace {
// A recorder at a loopback HTTP port with one connected channel, in a registry of its own.
struct PresetRig {
    explicit PresetRig(int httpPort, uint32_t key) {
        DeviceRecord d;
        d.UniqueID = key;
        d.DevIP = QStringLiteral("127.0.0.1");
        d.DevPort = 1;
        d.HttpPort = httpPort;
        d.LoginName = QStringLiteral("admin");
        d.LoginPsw = QStringLiteral("1234");
        DeviceRecord c;
        c.UniqueID = key + 1;
        c.ChNo = 1;
        c.ChnLinkType = 1;
        c.Name = QStringLiteral("Dock");
        device = new CDVS(d);
        channel = new CChannel(c);
        channel->SetParent(device);
        cache.AddDevice(device);
        cache.AddDevice(channel);
        SetGlobalDeviceCache(&cache);
        started = channel->StartLiveView(nullptr, nullptr) == 1;
    }
    ~PresetRig() {
        channel->StopLiveView();
        SetGlobalDeviceCache(nullptr);
    }
    TDeviceCache cache;
    CDVS* device = nullptr;
    CChannel* channel = nullptr;
    bool started = false;
};
}  // namespace

// The alarm handling runs on the UI thread: a device that takes the connection and never
// answers must not hold it (the request would wait out its whole time-out there).
TEST(AlarmPtzPreset, ADeviceThatNeverAnswersHoldsUpNothing) {
    QTcpServer silent;  // connections wait in its backlog, unanswered
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    PresetRig rig(silent.serverPort(), 900);
    ASSERT_TRUE(rig.started);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(CallPtzPreset(901, 4), 1);
    EXPECT_LT(timer.elapsed(), 2000);
    silent.close();  // resets the waiting connection, so the lane's request ends
    EXPECT_TRUE(PtzRequestQueue::Instance().WaitIdle(15000));
}

// A preset the device refuses is written to the device log as a failure.
TEST(AlarmPtzPreset, AFailedPresetIsLoggedAsAFailure) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int refusing = probe.serverPort();
    probe.close();  // nothing listens there now
    PresetRig rig(refusing, 910);
    ASSERT_TRUE(rig.started);
    const size_t queued = LogServer().QueuedCount();
    EXPECT_EQ(CallPtzPreset(911, 5), 1);
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(15000));
    EXPECT_EQ(LogServer().QueuedCount(), queued + 1);
}
