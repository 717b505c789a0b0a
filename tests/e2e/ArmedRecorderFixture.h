#pragma once
// The started program beside a simulated recorder ("yard", one channel) that raises alarms on
// request, and the armed recorder as the program's registry holds it.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/TDeviceCache.h"
#include "e2e/StartupFixture.h"

class ArmedRecorderFixture : public StartupFixture {
protected:
    static constexpr uint32_t kDeviceId = 0x50001, kChannelId = 0x50002;

    void SetUp() override {
        StartupFixture::SetUp();
        PrepareProgramFolder();
        ASSERT_TRUE(rtsp.isReady());
        ASSERT_TRUE(sim.start({"name=yard,kind=nvr,channels=1,user=admin,password=secret"}))
            << sim.errorString().toStdString();
        app = std::make_unique<CVantrelApp>(Seams());
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
    }
    void TearDown() override {
        CloseProgram(app, frame);
        StartupFixture::TearDown();
    }
    // Runs before the program starts: a test changes the shipped files here.
    virtual void PrepareProgramFolder() {}

    // An armed recorder of the maker's private model (its alarms come over the event channel)
    // with channel 1, whose motion plan is plan 1. Each test takes identifiers of its own: the
    // alarm-linkage worker remembers recent alarms by channel for the whole run.
    CChannel* AddArmedRecorder(uint32_t deviceId = kDeviceId, uint32_t channelId = kChannelId) {
        DeviceRecord d;
        d.UniqueID = deviceId;
        d.Name = QStringLiteral("Yard");
        d.DevIP = QStringLiteral("127.0.0.1");
        d.DevPort = rtsp.port();
        d.HttpPort = sim.httpPort("yard");
        d.LoginName = QStringLiteral("admin");
        d.LoginPsw = QStringLiteral("secret");
        d.DevModel = MODEL_PRIVATE_IPC;
        d.IsDefence = 1;
        DeviceRecord c;
        c.UniqueID = channelId;
        c.ChNo = 1;
        c.ProtocolType = 1;
        c.TriggerID[0] = 1;
        auto* device = new CDVS(d);
        auto* channel = new CChannel(c);
        channel->SetParent(device);
        device->AddChannel(channel, 0);
        app->m_pDeviceCache->AddDevice(device);
        app->m_pDeviceCache->AddDevice(channel);
        return channel;
    }
    void Raise(const char* kind, int on) {
        sim.get("yard", QStringLiteral("/sim/alarm?ch=1&kind=%1&on=%2").arg(kind).arg(on));
    }

    SimRtspProcess rtsp{1, "admin", "secret"};
    SimDeviceProcess sim;
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
};
