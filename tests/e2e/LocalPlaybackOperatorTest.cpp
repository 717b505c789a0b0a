// Local playback in the started program: the top tool bar's record playback button opens the
// screen for an operator with the right and refuses one without; the screen's tool bar drives a
// window playing a recording; a capture of local playback reaches the frame as a picture to
// open, with no device behind it. The operator's whole road: a channel of the simulated DVR
// recorded three times through its window's record button, then found by the local playback's
// search and played in order, picked inside on the time bar, captured and cut, a file opened by
// hand, the refusals, and the program closed while a window searches. Motion raised on the device
// meanwhile makes an alarm recording, which the alarm type finds alone. Every step is a click, a
// key or a choice on what the operator sees; only the file dialog and the login are stood in for.
#include "common/MediaFileFacts.h"
#include "common/OperatorActions.h"
#include "common/TempDir.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/schedules/PlanRecords.h"
#include "devices/TDiskServer.h"
#include "devices/CIDevice.h"
#include "devices/TSearchFile.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/DoorDvr.h"
#include "e2e/OperatorSteps.h"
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
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

using namespace Operator;

class LocalPlaybackOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        ShownProgramFixture::TearDown();
        ResetLocalPlayHooks();
    }
};

// The top tool bar's local playback button clicked; the screen, when it showed.
TLocalPlayMngDlg* OpenLocalPlayback(TChildView* view) {
    TDlgBottomTool& bar = view->TopBar();
    if (!Click(bar.Button(TopTool::kLocalPlayback))) return nullptr;
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    return manager && manager->isVisible() ? manager : nullptr;
}

// A click on the window's picture selects it; the tool bar then shows its state.
bool SelectWindow(TLocalPlayMngDlg& manager, int window) { return Click(&manager.PlayDlg(window).Video()); }

bool ClickTool(TLocalPlayMngDlg& manager, int id) { return Click(manager.ToolDlg().Button(id)); }

bool ClickSearch(TLocalPlayMngDlg& manager) { return Click(&manager.SidePanel().SearchBar().SearchButton()); }

// The recording picked by hand in Open's file dialog, played in the window clicked first.
bool OpenByHand(TLocalPlayMngDlg& manager, int window, const QString& path) {
    if (!SelectWindow(manager, window)) return false;
    LocalPlayBar::SetOpenFileFunction([path] { return path; });
    const bool clicked = Click(&manager.SidePanel().SearchBar().OpenButton());
    LocalPlayBar::SetOpenFileFunction({});
    return clicked;
}

// A ten-second recording of 160 x 120 with the recorder's kind of name, as the program keeps them.
QString TenSecondRecording(const TempProgramDir& dir) {
    const QString path = dir.file("127.0.0.1_554_CH01_10_00_00.avi");
    fixtures::Recording recording;
    recording.width = 160;
    recording.height = 120;
    return fixtures::WriteAvi(path, recording) ? path : QString();
}

// Lets the time bar paint: it lays its ticks out for the zoom as it paints.
void LetPaint() { QTest::qWait(30); }

// The time bar's zoom-in button clicked until the bar shows its five-minute slots.
void ZoomTimeBarIn(CVideoRecordTimeCtrl& bar) {
    for (int turn = 0; turn < timebar::kLevels && bar.ZoomLevel() < timebar::kLevels - 1; ++turn) {
        ASSERT_TRUE(Click(&bar, bar.ButtonRect(0).center()));
        LetPaint();
    }
    ASSERT_EQ(bar.ZoomLevel(), timebar::kLevels - 1);
}

