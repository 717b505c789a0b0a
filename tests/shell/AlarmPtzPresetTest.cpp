// A plan's PTZ preset reaches a recorder as a CGI request that carries the preset number.
#include "common/SimDeviceProcess.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "shell/alarms/AlarmPtzPreset.h"

#include <QtCore/QJsonObject>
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
    EXPECT_TRUE(sim.requests("dvr", true).isEmpty());
    ipcChannel->StopLiveView();
    SetGlobalDeviceCache(nullptr);
}
