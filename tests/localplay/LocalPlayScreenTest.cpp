// Local playback driven as the operator drives it: rows filled the way the search bar fills
// them, with recordings written by the program's record file writer, played through the
// player library into the four windows; picks on the time bar, the tool bar's commands,
// snapshots and clips read back with FFmpeg.
#include "platform/FreeFileName.h"
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "localplay/LocalPlayHooks.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/ProgramDir.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "qmavplayer/SnapshotWriteGate.h"
#include "sdk/qmavplayer/PlayerClock.h"
#include "sdk/qmavplayer/PlayerPort.h"

#include "Style/CBitmapSlider.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace LocalPlayTool;

// Takes the main window's messages: the snapshot path a local capture posts.
class ShotReceiver : public QObject, public MessageTarget {
public:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
    LPARAM OnMessage(const MsgEvent& msg) override {
        if (msg.message() == WM_DEV_SHOT_FINISHED && msg.wParam() == 0)
            if (auto path = msg.payload<std::string>()) paths.push_back(QString::fromStdString(*path));
        return 0;
    }
    std::vector<QString> paths;
};

// Takes the sound a window plays; the test machine may have no sound card.
class SilentOutput : public media::AudioOutput {
public:
    bool start() override { return true; }
    void write(const std::int16_t*, int) override {}
};

// Three recordings of a channel, 8 s each, 30 s apart from 10:00:00 (written once per run).
struct Recordings {
    TempDir dir;
    std::vector<QString> paths;
    Recordings() {
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.file(QString::asprintf("127.0.0.1_554_CH01_10_%02d_%02d.avi", i / 2, (i % 2) * 30));
            fixtures::Recording recording;
            recording.sound = fixtures::Sound::ALaw;
            recording.width = 160;
            recording.height = 120;
            recording.pictures = 8 * fixtures::kFps;
            if (fixtures::WriteAvi(path, recording)) paths.push_back(path);
        }
    }
};
const Recordings& TheRecordings() {
    static Recordings recordings;
    return recordings;
}

_recfile_info_t RowFile(const QString& path, int startSecond) {
    _recfile_info_t f;
    f.colour = RGBRef(70, 163, 255);
    auto at = [](int seconds) {
        return _recfile_time_t{2026, 12, 14, 10, std::uint8_t(seconds / 60), std::uint8_t(seconds % 60)};
    };
    f.detail.start = at(startSecond);
    f.detail.end = at(startSecond + 8);
    f.detail.recordType = 1;
    f.detail.size = std::uint32_t(QFileInfo(path).size());
    CopyRecField(f.detail.device, sizeof f.detail.device, "127.0.0.1_554");
    f.detail.channel = 1;
    CopyRecField(f.detail.path, sizeof f.detail.path, path.toUtf8().constData());
    return f;
}

class LocalPlayScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TheRecordings().paths.size(), 3u);
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin"));
        previousClock = qmav::SetPlayerClock(clock);
        previousAudio = qmav::SetPlayerAudioFactory([] { return std::make_unique<SilentOutput>(); });
        GetLocalPlayHooks().captureFolder = [this] { return programDir.file("Capture"); };
        GetLocalPlayHooks().clipFolder = [this] { return programDir.file("Clip"); };
        GetLocalPlayHooks().mainWindow = [this] { return &shots; };
        GetLocalPlayHooks().showInFileManager = [this](const QString& path) { shownClips.push_back(path); };
        GetLocalPlayHooks().notify = [this](int, const QString& text, const QString& extra) {
            notices.push_back(text + "|" + extra);
        };
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            ++boxes;
            lastBox = message;
            return IDOK;
        });
        manager = std::make_unique<TLocalPlayMngDlg>();
        manager->resize(1280, 800);
        manager->show();
    }
    void TearDown() override {
        manager.reset();
        MyMessageBox::SetAnswerFunction({});
        ResetLocalPlayHooks();
        qmav::SetPlayerClock(previousClock);
        qmav::SetPlayerAudioFactory(previousAudio);
    }

    void fillRow(int row, int count = 3) {
        manager->TimeBar().ClearRow(row);
        for (int i = 0; i < count; ++i) manager->TimeBar().AddWndRecTimeRgn(row, RowFile(TheRecordings().paths[i], 30 * i));
        manager->TimeBar().SortRow(row);
    }
    // Moves the player clock a picture at a time and lets the windows take what it sent.
    void advanceMs(int ms) {
        for (int done = 0; done < ms; done += 40) {
            clock->advanceMs(40);
            WaitFor([] { return false; }, 2);
        }
    }
    void tick(TLocalPlayDlg& window) {
        WaitFor([] { return false; }, 30);
        window.UpdatePlayTime();
    }
    // Window 1 selected and playing the recordings of 2026-12-14, once it shows a play time.
    TLocalPlayDlg& playSelectedUntilTimeShown() {
        fillRow(1);
        TLocalPlayDlg& window = manager->PlayDlg(1);
        window.m_dtRecDate = QDate(2026, 12, 14);
        manager->PlayWindow(1);
        manager->SelectWnd(1);
        advanceMs(1200);
        // The first picture comes when the player has decoded it, later on a busy machine.
        EXPECT_TRUE(WaitFor([&] {
            tick(window);
            return window.m_strTime != "0000-00-00 00:00:00";
        }));
        return window;
    }
    // Zooms the bar to five-minute slots and pages to 10:00, where the rows' files lie.
    void zoomToTen() {
        CVideoRecordTimeCtrl& bar = manager->TimeBar();
        for (int i = 0; i < 5; ++i) bar.ZoomStep(0);
        bar.Render();
        for (int i = 0; i < 10; ++i) QTest::keyClick(&bar, Qt::Key_PageDown);
        bar.Render();
        ASSERT_EQ(bar.ScrollOffsetPx(), -120 * timebar::SlotWidth(bar.width()));
    }
    void pick(int row, int secondsAfterTen) {
        CVideoRecordTimeCtrl& bar = manager->TimeBar();
        const int w = timebar::SlotWidth(bar.width());
        const int x = 80 + bar.ScrollOffsetPx() +
                      timebar::TimeToPoint(5, w, 10, secondsAfterTen / 60, secondsAfterTen % 60);
        const QPoint at(x, 36 + 25 * row + 12);
        QTest::mousePress(&bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
    }
    static int secondsOf(const QString& timeText) {
        const QTime t = QTime::fromString(timeText.mid(11), QStringLiteral("hh:mm:ss"));
        return t.isValid() ? QTime(10, 0).secsTo(t) : -1;
    }

    TempProgramDir programDir;
    std::shared_ptr<qmav::ManualPlayerClock> clock = std::make_shared<qmav::ManualPlayerClock>();
    std::shared_ptr<qmav::PlayerClock> previousClock;
    media::AudioOutputFactory previousAudio;
    ShotReceiver shots;
    std::vector<QString> shownClips;
    std::vector<QString> notices;
    int boxes = 0;
    QString lastBox;
    std::unique_ptr<TLocalPlayMngDlg> manager;
};

TEST_F(LocalPlayScreen, RowPlaysThroughInOrderThenIdlesWithItsMarkerOff) {
    fillRow(0);
    TLocalPlayDlg& window = manager->PlayDlg(0);
    manager->PlayWindow(0);
    ASSERT_TRUE(window.m_bOpenFile);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 2);
    EXPECT_TRUE(manager->TimeBar().MarkerActive(0));
    std::vector<QString> played;
    auto note = [&] {
        if (window.m_bOpenFile && (played.empty() || played.back() != window.m_strFileName))
            played.push_back(window.m_strFileName);
    };
    note();
    ASSERT_TRUE(WaitFor([&] {
        advanceMs(400);
        note();
        return !window.m_bOpenFile;
    }, 60000));
    EXPECT_EQ(played, TheRecordings().paths);
    EXPECT_FALSE(manager->TimeBar().MarkerActive(0));
    EXPECT_EQ(window.m_strTime, "0000-00-00 00:00:00");
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);
    EXPECT_EQ(boxes, 0);
}

