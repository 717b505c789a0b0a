// Local playback in the started program: the top tool bar's record playback button opens the
// screen for an operator with the right and refuses one without; the screen's tool bar drives a
// window playing a recording; a capture of local playback reaches the frame as a picture to
// open, with no device behind it. The operator's whole road: a channel of the simulated DVR
// recorded three times through its window's record button, then found by the local playback's
// search and played in order, picked inside on the time bar, captured and cut, a file opened by
// hand, the refusals, and the program closed while a window searches. Motion raised on the
// device meanwhile makes an alarm recording, which the alarm type finds alone.
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/schedules/PlanRecords.h"
#include "devices/TDiskServer.h"
#include "devices/CIDevice.h"
#include "devices/TSearchFile.h"
#include "e2e/DoorDvr.h"
#include "e2e/ShownProgram.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/LocalPlayBar.h"
#include "localplay/CVideoRecordTimeCtrl.h"
#include "localplay/LocalPlayHooks.h"
#include "localplay/TimeBarMath.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"
#include "Style/CCalendarWnd.h"
#include "Style/CColorSelectComboBox.h"
#include "Style/CPngButton.h"
#include "foundation/TextTable.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "shell/devicelink/RecordFileName.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtCore/QDate>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTime>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

class LocalPlaybackOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        ShownProgramFixture::TearDown();
        ResetLocalPlayHooks();
    }
};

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

// What an operator's hand does: only widgets on screen and enabled take a click.
::testing::AssertionResult Usable(const QWidget* widget) {
    if (!widget) return ::testing::AssertionFailure() << "no widget";
    if (!widget->isVisible() || !widget->isEnabled()) return ::testing::AssertionFailure() << "hidden or disabled";
    return ::testing::AssertionSuccess();
}

void ClickWidget(QWidget* widget, QPoint at = {}) {
    ASSERT_TRUE(Usable(widget));
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void ClickTreeItemByHand(QTreeWidget& tree, const QString& text) {
    QTreeWidgetItem* item = ItemNamed(tree, text);
    ASSERT_TRUE(item) << text.toStdString();
    tree.scrollToItem(item);
    ClickWidget(tree.viewport(), tree.visualItemRect(item).center());
}

// The wheel over the time bar zooms it in to its five-minute slots.
void ZoomTimeBarIn(CVideoRecordTimeCtrl& bar) {
    const QPointF at(bar.width() / 2.0, bar.height() / 2.0);
    for (int turn = 0; turn < timebar::kLevels; ++turn) {
        QWheelEvent wheel(at, bar.mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
    }
}

// Clicks row 0 of the record time bar, zoomed to five-minute slots and paged to the time of day.
void ClickTimeBar(CVideoRecordTimeCtrl& bar, int hour, int minute, int second) {
    ZoomTimeBarIn(bar);
    ASSERT_EQ(bar.ZoomLevel(), timebar::kLevels - 1);
    bar.Render();
    const int slot = timebar::SlotWidth(bar.width());
    auto x = [&] {
        return timebar::kLabelWidth + bar.ScrollOffsetPx() +
               timebar::TimeToPoint(timebar::kLevels - 1, slot, hour, minute, second);
    };
    for (int page = 0; page < 30; ++page) {
        if (x() < timebar::kLabelWidth + 2) QTest::keyClick(&bar, Qt::Key_PageUp);
        else if (x() > bar.width() - timebar::kRightMargin - 2) QTest::keyClick(&bar, Qt::Key_PageDown);
        else break;
        bar.Render();
    }
    const QPoint at(x(), timebar::kRulerHeight + timebar::kRowPitch / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
}

int SecondsOfDay(const QString& timeText) { return QTime(0, 0).secsTo(QTime::fromString(timeText.mid(11), "hh:mm:ss")); }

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

// Today's recording as the recorder leaves it while it still writes: ten minutes, its header
// counted, no index yet. Found by the search, played, and a pick in its ninth minute shows
// that minute's pictures.
TEST_F(LocalPlaybackOperatorTest, TodaysTenMinuteRecordingIsFoundPlayedAndPickedInItsNinthMinute) {
    AppSeams seams = Seams();
    seams.runRegister = [registerUser = seams.runRegister] {
        InsertDoorDvr(554);
        return registerUser();
    };
    StartShown(seams);
    ASSERT_TRUE(view);

    // The file is made now and its last write put ten minutes on: the search reads a file's
    // span from its birth and its last write, as the recorder's file has them after ten minutes.
    const QDateTime now = QDateTime::currentDateTime();
    if (now.time() > QTime(23, 45)) GTEST_SKIP() << "the span would run into tomorrow";
    const QString folder = DiskServer().AllocRecordPath(QStringLiteral("Door DVR"), QStringLiteral("127.0.0.1"), 554, 1);
    ASSERT_FALSE(folder.isEmpty());
    SYSTEMTIME start{};
    start.wYear = now.date().year();
    start.wMonth = now.date().month();
    start.wDay = now.date().day();
    start.wHour = now.time().hour();
    start.wMinute = now.time().minute();
    start.wSecond = now.time().second();
    const QString path = ToNativePath(RecordFileName(folder, start, QStringLiteral("127.0.0.1"), 554, 1));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    fixtures::Recording spec = fixtures::LongRecording(600);
    spec.width = 192;  // the search lists no file under half a megabyte
    spec.height = 112;
    spec.gop = 5;
    spec.crashCopy = path;
    spec.crashAt = spec.pictures - 1;
    ASSERT_TRUE(fixtures::WriteAvi(dir.file("finished.avi"), spec));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(600), QFileDevice::FileModificationTime));
    }

    TDlgBottomTool& bar = view->TopBar();
    ClickWidget(bar.Button(TopTool::kLocalPlayback));
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager && manager->isVisible());
    CLeftViewDlg& panel = manager->SidePanel();
    ClickTreeItemByHand(panel.Tree(), QStringLiteral("Front door"));
    ClickWidget(&panel.SearchBar().SearchButton());
    TLocalPlayDlg& player = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return player.m_bOpenFile; }, 10000))
        << (boxes.empty() ? std::string("no message") : boxes.back().message.toStdString()) << " " << path.toStdString()
        << " " << QFileInfo(path).size();
    ASSERT_TRUE(WaitFor([&] { return fixtures::ReadNumber(player.Video().currentFrame()) >= 0; }));

    // A pick eight and a half minutes into the row's span.
    CVideoRecordTimeCtrl& timeBar = manager->TimeBar();
    _recfile_detail_t row;
    ASSERT_TRUE(timeBar.GetRecordFile(row, 0, 0));
    const int rowStart = row.start.hour * 3600 + row.start.minute * 60 + row.start.second;
    const int target = rowStart + 510;
    ClickTimeBar(timeBar, target / 3600, target / 60 % 60, target % 60);
    ASSERT_TRUE(WaitFor([&] { return timeBar.MarkerActive(0); }));
    const timebar::Hms picked = timeBar.PickedTime();
    const int pickedSecond = picked.hour * 3600 + picked.minute * 60 + picked.second - rowStart;
    ASSERT_GE(pickedSecond, 8 * 60);
    ASSERT_LT(pickedSecond, 9 * 60);
    EXPECT_TRUE(WaitFor([&] {
        const int shown = fixtures::ReadNumber(player.Video().currentFrame());
        return shown >= pickedSecond && shown <= pickedSecond + 3;
    })) << "shows second " << fixtures::ReadNumber(player.Video().currentFrame()) << ", picked " << pickedSecond;
    EXPECT_TRUE(boxes.empty()) << boxes.back().message.toStdString();
}

