// The device and channel pages in the running program against the simulated DVR, with its
// channel playing: a rename restarts nothing, a wrong password makes the window lose its link and
// the right one brings frames back in the same window, and the stream type from sub to main
// restarts the channel at the main stream's size. Each page edits the object its window plays.
// The device put behind a transfer server plays through its relay and back direct; a new
// recording schedule starts or stops the channel's recording by the program's clock.
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TzScope.h"
#include "common/WaitFor.h"
#include "config/CChannelInfoDlg.h"
#include "config/TServerInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/Messages.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

using namespace Operator;

class PropertyPagesOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        Close();
        SetClockSource({});
        ShownProgramFixture::TearDown();
    }

    // moreRows adds what a case needs to the installation before the program reads it.
    void Start(int rtspPort, std::function<void()> moreRows = {}) {
        AppSeams seams = Seams();
        EnterAtFirstRegistration(seams,
                                 {QStringLiteral("Lobby"),
                                  {{"ServerName", "Door DVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtspPort}, {"HttpPort", 80},
                                   {"nType", 1}, {"ChannelNum", 1}, {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                                  {{{"ChNo", 1}, {"ChName", "Front door"}, {"ChnLinkType", 1}, {"ProtocolType", 1},
                                    {"StreamType", 1}}}},
                                 [moreRows](const EnteredDeviceIds&) {
                                     if (moreRows) moreRows();
                                 });
        StartShown(seams);
    }

    // The registry's DVR and its channel, played in window 0 from the device panel.
    void PlayTheChannel() {
        std::vector<CIDevice*> objects;
        g_pDeviceCache->GetAllDevices(0, objects);
        for (CIDevice* object : objects) (object->IsChannel() ? channel : dvr) = object;
        ASSERT_TRUE(dvr && channel);
        WatchInWindow(view, "Front door", 0);
        window0 = Grid().GetWnd(0);
        ASSERT_EQ(window0->CurrentChannel(), channel);
        ASSERT_GT(FramesFrom(5), 0);
        ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));
    }

    // Frames that reach the window from now on.
    int FramesFrom(int count) {
        int frames = 0;
        auto connection = QObject::connect(window0->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= count; }, 15000);
        QObject::disconnect(connection);
        return arrived ? frames : 0;
    }
    // The device manager opened, the item clicked, and the steps taken on the page it shows.
    void OnDevicePage(const std::function<void(const TServerInfoDlg::Fields&)>& steps) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), dvr->GetName());
            ASSERT_TRUE(manager.DevicePage()->isVisible());
            steps(manager.DevicePage()->Controls());
            Click(manager.DevicePage()->Controls().save);
        });
    }
    void OnChannelPage(const std::function<void(const CChannelInfoDlg::Fields&)>& steps) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), channel->GetName());
            ASSERT_TRUE(manager.ChannelPage()->isVisible());
            steps(manager.ChannelPage()->Controls());
            Click(manager.ChannelPage()->Controls().modify);
        });
    }
    int PictureWidth() {
        StreamPictureInfo info;
        return channel->GetBitStreamInfoEx(&info) ? info.width : 0;
    }

    CIDevice* dvr = nullptr;
    CIDevice* channel = nullptr;
    CVideoPViewDlg* window0 = nullptr;
};

}  // namespace

TEST_F(PropertyPagesOperatorTest, RenamePasswordAndStreamTypeOnAPlayingDvr) {
    SimRtspProcess sim(1, "admin", "admin", "1280x720", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view);
    PlayTheChannel();
    ASSERT_FALSE(HasFatalFailure());

    // A rename: the tree item and the window's caption follow; the stream never stops.
    OnDevicePage([](const TServerInfoDlg::Fields& device) { ASSERT_TRUE(TypeInto(device.name, "Gate DVR")); });
    EXPECT_EQ(dvr->GetName(), "Gate DVR");
    EXPECT_EQ(dvr->GetTreeItem()->text(0), "Gate DVR");
    EXPECT_EQ(window0->TitleText(), "Gate DVR-Front door");
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_EQ(channel->GetLinkState(), 1);
    EXPECT_GT(FramesFrom(5), 0);

    // A wrong password: the same window reconnects and fails; the right one brings frames back.
    OnDevicePage([](const TServerInfoDlg::Fields& device) { ASSERT_TRUE(TypeInto(device.password, "wrong")); });
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_TRUE(WaitFor([&] { return channel->GetLinkState() != 1; }, 15000));
    EXPECT_EQ(FramesFrom(1), 0);
    OnDevicePage([](const TServerInfoDlg::Fields& device) { ASSERT_TRUE(TypeInto(device.password, "admin")); });
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_GT(FramesFrom(5), 0);

    // The channel page: sub stream to main restarts the channel in its window at 1280 x 720.
    EXPECT_EQ(PictureWidth(), 352);
    OnChannelPage([](const CChannelInfoDlg::Fields& page) {
        ASSERT_TRUE(ChooseComboEntry(page.streamType, page.streamType->itemText(0)));
    });
    EXPECT_EQ(channel->GetStreamType(), 0);
    EXPECT_EQ(window0->CurrentChannel(), channel);
    ASSERT_GT(FramesFrom(5), 0);
    EXPECT_TRUE(WaitFor([&] { return PictureWidth() == 1280; }));
}

