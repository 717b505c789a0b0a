// An operator plays back NVR recordings from the remote playback window of the shipped program:
// the recorder is in the installation with its playback port; the operator picks a channel and
// the server type, searches, double-clicks a row, moves the time line and downloads the file from
// the row's menu, against the simulated Linux NVR. The program's own record server is such an NVR
// too: what it recorded from the simulated DVR is found as a PC NVR's files, played and downloaded.
#include "common/MediaFileFacts.h"
#include "common/OperatorActions.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "config/CChannelInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "shell/frame/TMenuToolDlg.h"
#include "shell/frame/TRightViewDlg.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

namespace {

void InsertLinuxNvr(int playbackPort) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                      {QStringLiteral("Depot")});
    const qint64 nvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType, ChannelNum,"
                                                    " LoginName, LoginPsw, BackPort) values (?,?,?,?,1,2,?,?,?)"),
                                     {area, QStringLiteral("Depot NVR"), QStringLiteral("127.0.0.1"), 554,
                                      QStringLiteral("admin"), QStringLiteral("admin"), playbackPort});
    for (int no : {1, 2})
        ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType, StreamType)"
                                     " values (?,?,?,1,1,1)"),
                      {nvr, no, QStringLiteral("Dock %1").arg(no)});
    ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                 " (?, 'x', '1', '32767')"),
                  {QStringLiteral("first")});
}

// The simulated DVR on its RTSP port, its recordings served by this same program's record server
// at recordPort; schedule 2 records all week, schedule 3 never.
void InsertRecordedDvr(int rtspPort, int recordPort) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                      {QStringLiteral("Lobby")});
    const qint64 dvr = ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, HttpPort, nType,"
                                                    " ChannelNum, LoginName, LoginPsw, BackPort) values (?,?,?,?,80,1,1,?,?,?)"),
                                     {area, QStringLiteral("Door DVR"), QStringLiteral("127.0.0.1"), rtspPort,
                                      QStringLiteral("admin"), QStringLiteral("admin"), recordPort});
    ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType, StreamType)"
                                 " values (?,1,?,1,1,0)"),
                  {dvr, QStringLiteral("Front door")});
    ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                 " (?, 'x', '1', '32767')"),
                  {QStringLiteral("first")});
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

bool HasWhite(const QImage& picture) {
    for (int x = 0; x < picture.width(); x += 2)
        if (qGray(picture.pixel(x, picture.height() / 3)) > 200) return true;
    return false;
}

QStringList FilesUnder(const QString& folder, const QString& pattern) {
    QStringList files;
    for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
    return files;
}

void Save(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(folder + name + QStringLiteral(".png")));
}

// The operator's hands on the playback window.
struct PlaybackWindow {
    QWidget* window;
    QTreeWidget* rows = nullptr;
    QWidget* player = nullptr;

    // Picks the channel and the server type, searches, and waits for `expected` rows.
    void search(const QString& channelName, const QString& serverType, int expected) {
        QWidget* panel = window->findChild<QWidget*>(QStringLiteral("TRemoteRecordQueryDlg"));
        ASSERT_TRUE(panel);
        auto* tree = panel->findChild<QTreeWidget*>();
        QTreeWidgetItem* channel = Operator::ItemNamed(tree, channelName);
        ASSERT_TRUE(channel);
        // The device's branch opened with a double click, as the operator opens it.
        QList<QTreeWidgetItem*> closed;
        for (QTreeWidgetItem* up = channel->parent(); up; up = up->parent())
            if (!up->isExpanded()) closed.prepend(up);
        for (QTreeWidgetItem* branch : closed) ASSERT_TRUE(Operator::DoubleClickItem(tree, branch));
        ASSERT_TRUE(Operator::ClickItem(tree, channel));
        ASSERT_EQ(tree->currentItem(), channel);
        QComboBox* serverTypes = nullptr;
        for (QComboBox* combo : panel->findChildren<QComboBox*>())
            if (combo->findText(serverType) >= 0) serverTypes = combo;
        ASSERT_TRUE(serverTypes);
        ASSERT_TRUE(Operator::ChooseComboEntry(serverTypes, serverType));
        const auto buttons = panel->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(buttons.size(), 1);
        ASSERT_TRUE(Operator::Click(buttons.first()));
        rows = window->findChild<QWidget*>(QStringLiteral("CFileListDlg"))->findChild<QTreeWidget*>();
        ASSERT_TRUE(WaitFor([&] { return rows->topLevelItemCount() == expected; }, 10000)) << rows->topLevelItemCount();
    }
    // Double-clicks the row and waits for its pictures in window 0.
    void play(int row) {
        // The list ignores a double click in its first two seconds (a slip of the search click).
        WaitFor([] { return false; }, 2100);
        QTreeWidgetItem* item = rows->topLevelItem(row);
        ASSERT_TRUE(Operator::DoubleClickItem(rows, item));
        player = window->findChild<QWidget*>(QStringLiteral("CImageDlg0"));
        ASSERT_TRUE(player);
        auto* title = player->findChild<QLabel*>();
        const QString name = rows->topLevelItem(row)->text(6);
        ASSERT_TRUE(WaitFor([&] { return title->text().endsWith(name); })) << title->text().toStdString();
        ASSERT_TRUE(WaitFor([&] { return HasWhite(player->grab().toImage()); }, 10000));
    }
    // A click on the time line at that share of its width.
    void moveTimeLine(double share) {
        QWidget* timeLine = window->findChild<QWidget*>(QStringLiteral("1006"));
        ASSERT_TRUE(timeLine);
        ASSERT_TRUE(Operator::Click(timeLine, QPoint(int(timeLine->width() * share), timeLine->height() / 2)));
    }
    // Downloads the row from its menu; waits for the AVI file below folder and the finished tab.
    void download(int row, const QString& folder, QString& file) {
        // The row's menu holds the one command, the download.
        const auto openMenu = [&] { Operator::RightClickItem(rows, rows->topLevelItem(row)); };
        const QStringList commands = Operator::MenuItems(openMenu);
        ASSERT_EQ(commands.size(), 1) << commands.join('|').toStdString();
        ASSERT_TRUE(Operator::ChooseMenuItem(openMenu, commands));
        auto* finishedTab = window->findChild<QAbstractButton*>(QStringLiteral("1089"));
        ASSERT_TRUE(finishedTab);
        ASSERT_TRUE(WaitFor([&] { return finishedTab->text().contains('1'); }, 30000)) << finishedTab->text().toStdString();
        const QStringList files = FilesUnder(folder, QStringLiteral("*.avi"));
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        file = files.first();
    }
};