TEST_F(LocalPlayScreen, PicksInsideInAnotherFileAndInAGapSeekThere) {
    fillRow(2);
    zoomToTen();
    TLocalPlayDlg& window = manager->PlayDlg(2);
    manager->PlayWindow(2);
    ASSERT_TRUE(window.m_bOpenFile);
    advanceMs(1000);

    // Inside the playing file: the selection moves to window 2 first, then it seeks.
    ASSERT_EQ(manager->m_nSelWnd, 0);
    pick(2, 5);
    ASSERT_TRUE(WaitFor([&] { return manager->TimeBar().MarkerActive(2); }));
    EXPECT_EQ(manager->m_nSelWnd, 2);
    EXPECT_EQ(window.m_nFileIndex, 0);
    const timebar::Hms picked = manager->TimeBar().PickedTime();
    tick(window);
    EXPECT_NEAR(secondsOf(window.m_strTime), picked.minute * 60 + picked.second, 1) << window.m_strTime.toStdString();

    // In another file: that file opens at the picked time.
    pick(2, 34);
    ASSERT_TRUE(WaitFor([&] { return window.m_nFileIndex == 1 && manager->TimeBar().MarkerActive(2); }));
    const timebar::Hms second = manager->TimeBar().PickedTime();
    ASSERT_GE(second.second, 30);
    advanceMs(80);
    tick(window);
    EXPECT_NEAR(secondsOf(window.m_strTime), second.second, 1) << window.m_strTime.toStdString();

    // In the gap before the third file: it opens at its start.
    pick(2, 50);
    ASSERT_TRUE(WaitFor([&] { return window.m_nFileIndex == 2 && manager->TimeBar().MarkerActive(2); }));
    EXPECT_EQ(window.m_strTime, "2026-12-14 10:01:00");
    EXPECT_EQ(window.m_strFileName, TheRecordings().paths[2]);

    // After the last file: nothing opens, the marker comes back.
    pick(2, 200);
    ASSERT_TRUE(WaitFor([&] { return manager->TimeBar().MarkerActive(2); }));
    EXPECT_EQ(window.m_nFileIndex, 2);
}

TEST_F(LocalPlayScreen, SpeedCarriesOverAndSingleFrameReturnsToNormal) {
    fillRow(0);
    TLocalPlayDlg& window = manager->PlayDlg(0);
    manager->PlayWindow(0);
    // The slider released at 54 snaps to 50: +2.
    PostMsg(&manager->ToolDlg(), WM_SLIDER_POS_CHANGED, kSpeedSlider, 54);
    ASSERT_TRUE(WaitFor([&] { return window.m_nSpeed == 2; }));
    EXPECT_EQ(manager->ToolDlg().SpeedSlider().GetPos(), 50);
    ASSERT_TRUE(WaitFor([&] {
        advanceMs(400);
        return window.m_nFileIndex == 1;
    }, 60000));
    EXPECT_EQ(window.m_nSpeed, 2);
    EXPECT_EQ(window.m_nSpeedPos, 50);
    EXPECT_EQ(manager->ToolDlg().SpeedSlider().GetPos(), 50);

    // Paused, then single frame: stepping at normal speed; Play goes on at normal speed.
    manager->ToolDlg().OnCommand(kPause);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 4);
    manager->ToolDlg().OnCommand(kOneByOne);
    EXPECT_TRUE(window.m_bOneByOne);
    EXPECT_FALSE(window.m_bPause);
    EXPECT_EQ(window.m_nSpeed, 0);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 3);
    EXPECT_FALSE(manager->ToolDlg().SpeedSlider().IsEnabled());
    EXPECT_TRUE(manager->ToolDlg().Button(kOneByOne)->IsChecked());
    manager->ToolDlg().OnCommand(kPlay);
    EXPECT_FALSE(window.m_bOneByOne);
    EXPECT_TRUE(window.m_bPlaying);
    EXPECT_EQ(window.m_nSpeed, 0);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 2);
}

