#pragma once
// The PTZ section beside a preview grid, with a simulated recorder on each steering road: "dvr"
// (a recorder, by CGI) and "qm" (the maker's NVR, by the login library's record). A channel of
// either plays in the grid's selected window; its link state is the test's to set, everything
// it sends goes to the simulated device for real.
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "devices/PtzRequestQueue.h"
#include "devices/QmLoginHandles.h"
#include "devices/TDeviceCache.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/TPtzControlDlg.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <memory>

#include <QtTest/QTest>

constexpr unsigned kPtzRightBit = 0x200;

inline void Press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5)); }
inline void Release(QWidget* button) { QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5)); }

class SteeredChannel : public CChannel {
public:
    using CChannel::CChannel;
    int GetLinkState() override { return IsConnected() ? linkState : 0; }
    int linkState = 1;
};

class PtzPanelTest : public ::testing::Test {
protected:
    struct Road {
        const char* device;
        int kind;
    };
    static constexpr Road kCgiRoad{"dvr", DEV_DVS};
    static constexpr Road kRecordRoad{"qm", DEV_QMNVR};

    void SetUp() override {
        SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR "/"));  // the shipped data and drawn skin
        g_UiTextTable.Load();
        ResetLiveViewHooks();
        GetLiveViewHooks().userRight = [this] { return rights; };
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes.append(message);
            return IDOK;
        });
        ASSERT_TRUE(sim.start({"name=dvr,kind=nvr,channels=4,user=admin,password=1234",
                               "name=qm,kind=nvr,channels=4,user=admin,password=1234"}))
            << sim.errorString().toStdString();
        SetGlobalDeviceCache(&cache);
        grid = std::make_unique<CVideoMngDlg>();
        grid->resize(640, 480);
        grid->ChangeLayout(4, 0);
        SetGlobalVideoMng(grid.get());
        panel = std::make_unique<TPtzControlDlg>();
        panel->OnInitDialog();
        panel->resize(TRightViewDlgWidth, panel->ExpandedHeight());
        panel->show();
    }
    void TearDown() override {
        if (grid) grid->StopAll();
        PtzRequestQueue::Instance().WaitIdle(10000);
        panel.reset();
        SetGlobalVideoMng(nullptr);
        grid.reset();
        SetGlobalDeviceCache(nullptr);
        LogoutAllQmLogins();
        MyMessageBox::SetAnswerFunction({});
        ResetLiveViewHooks();
        SetProgramDirOverride(QString());
    }

    // Channel 3 of the road's device, playing in the selected window.
    SteeredChannel* PlayChannelOf(const Road& road) {
        DeviceRecord device;
        device.nType = road.kind;
        device.ID = nextId;
        device.UniqueID = 500 + nextId;
        device.Name = QString::fromLatin1(road.device);
        device.DevIP = QStringLiteral("127.0.0.1");
        device.DevPort = 1;  // no stream server: the stream only has to exist
        device.HttpPort = sim.httpPort(QString::fromLatin1(road.device));
        device.LoginName = QStringLiteral("admin");
        device.LoginPsw = QStringLiteral("1234");
        auto* parent = road.kind == DEV_DVS ? new CDVS(device) : new CIDevice(device);
        DeviceRecord row;
        row.ID = nextId;
        row.ParentID = device.ID;
        row.ChNo = 3;
        row.ChnLinkType = 1;
        row.UniqueID = 600 + nextId;
        ++nextId;
        auto* channel = new SteeredChannel(row);
        channel->SetParent(parent);
        cache.AddDevice(parent);
        cache.AddDevice(channel);
        grid->PlayInSelectedWindow(channel);
        sim.get(QString::fromLatin1(road.device), "/sim/ptz?clear=1");
        return channel;
    }

    // What reached the device's head, oldest first, once every request was sent.
    QJsonArray Commands(const Road& road) {
        EXPECT_TRUE(PtzRequestQueue::Instance().WaitIdle(20000));
        return QJsonDocument::fromJson(sim.get(QString::fromLatin1(road.device), "/sim/ptz"))
            .object()
            .value("commands")
            .toArray();
    }
    int Moving(const Road& road) {
        EXPECT_TRUE(PtzRequestQueue::Instance().WaitIdle(20000));
        return QJsonDocument::fromJson(sim.get(QString::fromLatin1(road.device), "/sim/ptz"))
            .object()
            .value("moving")
            .toInt(-1);
    }

    static constexpr int TRightViewDlgWidth = 220;
    unsigned rights = kLiveViewRight | kPtzRightBit;
    QStringList boxes;
    SimDeviceProcess sim;
    TDeviceCache cache;
    std::unique_ptr<CVideoMngDlg> grid;
    std::unique_ptr<TPtzControlDlg> panel;
    int nextId = 1;
};
