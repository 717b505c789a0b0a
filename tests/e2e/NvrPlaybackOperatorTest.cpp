// An operator plays back NVR recordings from the remote playback window of the shipped program:
// the recorder is in the installation with its playback port; the operator picks a channel and
// the server type, searches, double-clicks a row, moves the time line and downloads the file from
// the row's menu, against the simulated Linux NVR. The program's own record server is such an NVR
// too: what it recorded from the simulated DVR is found as a PC NVR's files, played and downloaded.
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "config/CChannelInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/PlaybackWindowSteps.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/ferrimo/CKVFileServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QTcpServer>
#include <algorithm>

using namespace playback_steps;

namespace {

// The Linux NVR "Depot NVR" (area "Depot") with channels "Dock 1" and "Dock 2", its recordings
// on playbackPort.
FirstStartDevice LinuxNvr(int playbackPort) {
    FirstStartDevice nvr{QStringLiteral("Depot"),
                         {{"ServerName", "Depot NVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", 554}, {"nType", 1},
                          {"ChannelNum", 2}, {"LoginName", "admin"}, {"LoginPsw", "admin"}, {"BackPort", playbackPort}},
                         {}};
    for (int no : {1, 2})
        nvr.channels.push_back({{"ChNo", no}, {"ChName", QStringLiteral("Dock %1").arg(no)}, {"ChnLinkType", 1},
                                {"ProtocolType", 1}, {"StreamType", 1}});
    return nvr;
}

// The simulated DVR on its RTSP port, its recordings served by this same program's record server
// at recordPort.
FirstStartDevice RecordedDvr(int rtspPort, int recordPort) {
    return {QStringLiteral("Lobby"),
            {{"ServerName", "Door DVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtspPort}, {"HttpPort", 80}, {"nType", 1},
             {"ChannelNum", 1}, {"LoginName", "admin"}, {"LoginPsw", "admin"}, {"BackPort", recordPort}},
            {{{"ChNo", 1}, {"ChName", "Front door"}, {"ChnLinkType", 1}, {"ProtocolType", 1}, {"StreamType", 0}}}};
}

// The record server on recordPort; schedule 2 records all week, schedule 3 never.
void InsertRecordServerAndSchedules(int recordPort) {
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from FILESERVER")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into FILESERVER (ID, EnableServer, ListenPort) values (1, 1, ?)"),
                           {QString::number(recordPort)}));
    const QString all(96, QChar('3')), none(96, QChar('0'));
    for (const auto& [id, quarters] : {std::pair{2, all}, std::pair{3, none}})
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Sunday = ?1, Monday = ?1, Tuesday = ?1, Wednesday = ?1,"
                                              " Thursday = ?1, Friday = ?1, Saturday = ?1 where ID = ?2"),
                               {quarters, id}));
}

// A port the system hands out now, free again for the program to listen on.
int EphemeralPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

class NvrPlaybackOperatorTest : public ShownProgramFixture {
protected:
    // The shipped settings, which show the playback row in the operations section.
    void StartShownWithPlayback(AppSeams seams) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
        StartShown(std::move(seams));
        ASSERT_TRUE(view);
        ASSERT_EQ(view->RightPanel().OperationsSection().PlaybackSwitch(), 2);
    }
};

}  // namespace

TEST_F(NvrPlaybackOperatorTest, SearchPlaySeekAndDownloadFromALinuxNvr) {
    TempDir pictures;
    const QString raw = pictures.file("pictures.h264");
    ASSERT_TRUE(fixtures::WriteRawH264(raw, 25));
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr1,kind=nvr,channels=2,recport=0,nvr=linux,recsource=" + raw}))
        << sim.errorString().toStdString();
    const int playbackPort = sim.recordPort("nvr1");
    ASSERT_GT(playbackPort, 0);
    AppSeams seams = Seams();
    EnterAtFirstRegistration(seams, LinuxNvr(playbackPort));
    StartShownWithPlayback(seams);
    ASSERT_TRUE(view);

    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Dock 2"), 3, {}, QStringLiteral("Linux_NVR"));
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(6), QStringLiteral("2_0_0_10.h264"));
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(1), QStringLiteral("2"));
        Save(hands.window, QStringLiteral("nvr_operator_list"));
        hands.play(0, QStringLiteral("2_0_0_10.h264"));
        if (::testing::Test::HasFatalFailure()) return;

        // The time line at three quarters asks the NVR for that position.
        hands.moveTimeLine(0.75);
        const auto seeks = [&] { return QJsonDocument::fromJson(sim.get("nvr1", "/sim/nvr"))["seeks"].toArray(); };
        ASSERT_TRUE(WaitFor([&] { return !seeks().isEmpty(); }));
        EXPECT_GT(seeks()[0].toInt(), 30);
        EXPECT_LT(seeks()[0].toInt(), 59);
        EXPECT_TRUE(WaitFor([&] { return HasWhite(hands.player->grab().toImage()); }, 10000));
        Save(hands.window, QStringLiteral("nvr_operator_playing"));

        QString file;
        hands.download(0, dir.path(), file);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(file.endsWith(QStringLiteral("/Depot NVR/CH2/") + QDate::currentDate().toString("yyyy-M-d") +
                                  QStringLiteral("/2_0_0_10.avi")))
            << file.toStdString();
        EXPECT_EQ(ReadMediaFile(file).videoPackets, 1500);
    });
}