TEST_F(LocalPlayScreen, StopAllLeavesEveryWindowIdleAndWindowZeroSelected) {
    for (int row = 0; row < 4; ++row) {
        fillRow(row, 1);
        manager->PlayWindow(row);
    }
    manager->SelectWnd(2);
    manager->ToolDlg().OnCommand(kStopAll);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(manager->PlayDlg(i).m_bOpenFile) << i;
    EXPECT_EQ(manager->m_nSelWnd, 0);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);

    // One window: window 0 alone; the others keep their cells for a pick on their rows.
    manager->SelectWnd(2);
    manager->ToolDlg().OnCommand(kOneWindow);
    EXPECT_EQ(manager->m_nSelWnd, 0);
    EXPECT_TRUE(manager->PlayDlg(0).isVisible());
    EXPECT_FALSE(manager->PlayDlg(3).isVisible());
    EXPECT_FALSE(manager->PlayDlg(3).m_rcWnd.isEmpty());
}

TEST_F(LocalPlayScreen, SelectionFrameIsDrawnOverTheNeighboursEdges) {
    const QColor selection(4, 153, 211);
    auto pixel = [&](QPoint at) { return QColor(manager->grab().toImage().pixel(at)); };
    manager->SelectWnd(1);
    const QRect one = manager->PlayDlg(1).m_rcWnd;
    // Window 1's left edge touches window 0: its frame covers window 0's last two columns.
    EXPECT_EQ(pixel(QPoint(one.left() - 1, one.center().y())), selection);
    EXPECT_EQ(pixel(QPoint(one.left() - 2, one.center().y())), selection);
    EXPECT_EQ(pixel(QPoint(one.center().x(), one.bottom() + 2)), selection);  // over window 3's top
    EXPECT_NE(pixel(one.center()), selection);

    // Moving the selection takes the old frame away.
    manager->SelectWnd(2);
    EXPECT_NE(pixel(QPoint(one.left() - 1, one.center().y())), selection);
    const QRect two = manager->PlayDlg(2).m_rcWnd;
    EXPECT_EQ(pixel(QPoint(two.right() + 1, two.center().y())), selection);

    // An enlarged window is framed as well.
    manager->PlayDlg(2).MaxWnd();
    ASSERT_TRUE(manager->m_bOneWndMax);
    const QRect framed = manager->SelectionFrameRect();
    EXPECT_EQ(pixel(QPoint(framed.center().x(), framed.top() - 1)), selection);
    EXPECT_EQ(pixel(QPoint(framed.right() + 1, framed.center().y())), selection);
}

