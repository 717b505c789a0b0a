#pragma once
// The started program, shown, beside a simulated recorder ("yard", one channel) that raises alarms
// on request, and the armed recorder as the program holds one added through its dialogs.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "devices/CChannel.h"
#include "devices/CDevArea.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRowReader.h"
#include "devices/DeviceRowSet.h"
#include "e2e/StartupFixture.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "devices/TDeviceCache.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QApplication>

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
        ASSERT_TRUE(frame);
        // On the screen as an operator has it.
        frame->showNormal();
        frame->resize(1280, 800);
        QApplication::processEvents();
    }
    void TearDown() override {
        CloseProgram(app, frame);
        StartupFixture::TearDown();
    }
    // Runs before the program starts: a test changes the shipped files here.
    virtual void PrepareProgramFolder() {}

    // An armed recorder of the maker's private model (its alarms come over the event channel)
    // with channel 1 "Yard 1", whose motion plan is plan 1, in the area "Outside", added as the
    // device manager adds them: the rows stored, then the objects made from them in the registry
    // and the device panel's tree. Each test takes identifiers of its own: the alarm-linkage
    // worker remembers recent alarms by channel for the whole run.
    CChannel* AddArmedRecorder(uint32_t deviceId = kDeviceId, uint32_t channelId = kChannelId) {
        TVelTree& tree = frame->View()->RightPanel().DevicePanel().Tree();
        CIDevice* area = AddArea(tree, QStringLiteral("Outside"));
        const qint64 devId =
            ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, HttpPort, nType,"
                                         " ChannelNum, DevModel, IsDefence, LoginName, LoginPsw) values (?,?,?,?,?,?,1,?,1,?,?)"),
                          {area->GetID(), QStringLiteral("Yard"), QStringLiteral("127.0.0.1"), rtsp.port(), sim.httpPort("yard"),
                           int(DEV_DVS), int(MODEL_PRIVATE_IPC), QStringLiteral("admin"), QStringLiteral("secret")});
        const qint64 chId = ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                                         " StreamType, TriggerID_md) values (?,1,?,1,1,1,1)"),
                                          {devId, QStringLiteral("Yard 1")});
        EXPECT_GT(devId, 0);
        EXPECT_GT(chId, 0);
        DeviceRowSet deviceRow;
        DeviceRowSet channelRow;
        if (!deviceRow.Open(QStringLiteral("SELECT * FROM [DevMng] where DevID = ?"), {devId}) || deviceRow.IsEOF() ||
            !channelRow.Open(QStringLiteral("SELECT * FROM [ChannelMng] where ChannelID = ?"), {chId}) || channelRow.IsEOF()) {
            ADD_FAILURE() << "the recorder's rows cannot be read back";
            return nullptr;
        }
        DeviceRecord d;
        FillDeviceRecord(deviceRow, d);
        FormatDeviceTreeKey(d);
        d.UniqueID = deviceId;
        DeviceRecord c;
        FillChannelRecord(channelRow, c);
        FormatChannelTreeKey(c, int(devId));
        c.UniqueID = channelId;
        CIDevice* device = tree.InsertDev(area->GetTreeItem(), d.nType, d);
        EXPECT_TRUE(device);
        auto* channel = static_cast<CChannel*>(tree.InsertAvChannel(device, c));
        EXPECT_TRUE(channel);
        return channel;
    }
    // A top-level area, stored and shown in the tree as the area dialog leaves one.
    CIDevice* AddArea(TVelTree& tree, const QString& name) {
        DeviceRecord record;
        record.nType = DEV_AREA;
        record.ID = int(ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"), {name}));
        record.Name = name;
        FormatAreaTreeKey(record);
        record.UniqueID = uint32_t(NextSequenceId());
        auto* area = new CDevArea(record);
        tree.AppendItem(nullptr, name, 0, area);
        app->m_pDeviceCache->AddArea(area);
        return area;
    }
    void Raise(const char* kind, int on) {
        sim.get("yard", QStringLiteral("/sim/alarm?ch=1&kind=%1&on=%2").arg(kind).arg(on));
    }

    SimRtspProcess rtsp{1, "admin", "secret"};
    SimDeviceProcess sim;
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
};