// Opens the playback window from the operations section, runs walk in it, and ends it with Escape.
void InPlaybackWindow(TChildView* view, const std::function<void(PlaybackWindow&)>& walk) {
    TMenuToolDlg& operations = view->RightPanel().OperationsSection();
    QTest::mouseClick(&operations, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    bool walked = false;
    WhenShown([&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return false;
        walked = true;
        PlaybackWindow hands{window};
        walk(hands);
        QTest::keyClick(window, Qt::Key_Escape);
        return true;
    });
    QTest::mouseClick(&operations, Qt::LeftButton, Qt::NoModifier, QPoint(60, 80));
    EXPECT_TRUE(walked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
    seams.runRegister = [registerUser = seams.runRegister, playbackPort] {
        InsertLinuxNvr(playbackPort);
        return registerUser();
    };
    StartShownWithPlayback(seams);
    ASSERT_TRUE(view);

    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Dock 2"), QStringLiteral("Linux_NVR"), 3);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(6), QStringLiteral("2_0_0_10.h264"));
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(1), QStringLiteral("2"));
        Save(hands.window, QStringLiteral("nvr_operator_list"));
        hands.play(0);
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
    seams.runRegister = [registerUser = seams.runRegister, rtspPort = sim.port(), recordPort] {
        InsertRecordedDvr(rtspPort, recordPort);
        return registerUser();
    };
    StartShownWithPlayback(seams);
    ASSERT_TRUE(view);
    // The program started its record server from its settings.
    ASSERT_TRUE(frame->FileServer().IsRunning());
    EXPECT_EQ(frame->FileServer().Port(), recordPort);

    // The channel plays in window 0; its schedule switched on and off twice makes two recordings.
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    CIDevice* channel = nullptr;
    for (CIDevice* object : objects)
        if (object->IsChannel()) channel = object;
    ASSERT_TRUE(channel);
    Grid().SelectWnd(0);
    CVideoPViewDlg* window0 = Grid().GetWnd(0);
    ASSERT_EQ(window0->PlayChannel(channel), 1);
    const auto framesArrive = [&](int count) {
        int frames = 0;
        auto connection = QObject::connect(window0->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= count; }, 30000);
        QObject::disconnect(connection);
        return arrived;
    };
    ASSERT_TRUE(framesArrive(5));
    auto channelPage = std::make_unique<CChannelInfoDlg>();
    channelPage->SetChannel(channel);
    QComboBox* schedules = channelPage->Controls().recSchedule;
    for (int recording = 0; recording < 2; ++recording) {
        schedules->setCurrentIndex(2);
        ASSERT_TRUE(channelPage->OnModify());
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }));
        // Long enough to pass the search's floor of 526,337 bytes at this stream's rate.
        ASSERT_TRUE(framesArrive(275));
        schedules->setCurrentIndex(3);
        ASSERT_TRUE(channelPage->OnModify());
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }));
        WaitFor([] { return false; }, 1100);  // the next file's name is a second later
    }
    channelPage.reset();  // the page closed before the operator opens playback
    const QStringList recorded = FilesUnder(dir.file("C"), QStringLiteral("*.avi"));
    ASSERT_EQ(recorded.size(), 2) << recorded.join(' ').toStdString();

    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Front door"), QStringLiteral("PC_NVR"), 2);
        if (::testing::Test::HasFatalFailure()) return;
        hands.play(0);
        if (::testing::Test::HasFatalFailure()) return;
        Save(hands.window, QStringLiteral("own_recordings_playing"));

        // The time line at three quarters of the recording plays on from there, as the play
        // bar's time ("mm:ss/mm:ss") tells.
        auto* timeText = hands.window->findChild<QLabel*>(QStringLiteral("1002"));
        ASSERT_TRUE(timeText);
        const auto secondsOf = [](const QString& text) { return text.left(2).toInt() * 60 + text.mid(3, 2).toInt(); };
        ASSERT_TRUE(WaitFor([&] { return timeText->text().size() == 11 && secondsOf(timeText->text().mid(6)) > 8; }))
            << timeText->text().toStdString();
        const int total = secondsOf(timeText->text().mid(6));
        hands.moveTimeLine(0.75);
        EXPECT_TRUE(WaitFor([&] { return secondsOf(timeText->text()) >= total * 3 / 4 - 2; }, 5000))
            << timeText->text().toStdString();

        QString file;
        hands.download(1, dir.file("Download"), file);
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