TEST_F(LocalPlayScreen, SnapshotAndClipReadBackWithFfmpeg) {
    TLocalPlayDlg& window = playSelectedUntilTimeShown();
    ASSERT_NE(window.m_strTime, "0000-00-00 00:00:00");

    {
        // The picture is written on the player's thread: the window goes on taking events while
        // the write is held, and the operator is told only once the file is on disk.
        SnapshotWriteGate gate;
        manager->ToolDlg().OnCommand(kCapture);
        ASSERT_TRUE(WaitFor([&] { return gate.arrived() == 1; }));
        bool eventsTaken = false;
        QTimer::singleShot(0, [&] { eventsTaken = true; });
        EXPECT_TRUE(WaitFor([&] { return eventsTaken; }));
        EXPECT_TRUE(notices.empty()) << "told before it was written";
        gate.release();
        ASSERT_TRUE(WaitFor([&] { return !shots.paths.empty() && !notices.empty(); }));
        EXPECT_FALSE(gate.gaveUp()) << "the window waited for the write";
    }
    const QString shot = shots.paths.front();
    EXPECT_TRUE(shot.startsWith(programDir.file("Capture/PlayBack/127.0.0.1_554/CH01/2026-12-14/"))) << shot.toStdString();
    EXPECT_TRUE(shot.endsWith(".jpg"));
    EXPECT_EQ(ReadMediaFile(shot).width, 160);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].endsWith(shot));
    EXPECT_EQ(notices[0], GetLangText(12493) + " " + shot + "|" + shot);  // names the picture, not its folder

    // A picture that cannot be written (a file stands where its folder should be) is reported as
    // a failure with its cause, and nothing reaches the main window.
    QFile blocker(programDir.file("Blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GetLocalPlayHooks().captureFolder = [this] { return programDir.file("Blocked"); };
    manager->ToolDlg().OnCommand(kCapture);
    ASSERT_TRUE(WaitFor([&] { return notices.size() == 2; }));
    EXPECT_TRUE(notices[1].startsWith(GetLangText(10148) + " ")) << notices[1].toStdString();
    EXPECT_TRUE(notices[1].contains(GetLangText(12481).section('%', 0, 0))) << notices[1].toStdString();
    EXPECT_TRUE(notices[1].endsWith('|'));
    EXPECT_EQ(shots.paths.size(), 1u);

    const QString shownTime = window.m_strTime;
    manager->ToolDlg().OnCommand(kRecCut);
    ASSERT_TRUE(window.m_bRecCut);
    EXPECT_FALSE(manager->TimeBar().MarkerActive(1));  // no picks while a clip runs
    advanceMs(2000);
    manager->ToolDlg().OnCommand(kRecCut);
    EXPECT_FALSE(window.m_bRecCut);
    ASSERT_EQ(shownClips.size(), 1u);
    const QString expected = programDir.file("Clip/Local/2026_12_14/127.0.0.1_554_CH01_") +
                             shownTime.mid(11).replace(':', '_') + ".avi";
    EXPECT_EQ(shownClips[0], expected);
    EXPECT_GT(VideoPacketsIn(expected), 10);
}

// On a full disk a picture is told as not saved, with the disk's state, and leaves no file; a
// clip the disk fills under is told as a failure with what it kept, under a name that says so.
TEST_F(LocalPlayScreen, APictureAndAClipOnAFullDiskAreToldWithWhatIsKept) {
    QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/LanTable.xml"), programDir.file("LanTable.xml"));
    g_UiTextTable.Load();
    ASSERT_FALSE(GetLangText(12480).isEmpty());
    TLocalPlayDlg& window = playSelectedUntilTimeShown();
    ASSERT_NE(window.m_strTime, "0000-00-00 00:00:00");
    const QString captures = programDir.file("Capture");
    ASSERT_TRUE(QDir().mkpath(captures));
    {
        SmallDisk disk(captures, "256k");
        const QString day = captures + "/PlayBack/127.0.0.1_554/CH01/2026-12-14";
        ASSERT_TRUE(QDir().mkpath(day));
        if (!disk.fill()) GTEST_SKIP() << "mounting a small file system needs root";
        manager->ToolDlg().OnCommand(kCapture);
        ASSERT_TRUE(WaitFor([&] { return notices.size() == 1; }));
        EXPECT_TRUE(notices[0].startsWith(GetLangText(10148) + " ")) << notices[0].toStdString();
        EXPECT_TRUE(notices[0].contains(GetLangText(12480).arg(QDir::toNativeSeparators(day)))) << notices[0].toStdString();
        EXPECT_EQ(FilesLeftBelow(captures), QStringList{});
        EXPECT_TRUE(shots.paths.empty());
    }

    const QString clips = programDir.file("Clip");
    ASSERT_TRUE(QDir().mkpath(clips));
    SmallDisk disk(clips, "4m");
    ASSERT_TRUE(disk.mounted());
    manager->ToolDlg().OnCommand(kRecCut);
    ASSERT_TRUE(window.m_bRecCut);
    const QString clip = window.m_strCutFile;
    advanceMs(2000);
    ASSERT_TRUE(disk.fill());
    advanceMs(2000);
    manager->ToolDlg().OnCommand(kRecCut);
    EXPECT_FALSE(window.m_bRecCut);
    EXPECT_TRUE(shownClips.empty()) << "a cut clip is not shown as made";
    ASSERT_EQ(boxes, 1);
    EXPECT_TRUE(lastBox.contains(GetLangText(12480).arg(QDir::toNativeSeparators(QFileInfo(clip).path()))))
        << lastBox.toStdString();
    EXPECT_FALSE(QFileInfo::exists(clip));
    const QString kept = IncompleteFileName(clip);
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("holds ([0-9.]+) s of the ([0-9.]+) s asked")).match(lastBox);
    ASSERT_TRUE(told.hasMatch()) << lastBox.toStdString();
    EXPECT_TRUE(lastBox.contains(QDir::toNativeSeparators(kept))) << lastBox.toStdString();
    const MediaFileFacts facts = ReadMediaFile(kept);
    EXPECT_GT(facts.videoPackets, 0);
    EXPECT_NEAR(told.captured(1).toDouble(), facts.seconds, 0.15);
    EXPECT_GT(told.captured(2).toDouble(), told.captured(1).toDouble() + 0.5);
    EXPECT_EQ(FilesLeftBelow(clips), QStringList{kept});

    // A clip asked for on the full disk does not start, and says why.
    manager->ToolDlg().OnCommand(kRecCut);
    EXPECT_FALSE(window.m_bRecCut);
    ASSERT_EQ(boxes, 2);
    EXPECT_TRUE(lastBox.startsWith(GetLangText(11125) + ' ')) << lastBox.toStdString();
    EXPECT_TRUE(lastBox.contains(GetLangText(12480).arg(QDir::toNativeSeparators(QFileInfo(clip).path()))))
        << lastBox.toStdString();
    EXPECT_EQ(FilesLeftBelow(clips), QStringList{kept});
}