TEST_F(PropertyPagesOperatorTest, TransferServerCarriesTheChannelAndDirectBringsItBack) {
    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    SimDeviceProcess transfer;
    ASSERT_TRUE(transfer.start({"name=vtdu,kind=transfer,stream=0"})) << transfer.errorString().toStdString();
    const int relayPort = transfer.transferStreamPort("vtdu"), webPort = transfer.httpPort("vtdu");
    ASSERT_GT(relayPort, 0);
    // The transfer server's row comes from its own installation tool; the program reads it at start.
    Start(sim.port(), [relayPort, webPort] {
        ExecuteInsert(QStringLiteral("insert into StreamSvrMng (SvrName, SvrIP, svrPort, svrWebPort) values (?,?,?,?)"),
                      {QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), relayPort, webPort});
    });
    ASSERT_TRUE(view);
    PlayTheChannel();
    ASSERT_FALSE(HasFatalFailure());
    const auto relayed = [&] {
        return QJsonDocument::fromJson(transfer.get("vtdu", "/sim/transfer")).object().value("relayed").toArray();
    };
    ASSERT_TRUE(relayed().isEmpty());

    // Behind the relay: the same window plays again, its stream through the relay.
    QString direct;
    OnDevicePage([&](const TServerInfoDlg::Fields& device) {
        ASSERT_EQ(device.transferServer->count(), 2);  // "direct" and the relay
        EXPECT_EQ(device.transferServer->currentIndex(), 0);
        direct = device.transferServer->itemText(0);
        ASSERT_TRUE(ChooseComboEntry(device.transferServer, "Relay"));
    });
    EXPECT_NE(dvr->GetVtduID(), 0);
    const QString device = QStringLiteral("127.0.0.1:%1/").arg(sim.port());
    ASSERT_TRUE(WaitFor([&] { return !relayed().isEmpty(); }, 15000));
    EXPECT_TRUE(relayed().first().toString().startsWith(device)) << relayed().first().toString().toStdString();
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_GT(FramesFrom(5), 0);

    // Direct again: frames come back without the relay being asked once more.
    OnDevicePage([&](const TServerInfoDlg::Fields& device) { ASSERT_TRUE(ChooseComboEntry(device.transferServer, direct)); });
    EXPECT_EQ(dvr->GetVtduID(), 0);
    const int relayedBefore = int(relayed().size());
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_GT(FramesFrom(5), 0);
    EXPECT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));
    EXPECT_EQ(relayed().size(), relayedBefore);
}

TEST_F(PropertyPagesOperatorTest, NewRecordingScheduleStartsOrStopsRecordingByTheClock) {
    TzScope zone("UTC");
    // Monday 10:00 of this week on the program's clock, running on from there.
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    SYSTEMTIME at;
    at.wYear = monday.year(), at.wMonth = monday.month(), at.wDay = monday.day(), at.wHour = 10;
    const int64_t mondayMorning = LocalTimeToSeconds(at) * 1000;
    QElapsedTimer running;
    running.start();
    SetClockSource([mondayMorning, running] { return mondayMorning + running.elapsed(); });

    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    // Schedule 2 records all Monday, schedule 3 all Tuesday.
    Start(sim.port(), [] {
        const QString all(96, QChar('3')), none(96, QChar('0'));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Monday = ?, Tuesday = ? where ID = 2"), {all, none}));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Monday = ?, Tuesday = ? where ID = 3"), {none, all}));
    });
    ASSERT_TRUE(view);
    PlayTheChannel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(channel->IsRecording(), 0);

    // A schedule active now: recording starts at once, in the playing window's stream.
    QString inactiveOnMonday;
    OnChannelPage([&](const CChannelInfoDlg::Fields& page) {
        ASSERT_GT(page.recSchedule->count(), 3);
        inactiveOnMonday = page.recSchedule->itemText(3);
        ASSERT_TRUE(ChooseComboEntry(page.recSchedule, page.recSchedule->itemText(2)));
    });
    EXPECT_EQ(channel->GetRecScheduleID(), 2);
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }));
    EXPECT_EQ(window0->CurrentChannel(), channel);
    ASSERT_GT(FramesFrom(50), 0);

    // A schedule not active on Monday: the recording ends and the file reads back.
    OnChannelPage([&](const CChannelInfoDlg::Fields& page) { ASSERT_TRUE(ChooseComboEntry(page.recSchedule, inactiveOnMonday)); });
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }));
    EXPECT_EQ(channel->GetLinkState(), 1);
    QStringList records;
    for (QDirIterator it(dir.path(), {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        records << it.next();
    ASSERT_EQ(records.size(), 1) << records.join(',').toStdString();
    EXPECT_GT(ReadMediaFile(records.first()).videoPackets, 10);
    // The schedule scan agrees with the page: nothing starts again on Monday.
    WaitFor([] { return false; }, 3000);
    EXPECT_EQ(channel->IsRecording(), 0);
}