TEST_F(LocalPlaybackOperatorTest, ChannelRecordedThreeTimesIsFoundAndPlayedInOrder) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    SimDeviceProcess events;
    ASSERT_TRUE(events.start({"name=door,kind=nvr,channels=1,user=admin,password=admin"})) << events.errorString().toStdString();
    AppSeams seams = Seams();
    seams.runRegister = [registerUser = seams.runRegister, port = sim.port(), eventPort = events.httpPort("door")] {
        InsertDoorDvr(port, eventPort);
        return registerUser();
    };
    StartShown(seams);
    ASSERT_TRUE(view);
    // Motion on the channel records 45 s of its sub stream into the alarm tree (shorter recordings
    // of the quiet test picture stay under the size the search lists), nothing else.
    _ALARM_LINKAGE plan;
    ASSERT_EQ(frame->GetAlarmLinkage(1, plan), 1);
    plan.AlarmSound = 0;
    plan.AlarmRec = 1;
    plan.AlarmRecTime = 45;
    plan.AlarmPreview = 0;
    plan.Preset = 0;
    ASSERT_EQ(frame->SetAlarmLinkage(1, plan), 1);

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

    // Motion raised on the device starts the alarm recording; it runs beside the three below.
    events.get("door", QStringLiteral("/sim/alarm?ch=1&kind=motion&on=1"));
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() != 0; }, 15000));
    events.get("door", QStringLiteral("/sim/alarm?ch=1&kind=motion&on=0"));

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
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, 30000));
    QStringList recorded, alarmRecorded;
    for (QDirIterator it(dir.path(), {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        (path.contains(QStringLiteral("/VOV/Record/Alarm/")) ? alarmRecorded : recorded) << path;
    }
    recorded.sort();
    ASSERT_EQ(recorded.size(), 3) << recorded.join(',').toStdString();
    ASSERT_EQ(alarmRecorded.size(), 1) << alarmRecorded.join(',').toStdString();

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

    // A click inside file 2 on the time bar opens it there: the time shown follows the pick. The
    // file's pictures begin once the record stream is up, which under load takes seconds of its
    // span: the pick lies early (a pixel of the bar is some 3 s), and the clip below ends well
    // before the pictures do.
    CVideoRecordTimeCtrl& timeBar = manager->TimeBar();
    _recfile_detail_t second;
    ASSERT_TRUE(timeBar.GetRecordFile(second, 0, 1));
    ASSERT_GT(ReadMediaFile(recorded[1]).seconds, 7.0);
    const int inside = second.start.minute * 60 + second.start.second + 4;
    ClickTimeBar(timeBar, second.start.hour, inside / 60, inside % 60);
    ASSERT_TRUE(WaitFor([&] { return player.m_nFileIndex == 1 && timeBar.MarkerActive(0); }));
    EXPECT_EQ(QFileInfo(player.m_strFileName).canonicalFilePath(), QFileInfo(recorded[1]).canonicalFilePath());
    const timebar::Hms picked = timeBar.PickedTime();
    WaitFor([] { return false; }, 200);
    player.UpdatePlayTime();
    EXPECT_NEAR(SecondsOfDay(player.m_strTime), picked.hour * 3600 + picked.minute * 60 + picked.second, 1)
        << player.m_strTime.toStdString();

    // A clip cut from there is a recording FFmpeg reads, shown in the file manager.
    QStringList shownClips;
    GetLocalPlayHooks().showInFileManager = [&shownClips](const QString& path) { shownClips << path; };
    manager->ToolDlg().OnCommand(LocalPlayTool::kRecCut);
    ASSERT_TRUE(player.m_bRecCut);
    WaitFor([] { return false; }, 1500);
    manager->ToolDlg().OnCommand(LocalPlayTool::kRecCut);
    EXPECT_FALSE(player.m_bRecCut);
    GetLocalPlayHooks().showInFileManager = nullptr;
    ASSERT_EQ(shownClips.size(), 1);
    EXPECT_TRUE(shownClips[0].contains(QStringLiteral("/Local/"))) << shownClips[0].toStdString();
    EXPECT_EQ(ReadMediaFile(shownClips[0]).width, 640);
    EXPECT_GT(VideoPacketsIn(shownClips[0]), 10);

    // Open: the third recording picked by hand plays in window 2, read from its name.
    LocalPlayBar::SetOpenFileFunction([&] { return recorded[2]; });
    manager->PlayDlg(2).OnSelectClick();
    search.OpenButton().click();
    LocalPlayBar::SetOpenFileFunction({});
    TLocalPlayDlg& opened = manager->PlayDlg(2);
    ASSERT_TRUE(opened.m_bOpenFile);
    EXPECT_EQ(opened.m_RecDetail.recordType, 2);
    EXPECT_EQ(opened.m_RecDetail.channel, 1);
    EXPECT_TRUE(WaitFor([&] { return !opened.Video().currentFrame().isNull(); }));

    // The alarm type finds the alarm recording alone, in red, and window 3 plays it.
    manager->PlayDlg(3).OnSelectClick();
    search.RecordTypeBox().setCurrentIndex(1);
    search.OnSearch();
    TLocalPlayDlg& alarmWindow = manager->PlayDlg(3);
    ASSERT_TRUE(WaitFor([&] { return alarmWindow.m_bOpenFile; }, 10000));
    const auto& alarmRow = manager->TimeBar().RowFiles(3);
    ASSERT_EQ(alarmRow.size(), 1u);
    EXPECT_EQ(alarmRow[0].colour, 0x0000FFu);
    EXPECT_EQ(alarmRow[0].detail.recordType, 2);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(alarmRow[0].detail.path)).canonicalFilePath(),
              QFileInfo(alarmRecorded[0]).canonicalFilePath());
    search.RecordTypeBox().setCurrentIndex(0);

    // No record drive checked: told so, nothing searched.
    manager->PlayDlg(3).OnSelectClick();
    QTreeWidget& drives = search.DriveList();
    for (int i = 0; i < drives.topLevelItemCount(); ++i) drives.topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    const size_t shown = boxes.size();
    search.OnSearch();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().message, GetLangText(10848));
    EXPECT_FALSE(manager->PlayDlg(3).m_bSearching);
    for (int i = 0; i < drives.topLevelItemCount(); ++i) drives.topLevelItem(i)->setCheckState(0, Qt::Checked);

    // The program closed while window 1 searches a day grown to 10,000 names: the search is
    // cancelled at once and the program ends.
    const QString day = QFileInfo(recorded[0]).path() + QLatin1Char('/');
    const QString prefix = QFileInfo(recorded[0]).fileName().chopped(18);  // "<address>_<port>"
    for (int i = 0; i < 10000; ++i) {
        QFile empty(day + prefix + QString::asprintf("_CH01_%02d_%02d_%02d.avi", i / 3600, i / 60 % 60, i % 60));
        empty.open(QIODevice::WriteOnly | QIODevice::NewOnly);  // a recording of the same second stays
    }
    manager->PlayDlg(1).OnSelectClick();
    search.OnSearch();
    EXPECT_TRUE(manager->PlayDlg(1).m_bSearching);
    EXPECT_TRUE(search.Searcher(1).IsRunning());
    QElapsedTimer closing;
    closing.start();
    Close();
    EXPECT_FALSE(app);
    EXPECT_LT(closing.elapsed(), 10000);
}

}  // namespace
