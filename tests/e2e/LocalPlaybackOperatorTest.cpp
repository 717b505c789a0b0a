// Local playback in the started program: the top tool bar's record playback button opens the
// screen for an operator with the right and refuses one without; the screen's tool bar drives a
// window playing a recording; a capture of local playback reaches the frame as a picture to
// open, with no device behind it. The operator's whole road: a channel of the simulated DVR
// recorded three times through its window's record button, then found by the local playback's
// search and played in order.
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "e2e/DoorDvr.h"
#include "e2e/ShownProgram.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/LocalPlayBar.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"
#include "Style/CCalendarWnd.h"
#include "Style/CPngButton.h"
#include "foundation/TextTable.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtCore/QDate>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

class LocalPlaybackOperatorTest : public ShownProgramFixture {};

QTreeWidgetItem* ItemNamed(QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

void ClickItem(CLeftViewDlg& panel, const QString& text) {
    QTreeWidget& tree = panel.Tree();
    QTreeWidgetItem* item = ItemNamed(tree, text);
    ASSERT_TRUE(item) << text.toStdString();
    tree.scrollToItem(item);
    panel.OnTreeClick(tree.visualItemRect(item).center());
}

TEST_F(LocalPlaybackOperatorTest, RecordPlaybackButtonOpensTheScreenOnlyWithTheRight) {
    StartShown(Seams());
    ASSERT_TRUE(view);
    TDlgBottomTool& bar = view->TopBar();
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isHidden());

    CurrentUser().userRight = 0x7FFF & ~TopTool::kRightLocalPlayback;
    bar.OnCommand(TopTool::kLocalPlayback);
    EXPECT_TRUE(manager->isHidden());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(10616));

    CurrentUser().userRight = TopTool::kRightLocalPlayback;
    bar.OnCommand(TopTool::kLocalPlayback);
    EXPECT_TRUE(manager->isVisible());

    // A recording in window 0's row; the screen's tool bar plays, pauses and stops it.
    const QString path = dir.file("127.0.0.1_554_CH01_10_00_00.avi");
    fixtures::Recording recording;
    recording.width = 160;
    recording.height = 120;
    ASSERT_TRUE(fixtures::WriteAvi(path, recording));
    _recfile_info_t file;
    file.colour = 0xFFA346;
    file.detail.start = {2026, 12, 14, 10, 0, 0};
    file.detail.end = {2026, 12, 14, 10, 0, 10};
    file.detail.recordType = 1;
    CopyRecField(file.detail.path, sizeof file.detail.path, path.toUtf8().constData());
    manager->TimeBar().AddWndRecTimeRgn(0, file);
    manager->PlayDlg(0).OnSelectClick();
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);
    manager->ToolDlg().OnCommand(LocalPlayTool::kPlay);
    ASSERT_TRUE(manager->PlayDlg(0).m_bOpenFile);
    ASSERT_TRUE(WaitFor([&] { return !manager->PlayDlg(0).Video().currentFrame().isNull(); }));
    manager->ToolDlg().OnCommand(LocalPlayTool::kPause);
    EXPECT_TRUE(manager->PlayDlg(0).m_bPause);
    manager->ToolDlg().OnCommand(LocalPlayTool::kStop);
    EXPECT_FALSE(manager->PlayDlg(0).m_bOpenFile);

    // Closing only hides it.
    manager->close();
    EXPECT_TRUE(manager->isHidden());
    EXPECT_EQ(bar.LocalPlayback(), manager);
}

TEST_F(LocalPlaybackOperatorTest, LocalCaptureOpensThePictureWindow) {
    StartShown(Seams());
    ASSERT_TRUE(frame);
    const QString picture = dir.file("shot.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
    const auto before = QApplication::topLevelWidgets().size();
    PostMsg(frame, WM_DEV_SHOT_FINISHED, 0, 0, std::make_unique<std::string>(picture.toStdString()));
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == picture) return true;
        return false;
    }, 5000)) << "windows before " << before;
}