// Clicks row 0 of the record time bar, zoomed to five-minute slots and paged with the keys to the
// time of day.
void ClickTimeBar(CVideoRecordTimeCtrl& bar, int hour, int minute, int second) {
    ZoomTimeBarIn(bar);
    const int slot = timebar::SlotWidth(bar.width());
    auto x = [&] {
        return timebar::kLabelWidth + bar.ScrollOffsetPx() +
               timebar::TimeToPoint(timebar::kLevels - 1, slot, hour, minute, second);
    };
    for (int page = 0; page < 30; ++page) {
        if (x() < timebar::kLabelWidth + 2) {
            ASSERT_TRUE(PressKey(&bar, Qt::Key_PageUp));
        } else if (x() > bar.width() - timebar::kRightMargin - 2) {
            ASSERT_TRUE(PressKey(&bar, Qt::Key_PageDown));
        } else {
            break;
        }
        LetPaint();
    }
    const QPoint at(x(), timebar::kRulerHeight + timebar::kRowPitch / 2);
    ASSERT_TRUE(Press(&bar, at));
    ASSERT_TRUE(Release(&bar, at));
}

int SecondsOfDay(const QString& timeText) { return QTime(0, 0).secsTo(QTime::fromString(timeText.mid(11), "hh:mm:ss")); }

TEST_F(LocalPlaybackOperatorTest, RecordPlaybackButtonOpensTheScreenOnlyWithTheRight) {
    StartShown(Seams());
    ASSERT_TRUE(view);
    TDlgBottomTool& bar = view->TopBar();
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isHidden());

    // The rights of the user who logged in (the login is the test's seam).
    CurrentUser().userRight = 0x7FFF & ~TopTool::kRightLocalPlayback;
    ASSERT_TRUE(Click(bar.Button(TopTool::kLocalPlayback)));
    EXPECT_TRUE(manager->isHidden());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(10616));

    CurrentUser().userRight = TopTool::kRightLocalPlayback;
    ASSERT_EQ(OpenLocalPlayback(view), manager);

    // A recording opened by hand in window 0; the screen's tool bar pauses, goes on, stops it
    // and plays it again from its row.
    const QString path = TenSecondRecording(dir);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(OpenByHand(*manager, 0, path));
    TLocalPlayDlg& player = manager->PlayDlg(0);
    ASSERT_TRUE(player.m_bOpenFile);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 2);
    ASSERT_TRUE(WaitFor([&] { return !player.Video().currentFrame().isNull(); }));
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kPause));
    EXPECT_TRUE(player.m_bPause);
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kPlay));
    EXPECT_FALSE(player.m_bPause);
    EXPECT_TRUE(player.m_bPlaying);
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kStop));
    EXPECT_FALSE(player.m_bOpenFile);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kPlay));
    ASSERT_TRUE(player.m_bOpenFile);
    EXPECT_EQ(QFileInfo(player.m_strFileName).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    ASSERT_TRUE(WaitFor([&] { return !player.Video().currentFrame().isNull(); }));

    // Closing only hides it, and ends the playback.
    ASSERT_TRUE(CloseWithTitleBar(manager));
    EXPECT_TRUE(manager->isHidden());
    EXPECT_FALSE(player.m_bOpenFile);
    EXPECT_EQ(bar.LocalPlayback(), manager);
}

// The capture button on a recording playing in local playback: the picture is written and the
// main window opens it, with no device behind it.
TEST_F(LocalPlaybackOperatorTest, LocalCaptureOpensThePictureWindow) {
    StartShown(Seams());
    ASSERT_TRUE(view);
    TLocalPlayMngDlg* manager = OpenLocalPlayback(view);
    ASSERT_TRUE(manager);
    const QString path = TenSecondRecording(dir);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(OpenByHand(*manager, 0, path));
    TLocalPlayDlg& player = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return !player.Video().currentFrame().isNull(); }));
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kCapture));
    // The picture is written off the screen's thread: its window comes once the file is there.
    QString picture;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().endsWith(QStringLiteral(".jpg")) && QFileInfo::exists(w->windowTitle()))
                picture = w->windowTitle();
        return !picture.isEmpty();
    }, 10000));
    EXPECT_TRUE(QFileInfo(picture).canonicalFilePath().startsWith(QFileInfo(dir.path()).canonicalFilePath()))
        << picture.toStdString();
    EXPECT_EQ(ReadMediaFile(picture).width, 160);
}