// Pictures taken at once (within one second) by one window and by two are files of their own,
// each by the name the operator is told.
TEST_F(LocalPlayScreen, PicturesOfOneSecondAreAllKept) {
    for (int index : {0, 1}) {
        fillRow(index);
        manager->PlayWindow(index);
    }
    advanceMs(1200);
    for (int index : {0, 1})
        ASSERT_TRUE(WaitFor([&] {
            tick(manager->PlayDlg(index));
            return manager->PlayDlg(index).m_strTime != "0000-00-00 00:00:00";
        }));
    for (int index : {0, 1, 1}) {
        manager->SelectWnd(index);
        manager->ToolDlg().OnCommand(kCapture);
    }
    ASSERT_TRUE(WaitFor([&] { return shots.paths.size() == 3 && notices.size() == 3; }));
    QStringList names(shots.paths.begin(), shots.paths.end());
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3) << names.join(' ').toStdString();
    // Each picture is told by its own name; two windows' players may finish in either order.
    for (const QString& shot : names)
        EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [&](const QString& notice) { return notice.endsWith(shot); }), 1)
            << shot.toStdString();
    for (const QString& shot : names) EXPECT_EQ(ReadMediaFile(shot).width, 160) << shot.toStdString();
}

// Two clips of one shown second are both kept: the later one gets a counter before ".avi".
TEST_F(LocalPlayScreen, TwoClipsOfOneSecondAreBothKept) {
    TLocalPlayDlg& window = playSelectedUntilTimeShown();
    ASSERT_NE(window.m_strTime, "0000-00-00 00:00:00");
    manager->ToolDlg().OnCommand(kPause);
    const QString shownTime = window.m_strTime;
    for (int clip = 0; clip < 2; ++clip) {
        manager->ToolDlg().OnCommand(kRecCut);
        ASSERT_TRUE(window.m_bRecCut);
        manager->ToolDlg().OnCommand(kRecCut);
    }
    ASSERT_EQ(window.m_strTime, shownTime);
    const QString first = programDir.file("Clip/Local/2026_12_14/127.0.0.1_554_CH01_") +
                          QString(shownTime.mid(11)).replace(':', '_') + ".avi";
    EXPECT_EQ(shownClips, (std::vector<QString>{first, NumberedFileName(first, 2)}));
    for (const QString& clip : shownClips) EXPECT_GT(VideoPacketsIn(clip), 0) << clip.toStdString();
}

TEST_F(LocalPlayScreen, SoundPlaysInOneWindowAtATime) {
    fillRow(0, 1);
    fillRow(1, 1);
    manager->PlayWindow(0);
    manager->PlayWindow(1);
    manager->SelectWnd(0);
    manager->ToolDlg().OnCommand(kSound);
    EXPECT_TRUE(manager->PlayDlg(0).m_bSound);
    EXPECT_EQ(manager->m_nSoundWnd, 0);
    manager->PlayDlg(1).OnSelectClick();
    manager->ToolDlg().OnCommand(kSound);
    EXPECT_FALSE(manager->PlayDlg(0).m_bSound);
    EXPECT_TRUE(manager->PlayDlg(1).m_bSound);
    EXPECT_EQ(manager->m_nSoundWnd, 1);
    EXPECT_TRUE(manager->ToolDlg().Button(kSound)->IsChecked());
}