TEST_F(NvrPlaybackOperatorTest, OwnRecordingsServedByTheRecordServerPlayAndDownloadAsAPcNvr) {
    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    const int recordPort = EphemeralPort();
    ASSERT_GT(recordPort, 0);
    AppSeams seams = Seams();
    EnterAtFirstRegistration(seams, RecordedDvr(sim.port(), recordPort),
                             [recordPort](const EnteredDeviceIds&) { InsertRecordServerAndSchedules(recordPort); });
    StartShownWithPlayback(seams);
    ASSERT_TRUE(view);
    // The program started its record server from its settings.
    ASSERT_TRUE(frame->FileServer().IsRunning());
    EXPECT_EQ(frame->FileServer().Port(), recordPort);

    // The channel plays in window 0; its schedule, switched on and off twice on the channel's page
    // of the device manager, makes two recordings.
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    CIDevice* channel = nullptr;
    for (CIDevice* object : objects)
        if (object->IsChannel()) channel = object;
    ASSERT_TRUE(channel);
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    ASSERT_FALSE(HasFatalFailure());
    CVideoPViewDlg* window0 = Grid().GetWnd(0);
    ASSERT_EQ(window0->CurrentChannel(), channel);
    const auto framesArrive = [&](int count) {
        int frames = 0;
        auto connection = QObject::connect(window0->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= count; }, 30000);
        QObject::disconnect(connection);
        return arrived;
    };
    ASSERT_TRUE(framesArrive(5));
    const auto chooseSchedule = [&](int entry) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), QStringLiteral("Front door"));
            ASSERT_TRUE(manager.ChannelPage()->isVisible());
            const CChannelInfoDlg::Fields& page = manager.ChannelPage()->Controls();
            ASSERT_GT(page.recSchedule->count(), entry);
            ASSERT_TRUE(Operator::ChooseComboEntry(page.recSchedule, page.recSchedule->itemText(entry)));
            ASSERT_TRUE(Operator::Click(page.modify));
        });
    };
    for (int recording = 0; recording < 2; ++recording) {
        chooseSchedule(2);  // all week
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }));
        // Long enough to pass the search's floor of 526,337 bytes at this stream's rate.
        ASSERT_TRUE(framesArrive(275));
        chooseSchedule(3);  // never
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }));
        WaitFor([] { return false; }, 1100);  // the next file's name is a second later
    }
    const QStringList recorded = FilesUnder(dir.file("C"), QStringLiteral("*.avi"));
    ASSERT_EQ(recorded.size(), 2) << recorded.join(' ').toStdString();

    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Front door"), 2, {}, QStringLiteral("PC_NVR"));
        if (::testing::Test::HasFatalFailure()) return;
        hands.play(0, hands.rows->topLevelItem(0)->text(6));
        if (::testing::Test::HasFatalFailure()) return;
        Save(hands.window, QStringLiteral("own_recordings_playing"));

        // The time line at three quarters of the recording plays on from there, as the play
        // bar's time ("mm:ss/mm:ss") tells.
        ASSERT_TRUE(WaitFor([&] { return hands.timeText().size() == 11 && SecondsOf(hands.timeText().mid(6)) > 8; }))
            << hands.timeText().toStdString();
        const int total = SecondsOf(hands.timeText().mid(6));
        hands.moveTimeLine(0.75);
        EXPECT_TRUE(WaitFor([&] { return SecondsOf(hands.timeText()) >= total * 3 / 4 - 2; }, 5000))
            << hands.timeText().toStdString();

        QString file;
        hands.download(1, dir.file("DownLoad"), file);
        if (::testing::Test::HasFatalFailure()) return;
        // Every picture of the recording it came from: "CH01_hh_mm_ss_<hash>" names "..._CH01_hh_mm_ss.avi".
        const QString source = QFileInfo(file).fileName().left(13) + QStringLiteral(".avi");
        const auto from = std::find_if(recorded.cbegin(), recorded.cend(), [&](const QString& r) { return r.endsWith(source); });
        ASSERT_NE(from, recorded.cend()) << file.toStdString();
        const int pictures = ReadMediaFile(*from).videoPackets;
        EXPECT_GT(pictures, 250);
        EXPECT_EQ(ReadMediaFile(file).videoPackets, pictures);
    });
}