// Today's recording as the recorder leaves it while it still writes: ten minutes, its header
// counted, no index yet. Found by the search, played, and a pick in its ninth minute shows
// that minute's pictures.
TEST_F(LocalPlaybackOperatorTest, TodaysTenMinuteRecordingIsFoundPlayedAndPickedInItsNinthMinute) {
    AppSeams seams = Seams();
    EnterAtFirstRegistration(seams, DoorDvr(554));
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

    TLocalPlayMngDlg* manager = OpenLocalPlayback(view);
    ASSERT_TRUE(manager);
    ClickItemNamed(&manager->SidePanel().Tree(), QStringLiteral("Front door"));
    ASSERT_TRUE(ClickSearch(*manager));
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
    EnterAtFirstRegistration(seams, DoorDvr(sim.port(), events.httpPort("door")));
    StartShown(seams);
    ASSERT_TRUE(view);
    // Motion on the channel records a minute of its sub stream into the alarm tree (shorter
    // recordings of the quiet test picture stay under the size the search lists), nothing else:
    // the channel's plan saved so in the alarm plans dialog.
    AlarmPlanChoice plan;
    plan.record = true;
    plan.recordSeconds = QStringLiteral("60");
    ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(view, plan));

    // The channel plays in window 0 after a double click in the device tree.
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    QTreeWidgetItem* channelItem = Operator::ItemNamed(&view->RightPanel().DevicePanel().Tree(), QStringLiteral("Front door"));
    ASSERT_TRUE(channelItem);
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
        ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_RECORD)));
        ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }, 15000)) << "recording " << i;
        WaitFor([] { return false; }, 15000);
        ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_RECORD)));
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
    TLocalPlayMngDlg* manager = OpenLocalPlayback(view);
    ASSERT_TRUE(manager);
    CLeftViewDlg& panel = manager->SidePanel();
    LocalPlayBar& search = panel.SearchBar();
    const QDate today = QDate::currentDate();
    CCalendarWnd& calendar = search.Calendar();
    ASSERT_GE(int(calendar.DayRectangles().size()), today.day());
    ASSERT_TRUE(Click(&calendar, calendar.DayRectangles()[today.day() - 1].center()));
    ASSERT_EQ(calendar.GetSelectedDate().day, today.day());

    // The recorder itself is no channel.
    ClickItemNamed(&panel.Tree(), QStringLiteral("Door DVR"));
    const size_t before = boxes.size();
    ASSERT_TRUE(ClickSearch(*manager));
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().message, GetLangText(10161));

    ClickItemNamed(&panel.Tree(), QStringLiteral("Front door"));
    ASSERT_TRUE(ClickSearch(*manager));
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

    // Played again with Play; a capture reads back with FFmpeg.
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kPlay));
    ASSERT_TRUE(WaitFor([&] { return player.m_bOpenFile; }));
    WaitFor([] { return false; }, 1500);
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kCapture));
    QStringList shots;
    ASSERT_TRUE(WaitFor([&] {
        shots.clear();
        for (QDirIterator it(dir.path(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            shots << it.next();
        // The name is claimed (an empty file) before the player writes the picture into it.
        return !shots.isEmpty() && ReadMediaFile(shots.first()).width > 0;
    }, 10000));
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
    QElapsedTimer sincePick;
    sincePick.start();
    // The window's once-a-second clock shows where the player is.
    WaitFor([] { return false; }, 1100);
    const int pickedOfDay = picked.hour * 3600 + picked.minute * 60 + picked.second;
    const int shownOfDay = SecondsOfDay(player.m_strTime);
    EXPECT_GE(shownOfDay, pickedOfDay - 1) << player.m_strTime.toStdString();
    EXPECT_LE(shownOfDay, pickedOfDay + int(sincePick.elapsed() / 1000) + 1) << player.m_strTime.toStdString();

    // A clip cut from there is a recording FFmpeg reads, shown in the file manager.
    QStringList shownClips;
    GetLocalPlayHooks().showInFileManager = [&shownClips](const QString& path) { shownClips << path; };
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kRecCut));
    ASSERT_TRUE(player.m_bRecCut);
    WaitFor([] { return false; }, 1500);
    ASSERT_TRUE(ClickTool(*manager, LocalPlayTool::kRecCut));
    EXPECT_FALSE(player.m_bRecCut);
    GetLocalPlayHooks().showInFileManager = nullptr;
    ASSERT_EQ(shownClips.size(), 1);
    EXPECT_TRUE(shownClips[0].contains(QStringLiteral("/Local/"))) << shownClips[0].toStdString();
    EXPECT_EQ(ReadMediaFile(shownClips[0]).width, 640);
    EXPECT_GT(VideoPacketsIn(shownClips[0]), 10);

    // Open: the third recording picked by hand plays in window 2, read from its name.
    ASSERT_TRUE(OpenByHand(*manager, 2, recorded[2]));
    TLocalPlayDlg& opened = manager->PlayDlg(2);
    ASSERT_TRUE(opened.m_bOpenFile);
    EXPECT_EQ(opened.m_RecDetail.recordType, 2);
    EXPECT_EQ(opened.m_RecDetail.channel, 1);
    EXPECT_TRUE(WaitFor([&] { return !opened.Video().currentFrame().isNull(); }));

    // The alarm type finds the alarm recording alone, in red, and window 3 plays it.
    ASSERT_TRUE(SelectWindow(*manager, 3));
    ASSERT_TRUE(ChooseComboEntry(&search.RecordTypeBox(), GetLangText(10174)));
    ASSERT_TRUE(ClickSearch(*manager));
    TLocalPlayDlg& alarmWindow = manager->PlayDlg(3);
    ASSERT_TRUE(WaitFor([&] { return alarmWindow.m_bOpenFile; }, 10000));
    const auto& alarmRow = manager->TimeBar().RowFiles(3);
    ASSERT_EQ(alarmRow.size(), 1u);
    EXPECT_EQ(alarmRow[0].colour, 0x0000FFu);
    EXPECT_EQ(alarmRow[0].detail.recordType, 2);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(alarmRow[0].detail.path)).canonicalFilePath(),
              QFileInfo(alarmRecorded[0]).canonicalFilePath());
    ASSERT_TRUE(ChooseComboEntry(&search.RecordTypeBox(), GetLangText(10173)));

    // No record drive ticked: told so, nothing searched.
    ASSERT_TRUE(SelectWindow(*manager, 3));
    QTreeWidget& drives = search.DriveList();
    ASSERT_GT(drives.topLevelItemCount(), 0);
    for (int i = 0; i < drives.topLevelItemCount(); ++i) {
        ASSERT_TRUE(ToggleCheck(&drives, drives.topLevelItem(i)));
        ASSERT_EQ(drives.topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    const size_t shown = boxes.size();
    ASSERT_TRUE(ClickSearch(*manager));
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().message, GetLangText(10848));
    EXPECT_FALSE(manager->PlayDlg(3).m_bSearching);
    for (int i = 0; i < drives.topLevelItemCount(); ++i) ASSERT_TRUE(ToggleCheck(&drives, drives.topLevelItem(i)));

    // The program closed while window 1 searches a day grown to 10,000 names: the search is
    // cancelled at once and the program ends.
    const QString day = QFileInfo(recorded[0]).path() + QLatin1Char('/');
    const QString prefix = QFileInfo(recorded[0]).fileName().chopped(18);  // "<address>_<port>"
    for (int i = 0; i < 10000; ++i) {
        QFile empty(day + prefix + QString::asprintf("_CH01_%02d_%02d_%02d.avi", i / 3600, i / 60 % 60, i % 60));
        empty.open(QIODevice::WriteOnly | QIODevice::NewOnly);  // a recording of the same second stays
    }
    ASSERT_TRUE(SelectWindow(*manager, 1));
    ASSERT_TRUE(ClickSearch(*manager));
    EXPECT_TRUE(manager->PlayDlg(1).m_bSearching);
    EXPECT_TRUE(search.Searcher(1).IsRunning());
    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(CloseWithTitleBar(frame));
    Close();
    EXPECT_FALSE(app);
    EXPECT_LT(closing.elapsed(), 10000);
}

}  // namespace