TEST_F(LocalPlayScreen, DeletedRowFileIsSkippedAndClosingHidesAndEmptiesIdleRows) {
    TempDir scratch;
    const QString gone = scratch.file("gone.avi");
    ASSERT_TRUE(QFile::copy(TheRecordings().paths[0], gone));
    CVideoRecordTimeCtrl& bar = manager->TimeBar();
    bar.AddWndRecTimeRgn(3, RowFile(gone, 0));
    bar.AddWndRecTimeRgn(3, RowFile(TheRecordings().paths[1], 30));
    QFile::remove(gone);
    manager->PlayWindow(3);
    // Play moves on to the next file without asking.
    ASSERT_TRUE(WaitFor([&] { return manager->PlayDlg(3).m_bOpenFile; }));
    EXPECT_EQ(manager->PlayDlg(3).m_nFileIndex, 1);
    EXPECT_EQ(boxes, 0);

    fillRow(0);
    manager->CloseManager();
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(manager->PlayDlg(3).m_bOpenFile);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 0);
    manager->show();
    EXPECT_EQ(bar.GetFileCount(0), 0);
    EXPECT_EQ(bar.GetFileCount(3), 0);
}

// "Play the next file?" answered Yes moves on; after the last file the row ends, it is never
// tried again from its start.
TEST_F(LocalPlayScreen, UnplayableFilesAskOnceEachAndTheLastEndsTheRow) {
    TempDir scratch;
    CVideoRecordTimeCtrl& bar = manager->TimeBar();
    for (int i = 0; i < 3; ++i) {
        const QString broken = scratch.file(QString("broken%1.avi").arg(i));
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(700000, char(0x5a)));
        file.close();
        bar.AddWndRecTimeRgn(1, RowFile(broken, 30 * i));
    }
    manager->SelectWnd(1);
    manager->PlayWindow(1);
    TLocalPlayDlg& window = manager->PlayDlg(1);
    // A busy machine takes its time over three failed opens; the row has ended once the second
    // question was answered and no file is open. A third question would still arrive meanwhile.
    ASSERT_TRUE(WaitFor([&] { return boxes >= 2 && !window.m_bOpenFile && manager->ToolDlg().ToolState() == 1; }, 60000));
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(boxes, 2);  // the first file's failure moves on unasked; the second and third ask
    EXPECT_EQ(lastBox, GetLangText(11097));
    EXPECT_FALSE(window.m_bOpenFile);
    EXPECT_EQ(window.m_lPort, 0);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);
}

// The tool bar shows the selected window: another window's row ending leaves it as it is,
// with pause, stop, capture and clip of the playing window usable.
TEST_F(LocalPlayScreen, AnotherWindowsRowEndingLeavesTheToolBarOfTheSelectedOne) {
    fillRow(0);
    fillRow(1, 1);
    manager->SelectWnd(0);
    manager->PlayWindow(0);
    advanceMs(4000);  // row 1's file then ends halfway through one of row 0's
    manager->SelectWnd(1);
    manager->PlayWindow(1);
    manager->PlayDlg(0).OnSelectClick();
    TLocalPlayDlg& other = manager->PlayDlg(1);
    ASSERT_TRUE(other.m_bOpenFile);
    ASSERT_TRUE(WaitFor([&] {
        advanceMs(400);
        return !other.m_bOpenFile;
    }, 30000));
    EXPECT_TRUE(manager->PlayDlg(0).m_bOpenFile);
    EXPECT_EQ(manager->ToolDlg().ToolState(), 2);
    for (int id : {kPause, kStop, kCapture, kRecCut}) EXPECT_TRUE(manager->ToolDlg().Button(id)->isEnabled()) << id;
}