TEST_F(LocalPlaybackOperatorTest, ChannelRecordedThreeTimesIsFoundAndPlayedInOrder) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    AppSeams seams = Seams();
    seams.runRegister = [registerUser = seams.runRegister, port = sim.port()] {
        InsertDoorDvr(port);
        return registerUser();
    };
    StartShown(seams);
    ASSERT_TRUE(view);

    // The channel plays in window 0 after a double click in the device tree.
    TVelTree& liveTree = view->RightPanel().DevicePanel().Tree();
    QTreeWidgetItem* channelItem = ItemNamed(liveTree, QStringLiteral("Front door"));
    ASSERT_TRUE(channelItem);
    liveTree.scrollToItem(channelItem);
    Grid().SelectWnd(0);
    QTest::mouseDClick(liveTree.viewport(), Qt::LeftButton, Qt::NoModifier,
                       liveTree.visualItemRect(channelItem).center());
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return window->IsPlaying() != 0; }));
    CIDevice* channel = TBaseTree::ItemObject(channelItem);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));
    int frames = 0;
    QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
    ASSERT_TRUE(WaitFor([&] { return frames > 10; }));

    // Three recordings through the window's record button, each in its own seconds. Each lasts
    // 15 s: shorter ones of this quiet test picture stay under the size below which the search
    // reports nothing (a 6-s recording was not found).
    for (int i = 0; i < 3; ++i) {
        window->Button(IDC_PREVIEW_RECORD)->click();
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }, 15000)) << "recording " << i;
        WaitFor([] { return false; }, 15000);
        window->Button(IDC_PREVIEW_RECORD)->click();
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }));
        WaitFor([] { return false; }, 1100);
    }
    QStringList recorded;
    for (QDirIterator it(dir.path(), {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        recorded << it.next();
    recorded.sort();
    ASSERT_EQ(recorded.size(), 3) << recorded.join(',').toStdString();

    // Local playback: the channel clicked in the side panel, today picked, Search.
    TDlgBottomTool& bar = view->TopBar();
    bar.OnCommand(TopTool::kLocalPlayback);
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager && manager->isVisible());
    CLeftViewDlg& panel = manager->SidePanel();
    LocalPlayBar& search = panel.SearchBar();
    const QDate today = QDate::currentDate();
    search.Calendar().SetSelectedDate(CalDate{today.year(), today.month(), today.day(), 0, 0, 0});

    // The recorder itself is no channel.
    ClickItem(panel, QStringLiteral("Door DVR"));
    const size_t before = boxes.size();
    search.OnSearch();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().message, GetLangText(10161));

    ClickItem(panel, QStringLiteral("Front door"));
    search.OnSearch();
    TLocalPlayDlg& player = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return player.m_bOpenFile; }, 10000))
        << (boxes.size() > before + 1 ? boxes.back().message.toStdString() : std::string("no message")) << " | "
        << recorded.join(',').toStdString() << " | drives " << search.DriveList().topLevelItemCount();
    ASSERT_EQ(manager->TimeBar().GetFileCount(0), 3);
    std::vector<QString> played{player.m_strFileName};
    ASSERT_TRUE(WaitFor([&] { return !player.Video().currentFrame().isNull(); }));
    const QImage first = player.Video().currentFrame();
    // Played through in order: each file of the row comes in turn, and the pictures change.
    ASSERT_TRUE(WaitFor([&] {
        if (player.m_bOpenFile && played.back() != player.m_strFileName) played.push_back(player.m_strFileName);
        return !player.m_bOpenFile;
    }, 120000));
    ASSERT_EQ(played.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QFileInfo(played[i]).canonicalFilePath(), QFileInfo(recorded[i]).canonicalFilePath()) << i;
    EXPECT_NE(player.Video().currentFrame(), first);

    // A snapshot while the second file plays reads back with FFmpeg.
    manager->PlayWindow(0);
    ASSERT_TRUE(WaitFor([&] { return player.m_bOpenFile; }));
    WaitFor([] { return false; }, 1500);
    player.UpdatePlayTime();
    manager->ToolDlg().OnCommand(LocalPlayTool::kCapture);
    QStringList shots;
    ASSERT_TRUE(WaitFor([&] {
        shots.clear();
        for (QDirIterator it(dir.path(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            shots << it.next();
        return !shots.isEmpty();
    }));
    EXPECT_EQ(ReadMediaFile(shots.first()).width, 640);  // the recorder keeps the main stream
    EXPECT_TRUE(shots.first().contains(QStringLiteral("/PlayBack/"))) << shots.first().toStdString();
    manager->CloseManager();
}

}  // namespace