// Enlarged window 0, row 2 selected, then four windows: one layout, nothing left enlarged.
TEST_F(LocalPlayScreen, FourWindowsAfterAnEnlargementAndAnotherRowLeavesNoneEnlarged) {
    fillRow(0, 1);
    fillRow(2, 1);
    manager->SelectWnd(0);
    TLocalPlayDlg& first = manager->PlayDlg(0);
    QTest::mouseDClick(&first.Video(), Qt::LeftButton);
    ASSERT_TRUE(first.m_bMaxWnd);
    manager->SelectWnd(2);
    manager->ToolDlg().OnCommand(kFourWindows);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(manager->PlayDlg(i).m_bMaxWnd) << i;
        EXPECT_TRUE(manager->PlayDlg(i).isVisible()) << i;
    }
    EXPECT_FALSE(manager->m_bOneWndMax);
    manager->resize(1200, 760);
    EXPECT_EQ(first.geometry(), first.m_rcWnd);
    EXPECT_TRUE(manager->PlayDlg(3).isVisible());
}

// The vertical-blank item is left out: it had nothing to switch. A right click on a playing
// window opens no menu that would tick and change nothing.
TEST_F(LocalPlayScreen, ARightClickOnAPlayingWindowOpensNoMenu) {
    fillRow(0, 1);
    manager->PlayWindow(0);
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(window.m_bOpenFile);
    bool menuShown = false;
    QTimer::singleShot(300, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    const QPoint at = window.rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &request);
    WaitFor([] { return false; }, 400);
    EXPECT_FALSE(menuShown);
}

// The caption shows the playing file's name whole: a line taller than the title strip cut the
// underscores of a record file's name off, so it read with blanks.
TEST_F(LocalPlayScreen, CaptionLineFitsTheTitleStripSoAFileNameReadsWhole) {
    fillRow(0, 1);
    manager->PlayWindow(0);
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(window.m_bOpenFile);
    ASSERT_TRUE(window.CaptionText().contains(QLatin1Char('_')));
    const CColorStatic* caption = nullptr;
    for (const CColorStatic* label : window.findChildren<CColorStatic*>())
        if (label->text() == window.CaptionText()) caption = label;
    ASSERT_TRUE(caption);
    EXPECT_LE(caption->fontMetrics().height(), caption->contentsRect().height());
    EXPECT_GE(caption->fontMetrics().height(), 9) << "still readable";
}

// The caption names the playing file, not the start of its folder's path that all files of a
// row share; a window too narrow for the name cuts it in the middle, and the path is the tool tip.
TEST_F(LocalPlayScreen, CaptionShowsTheFileNameCutInTheMiddleAndThePathAsToolTip) {
    fillRow(0, 1);
    manager->PlayWindow(0);
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(window.m_bOpenFile);
    const QString path = TheRecordings().paths[0];
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(window.CaptionText(), name);
    EXPECT_EQ(window.CaptionToolTip(), QDir::toNativeSeparators(path));

    manager->resize(820, 600);  // four windows: each caption narrower than the name
    ASSERT_TRUE(WaitFor([&] { return window.CaptionText() != name; }));
    const QString shown = window.CaptionText();
    EXPECT_TRUE(shown.startsWith(name.left(4))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".avi"))) << shown.toStdString();
    const CColorStatic* caption = nullptr;
    for (const CColorStatic* label : window.findChildren<CColorStatic*>())
        if (label->text() == shown) caption = label;
    ASSERT_TRUE(caption);
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(shown), caption->contentsRect().width());
    EXPECT_EQ(window.CaptionToolTip(), QDir::toNativeSeparators(path));

    manager->resize(1280, 800);
    EXPECT_TRUE(WaitFor([&] { return window.CaptionText() == name; }));  // whole again once there is room
    window.StopPlay();
    EXPECT_TRUE(window.CaptionToolTip().isEmpty());
}

TEST_F(LocalPlayScreen, ScreenshotOfFourWindowsPlaying) {
    for (int row = 0; row < 4; ++row) {
        fillRow(row);
        manager->PlayWindow(row);
    }
    advanceMs(1500);
    for (int row = 0; row < 4; ++row) tick(manager->PlayDlg(row));
    ASSERT_TRUE(WaitFor([&] { return !manager->PlayDlg(3).Video().currentFrame().isNull(); }));
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(manager->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/local_playback.png")));
}

}  // namespace
