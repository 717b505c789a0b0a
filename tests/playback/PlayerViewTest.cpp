// The player view on real record files written by the test: the play bar steers the selected
// window, windows stop at the end of their files, captures and clips land where the settings say
// and read back with FFmpeg, and the finished list takes local files and plays them.
#include "platform/FreeFileName.h"
#include "PlaybackTestSupport.h"
#include "Style/CBitmapSlider.h"
#include "common/MediaFileFacts.h"
#include "common/ReadOnlyPath.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "foundation/MyMessageBox.h"
#include "platform/Messages.h"
#include "platform/VideoSurface.h"
#include "playback/CAboutDlg.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CImageDlg.h"
#include "playback/CKVMediaSlider.h"
#include "playback/CKVPlayerView.h"
#include "playback/CPngButton.h"
#include "playback/CSortListCtrl.h"
#include "playback/PlaybackFileNames.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "foundation/DesktopSeams.h"
#include "playback/TDlgConfig.h"
#include "playback/TLocalPlayToolDlg.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// Record files shared by the tests of this file: written once.
struct Recordings {
    TempDir dir;
    QString tenSeconds, twoSeconds;
    Recordings() {
        tenSeconds = dir.file(QStringLiteral("192.168.1.20_CH03_10_15_30.avi"));
        twoSeconds = dir.file(QStringLiteral("short.avi"));
        fixtures::Recording ten;
        ten.pictures = 250;
        fixtures::Recording two;
        two.pictures = 50;
        fixtures::WriteAvi(tenSeconds, ten);
        fixtures::WriteAvi(twoSeconds, two);
    }
};
const Recordings& Files() {
    static const Recordings recordings;
    return recordings;
}

class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(Files().tenSeconds));
        savedLanguage = UseEnglishPlaybackTexts();
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            messages.append(message);
            return 1;
        });
        SetRevealAnswer([this](const QString& path) { revealed.append(path); });
        window.SetFolders(folders.file(QStringLiteral("capture")), folders.file(QStringLiteral("clip")),
                          folders.file(QStringLiteral("download")));
        window.AllowLocalFiles(true);  // a user who may play local recordings
        window.OnInitDialog();
        window.setWindowState(Qt::WindowNoState);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        view = window.PlayerView();
        bar = view->PlayBar();
    }
    void TearDown() override {
        MyMessageBox::SetAnswerFunction({});
        SetRevealAnswer({});
        SetOpenFilesAnswer({});
        SetFolderAnswer({});
        g_nLanguageID = savedLanguage;
    }

    int PictureShown(int index) const { return fixtures::ReadNumber(view->Window(index)->Video()->currentFrame()); }
    bool ReachesSecond(int index, int second) {
        return WaitFor([&] { return view->Window(index)->GetPositionSeconds() >= second; }, 15000);
    }

    TempProgramDir folders;
    int savedLanguage = 0;
    QStringList messages;
    QStringList revealed;
    CDlgPlayBackX window;
    CKVPlayerView* view = nullptr;
    TLocalPlayToolDlg* bar = nullptr;
};

TEST_F(PlayerViewTest, AnUnselectedWindowStopsAtItsEnd) {
    view->SelectWindow(3);
    ASSERT_TRUE(view->PlayLocalFile(Files().twoSeconds));
    EXPECT_EQ(bar->State(), kPlayBarPlaying);
    EXPECT_EQ(view->SelectedTotal(), 2);
    view->SelectWindow(0);
    EXPECT_EQ(bar->State(), kPlayBarIdle);
    ASSERT_TRUE(WaitFor([&] { return view->Window(3)->IsIdle(); }));
    EXPECT_EQ(bar->TimeText(), QStringLiteral("00:00/00:00"));
    EXPECT_TRUE(view->Window(3)->Title().isEmpty());
    EXPECT_EQ(view->Window(3)->LocalHandle(), 0);
}

TEST_F(PlayerViewTest, PausePlaySeekSpeedAndSingleFrame) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    CImageDlg* w = view->Window(0);
    EXPECT_EQ(bar->TimeLine()->GetRangeMax(), 10);
    ASSERT_TRUE(ReachesSecond(0, 1));
    EXPECT_TRUE(WaitFor([&] { return bar->TimeText().startsWith(QStringLiteral("00:01/00:10")); }));

    bar->OnCommand(TLocalPlayToolDlg::kPause);
    EXPECT_EQ(bar->State(), kPlayBarPaused);
    QTest::qWait(100);  // a picture already on its way to the window may still arrive
    const int held = PictureShown(0);
    QTest::qWait(300);
    EXPECT_EQ(PictureShown(0), held);

    // A seek from the time line plays on from there, also when the window was paused.
    PostMsg(bar, WM_SLIDER_POS_CHANGED, TLocalPlayToolDlg::kTimeLine, 6);
    ASSERT_TRUE(ReachesSecond(0, 6));
    EXPECT_FALSE(w->IsPaused());
    EXPECT_LE(w->GetPositionSeconds(), 8);

    // Dropping the speed slider at 44 snaps to 40: twice as fast.
    PostMsg(bar, WM_SLIDER_POS_CHANGED, TLocalPlayToolDlg::kSpeedSlider, 44);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->SpeedSlider()->GetPos(), 40);
    EXPECT_EQ(w->SpeedStep(), 1);
    int step = 0;
    QM_GetSpeed(w->LocalHandle(), &step);
    EXPECT_EQ(step, 1);

    // Single frames: each press shows exactly the next picture.
    bar->OnCommand(TLocalPlayToolDlg::kSingleFrame);
    EXPECT_EQ(bar->State(), kPlayBarSingleFrame);
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    QTest::qWait(200);
    const int first = PictureShown(0);
    bar->OnCommand(TLocalPlayToolDlg::kSingleFrame);
    EXPECT_TRUE(WaitFor([&] { return PictureShown(0) == first + 1; }, 5000)) << first << " " << PictureShown(0);
    // Play leaves single frames and plays on at the window's speed.
    bar->OnCommand(TLocalPlayToolDlg::kPlay);
    EXPECT_EQ(bar->State(), kPlayBarPlaying);
    EXPECT_FALSE(w->IsSingleFrame());
    EXPECT_TRUE(WaitFor([&] { return PictureShown(0) > first + 10; }, 5000));

    // Selecting another window and back shows this window's speed again.
    view->SelectWindow(1);
    EXPECT_EQ(bar->SpeedSlider()->GetPos(), 30);
    view->SelectWindow(0);
    EXPECT_EQ(bar->SpeedSlider()->GetPos(), 40);
    bar->OnCommand(TLocalPlayToolDlg::kStop);
    EXPECT_TRUE(w->IsIdle());
    EXPECT_EQ(bar->State(), kPlayBarIdle);
    EXPECT_EQ(bar->SpeedSlider()->GetPos(), 30);
}

TEST_F(PlayerViewTest, CaptureAndDownloadsGoIntoTheFoldersChosenInSettings) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    const QString chosen = folders.file(QStringLiteral("newcapture"));
    QDir().mkpath(chosen);
    SetFolderAnswer([&](const QString&) { return chosen; });
    EXPECT_EQ(view->DownloadFolder(), folders.file(QStringLiteral("download")));  // the one the settings show
    {
        TDlgConfig settings(&window);
        EXPECT_EQ(settings.Field(TDlgConfig::kDownloadField), QDir::toNativeSeparators(view->DownloadFolder()));
        EXPECT_EQ(settings.Field(TDlgConfig::kCaptureField), QDir::toNativeSeparators(window.CaptureFolder()));
        settings.OnCommand(TDlgConfig::kCaptureButton);
        settings.OnCommand(TDlgConfig::kDownloadButton);
        settings.reject();
    }
    EXPECT_EQ(window.CaptureFolder(), chosen);
    // The download folder chosen is where the next downloads go.
    EXPECT_EQ(window.DownloadFolder(), chosen);
    EXPECT_EQ(view->DownloadFolder(), chosen);
    EXPECT_EQ(QSettings(PlaybackSettingsFile(), QSettings::IniFormat).value(QStringLiteral("Capture/Path")).toString(),
              chosen);

    // The picture is written on the player's thread; the box that names it comes once it is on disk.
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 5));
    CImageDlg::SetClock([now] { return now; });
    const QString picture = CapturePicturePath(chosen, now);
    int widthWhenTold = 0;
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString&, unsigned) {
        messages.append(message);
        widthWhenTold = ReadMediaFile(picture).width;
        return 1;
    });
    messages.clear();
    bar->OnCommand(TLocalPlayToolDlg::kCapture);
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(picture))) << qPrintable(messages[0]);
    EXPECT_EQ(widthWhenTold, 320);

    // A day folder that cannot be made (a file holds its name) is told, and nothing is written.
    const QDateTime nextDay = now.addDays(1);
    CImageDlg::SetClock([nextDay] { return nextDay; });
    const QString dayFolder = QFileInfo(CapturePicturePath(chosen, nextDay)).path();
    QFile blocker(dayFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = FilesBelow(chosen);
    bar->OnCommand(TLocalPlayToolDlg::kCapture);
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[1], GetPlaybackText(10087));
    EXPECT_EQ(FilesBelow(chosen), before);
    CImageDlg::SetClock({});
}

// Every capture is a file of its own, by the name the operator is told: two windows within one
// second, and one window twice. A capture folder that went away is made again where it was set;
// with none set, nothing is written anywhere.
TEST_F(PlayerViewTest, PicturesOfOneSecondAreFilesOfTheirOwnInTheFolderSet) {
    for (int index : {0, 1}) {
        view->SelectWindow(index);
        ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
        ASSERT_TRUE(WaitFor([&] { return PictureShown(index) >= 0; }));
    }
    const QDateTime now(QDate(2026, 12, 17), QTime(3, 19, 46));
    CImageDlg::SetClock([now] { return now; });
    // The capture folder went away while the window was open.
    ASSERT_TRUE(QDir(window.CaptureFolder()).removeRecursively());
    const QString named = CapturePicturePath(window.CaptureFolder(), now);
    const struct {
        int window;
        const char* file;
    } presses[] = {{0, ""}, {1, "_2"}, {1, "_3"}};
    QStringList told;
    for (const auto& press : presses) {
        view->SelectWindow(press.window);
        messages.clear();
        bar->OnCommand(TLocalPlayToolDlg::kCapture);
        ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
        const QString expected = named.left(named.size() - 4) + press.file + ".jpg";
        EXPECT_EQ(messages[0], GetPlaybackText(10088).replace("%s", QDir::toNativeSeparators(expected)));
        EXPECT_EQ(ReadMediaFile(expected).width, 320) << qPrintable(expected);
        told << expected;
    }
    QStringList written = FilesBelow(window.CaptureFolder());
    written.sort();
    EXPECT_EQ(written, told);

    // No capture folder at all: told, and nothing lands at the root of the file system.
    window.SetFolders(QString(), window.ClipFolder(), window.DownloadFolder());
    messages.clear();
    bar->OnCommand(TLocalPlayToolDlg::kCapture);
    EXPECT_EQ(messages, QStringList{GetPlaybackText(10087)});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Playback/2026_12_17/03_19_46.jpg")));
    CImageDlg::SetClock({});
}

TEST_F(PlayerViewTest, AClipReadsBackAtItsLengthAndStopShowsIt) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    CImageDlg* w = view->Window(0);
    ASSERT_TRUE(w->IsClipRecording()) << qPrintable(messages.join('|'));
    EXPECT_EQ(bar->Button(TLocalPlayToolDlg::kClip)->FontWeight(), 700);
    const QString clip = w->ClipPath();
    // Named like the recording, in its day folder below the clip folder.
    EXPECT_TRUE(clip.startsWith(window.ClipFolder() + QStringLiteral("/Local/"))) << qPrintable(clip);
    EXPECT_TRUE(QFileInfo(clip).fileName().startsWith(QStringLiteral("192.168.1.20_CH03_10_15_3"))) << qPrintable(clip);
    const int from = w->GetPositionSeconds();
    ASSERT_TRUE(ReachesSecond(0, from + 5));
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    EXPECT_EQ(revealed, QStringList{clip});
    const MediaFileFacts facts = ReadMediaFile(clip);
    EXPECT_TRUE(facts.opened);
    EXPECT_NEAR(facts.seconds, 5.0, 1.2);

    // A stop while a clip records ends the clip and shows it; the next clip is a new one.
    revealed.clear();
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    ASSERT_TRUE(w->IsClipRecording());
    const QString second = w->ClipPath();
    QTest::qWait(1100);
    bar->OnCommand(TLocalPlayToolDlg::kStop);
    EXPECT_EQ(revealed, QStringList{second});
    EXPECT_FALSE(w->IsClipRecording());
    EXPECT_EQ(bar->Button(TLocalPlayToolDlg::kClip)->FontWeight(), 400);
    EXPECT_TRUE(ReadMediaFile(second).opened);
}

// A clip folder that went away is made again where it was set; with none set, a clip is refused
// and nothing is written.
TEST_F(PlayerViewTest, AClipGoesIntoTheClipFolderSetOrNowhere) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    CImageDlg* w = view->Window(0);
    ASSERT_TRUE(QDir(window.ClipFolder()).removeRecursively());
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    ASSERT_TRUE(w->IsClipRecording()) << qPrintable(messages.join('|'));
    EXPECT_TRUE(w->ClipPath().startsWith(window.ClipFolder() + "/Local/")) << qPrintable(w->ClipPath());
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    EXPECT_TRUE(ReadMediaFile(w->ClipPath()).opened);

    window.SetFolders(window.CaptureFolder(), QString(), window.DownloadFolder());
    messages.clear();
    bar->OnCommand(TLocalPlayToolDlg::kClip);
    EXPECT_FALSE(w->IsClipRecording());
    EXPECT_EQ(messages, QStringList{GetPlaybackText(10090)});
    EXPECT_TRUE(FilesBelow(QStringLiteral("/Local")).isEmpty());
}

// Two clips of one second are both kept: the later one gets a counter before ".avi".
TEST_F(PlayerViewTest, TwoClipsOfOneSecondAreBothKept) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    bar->OnCommand(TLocalPlayToolDlg::kPause);
    CImageDlg* w = view->Window(0);
    QStringList clips;
    for (int clip = 0; clip < 2; ++clip) {
        bar->OnCommand(TLocalPlayToolDlg::kClip);
        ASSERT_TRUE(w->IsClipRecording()) << qPrintable(messages.join('|'));
        clips << w->ClipPath();
        bar->OnCommand(TLocalPlayToolDlg::kClip);
    }
    EXPECT_EQ(revealed, clips);
    EXPECT_EQ(clips[1], NumberedFileName(clips[0], 2));
    for (const QString& clip : clips) EXPECT_TRUE(ReadMediaFile(clip).opened) << qPrintable(clip);
}

// A picture or clip the disk does not take is told as a failure naming the file and the cause,
// and no file that is not whole is left or named: a full disk, a read-only one, a folder taken
// away while a clip runs. What a clip kept before the disk filled stays under a name that says so.
TEST_F(PlayerViewTest, PicturesAndClipsTheDiskDoesNotTakeAreToldWithTheirCause) {
    ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(0) >= 0; }));
    CImageDlg* w = view->Window(0);
    const QDateTime now(QDate(2026, 12, 17), QTime(3, 19, 46));
    CImageDlg::SetClock([now] { return now; });
    const QString captures = window.CaptureFolder();
    const QString picture = CapturePicturePath(captures, now);
    const QString pictureFolder = QDir::toNativeSeparators(QFileInfo(picture).path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    const struct {
        const char* what;
        int cause;
    } pictureCases[] = {{"full disk", 12480}, {"read-only disk", 12482}};
    for (const auto& c : pictureCases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(captures, "256k");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
        std::unique_ptr<ReadOnlyPath> readOnly;
        if (c.cause == 12480) {
            if (!disk.fill()) GTEST_SKIP() << "mounting a small file system needs root";
        } else {
            readOnly = std::make_unique<ReadOnlyPath>(captures);
            if (!readOnly->refused()) GTEST_SKIP() << "a read-only folder needs root or a user permissions stop";
        }
        messages.clear();
        bar->OnCommand(TLocalPlayToolDlg::kCapture);
        ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
        EXPECT_TRUE(messages[0].startsWith(GetPlaybackText(10089))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(GetPlaybackText(12485).arg(QDir::toNativeSeparators(picture))))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(GetPlaybackText(c.cause).arg(pictureFolder))) << messages[0].toStdString();
        EXPECT_EQ(FilesLeftBelow(captures), QStringList{}) << "no empty or cut picture";
    }
    CImageDlg::SetClock({});

    const QString clips = window.ClipFolder();
    ASSERT_TRUE(QDir().mkpath(clips));
    for (const bool diskFills : {true, false}) {
        SCOPED_TRACE(diskFills ? "the disk fills" : "the folder is taken away");
        SmallDisk disk(clips, "4m");
        if (diskFills && !disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
        messages.clear();
        revealed.clear();
        bar->OnCommand(TLocalPlayToolDlg::kClip);
        ASSERT_TRUE(w->IsClipRecording()) << qPrintable(messages.join('|'));
        const QString clip = w->ClipPath();
        QTest::qWait(1500);  // a second of it on disk
        if (diskFills)
            ASSERT_TRUE(disk.fill());
        else
            ASSERT_TRUE(QDir(QFileInfo(clip).path()).removeRecursively());
        QTest::qWait(1500);
        bar->OnCommand(TLocalPlayToolDlg::kClip);
        EXPECT_FALSE(w->IsClipRecording());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(revealed, QStringList{}) << "a cut clip is not shown as made";
        const QString folder = QDir::toNativeSeparators(QFileInfo(clip).path());
        EXPECT_TRUE(messages[0].contains(GetPlaybackText(diskFills ? 12480 : 12481).arg(folder))) << messages[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(clip)) << "nothing under the clip's own name";
        const QString kept = IncompleteFileName(clip);
        if (diskFills && QFileInfo::exists(kept)) {
            // What reached the disk plays, for as long as the message says.
            const MediaFileFacts facts = ReadMediaFile(kept);
            EXPECT_GT(facts.videoPackets, 0);
            const QRegularExpressionMatch told =
                QRegularExpression(QStringLiteral("holds ([0-9.]+) s of the ([0-9.]+) s asked")).match(messages[0]);
            ASSERT_TRUE(told.hasMatch()) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(kept))) << messages[0].toStdString();
            EXPECT_NEAR(told.captured(1).toDouble(), facts.seconds, 0.15);
            EXPECT_GT(told.captured(2).toDouble(), told.captured(1).toDouble() + 0.5);
            EXPECT_EQ(FilesLeftBelow(clips), QStringList{kept});
        } else {
            EXPECT_TRUE(messages[0].startsWith(GetPlaybackText(12487).section('%', 0, 0))) << messages[0].toStdString();
            EXPECT_EQ(FilesLeftBelow(clips), QStringList{});
        }
    }
}

TEST_F(PlayerViewTest, BadFilesLeaveTheWindowIdle) {
    TempDir dir;
    const QString text = dir.file(QStringLiteral("notes.avi"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no video at all\n");
    f.close();
    const QString empty = dir.file(QStringLiteral("empty.avi"));
    QFile(empty).open(QIODevice::WriteOnly);
    fixtures::Recording cut;
    cut.crashCopy = dir.file(QStringLiteral("cut.avi"));
    cut.crashAt = 3;
    fixtures::WriteAvi(dir.file(QStringLiteral("whole.avi")), cut);
    const QString longPath = dir.path() + QString(300, QLatin1Char('x')) + QStringLiteral(".avi");
    for (const QString& path : {text, empty, longPath, dir.file(QStringLiteral("missing.avi")), QString()}) {
        EXPECT_FALSE(view->PlayLocalFile(path)) << qPrintable(path);
        EXPECT_TRUE(view->Window(0)->IsIdle()) << qPrintable(path);
        EXPECT_EQ(view->Window(0)->LocalHandle(), 0);
        EXPECT_EQ(bar->State(), kPlayBarIdle);
    }
    // A file cut off while it was written plays what it holds, or stays idle; it never hangs.
    if (view->PlayLocalFile(cut.crashCopy)) bar->OnCommand(TLocalPlayToolDlg::kStop);
    EXPECT_TRUE(view->Window(0)->IsIdle());
}

TEST_F(PlayerViewTest, OneAndFourWindowsAndTheKeysPanelsSwallow) {
    CImageDlg* third = view->Window(2);
    QTest::mouseClick(third, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->SelectedIndex(), 2);
    QTest::mouseDClick(third, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->WindowCount(), 1);
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(view->Window(0)->isVisible());
    EXPECT_EQ(third->geometry().left(), 1);
    // The four-windows button brings the grid back; pressed again it does nothing.
    bar->OnCommand(TLocalPlayToolDlg::kFourWindows);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->WindowCount(), 4);
    bar->OnCommand(TLocalPlayToolDlg::kFourWindows);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->WindowCount(), 4);
    EXPECT_EQ(view->SelectedIndex(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(view->Window(i)->isVisible()) << i;

    for (QWidget* panel : {static_cast<QWidget*>(third), static_cast<QWidget*>(bar)}) {
        QTest::keyClick(panel, Qt::Key_Escape);
        QTest::keyClick(panel, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(PlayerViewTest, OpenedFilesJoinTheFinishedListOnceAndPlayFromIt) {
    TempDir dir;
    const QString upper = dir.file(QStringLiteral("COPY.AVI"));
    ASSERT_TRUE(QFile::copy(Files().tenSeconds, upper));
    SetOpenFilesAnswer([&](const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Layer Files (*.avi)"));
        return QStringList{Files().tenSeconds, upper, dir.file(QStringLiteral("notes.txt")), Files().tenSeconds};
    });
    window.OnCommand(CDlgPlayBackX::kOpenButton);
    CDownLoadedDlg* list = window.Downloaded();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(window.CurrentTab(), CDlgPlayBackX::kFileListTab);
    EXPECT_EQ(list->List()->GetItemText(1, 0), QStringLiteral("COPY.AVI"));
    EXPECT_EQ(list->List()->GetItemText(1, 1), FinishedSizeText(QFileInfo(upper).size()));
    EXPECT_NE(list->List()->GetItemText(1, 1), QStringLiteral("0.0 MB"));
    EXPECT_TRUE(window.TabButton(CDlgPlayBackX::kDownloadedButton)->Caption().endsWith(QStringLiteral("2")));

    // A listed file is only selected again.
    SetOpenFilesAnswer([&](const QString&) { return QStringList{upper}; });
    window.OnCommand(CDlgPlayBackX::kOpenButton);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->List()->topLevelItem(1)->isSelected());

    list->PlayRow(1);
    EXPECT_EQ(view->Window(0)->FileName(), upper);
    EXPECT_EQ(bar->State(), kPlayBarPlaying);
    bar->OnCommand(TLocalPlayToolDlg::kStop);
}

// "Open file" plays files of this computer's disk: a user without the local-playback right gets a
// greyed button, and neither a click nor the command opens the file dialog.
TEST_F(PlayerViewTest, OpenFileIsForAUserWhoMayPlayLocalRecordings) {
    int asked = 0;
    SetOpenFilesAnswer([&](const QString&) {
        ++asked;
        return QStringList{Files().tenSeconds};
    });
    window.AllowLocalFiles(false);
    CPngButton* open = window.TabButton(CDlgPlayBackX::kOpenButton);
    EXPECT_FALSE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    window.OnCommand(CDlgPlayBackX::kOpenButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(window.Downloaded()->Count(), 0);

    window.AllowLocalFiles(true);
    EXPECT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.Downloaded()->Count(), 1);
}

// A chosen file that went before its size was read is told in the operator's words, naming it.
TEST_F(PlayerViewTest, AnOpenedFileWhoseSizeCannotBeReadIsToldByName) {
    TempDir dir;
    const QString gone = dir.file(QStringLiteral("gone.avi"));
    SetOpenFilesAnswer([&](const QString&) { return QStringList{gone}; });
    window.OnCommand(CDlgPlayBackX::kOpenButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("The size of the file %1 could not be read.").arg(gone)});
}

TEST_F(PlayerViewTest, DeletingFinishedFilesKeepsRowsWhoseFilesStay) {
    TempDir dir;
    const QString gone = dir.file(QStringLiteral("gone.avi"));
    // A path that cannot be removed: a folder that holds a file (a read-only folder does the same
    // for an operator who is not root, which this test may be).
    const QString kept = dir.file(QStringLiteral("kept.avi"));
    const QString deleted = dir.file(QStringLiteral("deleted.avi"));
    QDir().mkpath(kept);
    for (const QString& path : {kept + QStringLiteral("/inside"), deleted}) QFile(path).open(QIODevice::WriteOnly);
    CDownLoadedDlg* list = window.Downloaded();
    for (const QString& path : {gone, kept, deleted}) view->AddFinishedFile(path, 1048576);
    ASSERT_EQ(list->AddFinishedRow(kept, 5), -1);
    list->List()->topLevelItem(1)->setSelected(true);
    list->OnCommand(CDownLoadedDlg::kDeleteSelected);
    ASSERT_EQ(list->Count(), 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(kept))) << qPrintable(messages[0]);

    messages.clear();
    list->OnCommand(CDownLoadedDlg::kDeleteAll);
    ASSERT_EQ(messages.size(), 2);  // the question, then what could not be deleted
    EXPECT_EQ(messages[0], GetPlaybackText(10080));
    EXPECT_EQ(messages[1], GetPlaybackText(10082));
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->List()->GetItemText(0, 2), kept);
    EXPECT_FALSE(QFileInfo::exists(deleted));
}

// A long day of downloads: 500 rows stay distinct, the last is found by name, and "delete all"
// asks once and leaves neither rows nor files.
TEST_F(PlayerViewTest, FiveHundredFinishedRowsAreListedFoundAndDeleted) {
    constexpr int kRows = 500;
    TempDir dir;
    QStringList paths;
    for (int i = 0; i < kRows; ++i) {
        paths.append(dir.file(QStringLiteral("127.0.0.1_554_CH01_%1.avi").arg(i)));
        ASSERT_TRUE(QFile(paths.back()).open(QIODevice::WriteOnly));
    }
    for (const QString& path : paths) view->AddFinishedFile(path, 1048576);
    EXPECT_EQ(view->AddFinishedFile(paths.front(), 1), -1);
    CDownLoadedDlg* list = window.Downloaded();
    ASSERT_EQ(list->Count(), kRows);
    EXPECT_TRUE(window.TabButton(CDlgPlayBackX::kDownloadedButton)->Caption().endsWith(QStringLiteral("500")));
    EXPECT_TRUE(list->SelectFinishedName(QFileInfo(paths.back()).fileName()));
    EXPECT_TRUE(list->List()->topLevelItem(kRows - 1)->isSelected());

    list->OnCommand(CDownLoadedDlg::kDeleteAll);
    EXPECT_EQ(messages, QStringList{GetPlaybackText(10080)});
    EXPECT_EQ(list->Count(), 0);
    for (const QString& path : paths) ASSERT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
}

TEST_F(PlayerViewTest, ScreenshotsOfFourPlayingWindowsSettingsAndAbout) {
    for (int i = 0; i < 4; ++i) {
        view->SelectWindow(i);
        ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
    }
    view->SelectWindow(1);
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < 4; ++i)
            if (PictureShown(i) < 10) return false;
        return true;
    }));
    ASSERT_TRUE(WaitFor([&] { return !bar->TimeText().startsWith(QStringLiteral("00:00")); }));
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("playback_four_windows.png")));
    TDlgConfig settings(&window);
    settings.show();
    EXPECT_TRUE(settings.grab().save(folder + QStringLiteral("playback_settings.png")));
    CAboutDlg about;
    about.show();
    EXPECT_TRUE(about.grab().save(folder + QStringLiteral("playback_about.png")));
    bar->OnCommand(TLocalPlayToolDlg::kStopAll);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(view->Window(i)->IsIdle()) << i;
}

TEST_F(PlayerViewTest, AboutShowsTheProgramsVersionAndTheWindowItsIcon) {
    EXPECT_FALSE(window.windowIcon().isNull());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    CAboutDlg about;
    EXPECT_EQ(about.Text(1100), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(about.windowTitle(), GetPlaybackText(10102));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_TRUE(CAboutDlg().Text(1100).isEmpty());
}

// Closing the window while its windows play and a clip records stops everything; twenty rounds
// leave no player behind (the AddressSanitizer build checks that nothing leaks).
TEST(PlayerViewLifetime, OpenAndCloseWhilePlaying) {
    g_strSkinPath = QStringLiteral(VANTREL_BINARY_DIR "/Skin/PlaybackX/");
    TempDir folders;
    QStringList revealed;
    SetRevealAnswer([&](const QString& path) { revealed.append(path); });
    QStringList messages;
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString&, unsigned) {
        messages.append(message);
        return 1;
    });
    for (int round = 0; round < 20; ++round) {
        CDlgPlayBackX window;
        window.SetFolders(folders.file(QStringLiteral("cap")), folders.file(QStringLiteral("clip")), QString());
        window.OnInitDialog();
        window.show();
        CKVPlayerView* view = window.PlayerView();
        for (int i : {0, 3}) {
            view->SelectWindow(i);
            ASSERT_TRUE(view->PlayLocalFile(Files().tenSeconds));
        }
        // A clip starts from a picture that is shown.
        ASSERT_TRUE(WaitFor([&] { return !view->Window(3)->Video()->currentFrame().isNull(); }));
        view->OnClip();
        ASSERT_TRUE(view->Window(3)->IsClipRecording()) << qPrintable(messages.join('|'));
    }
    SetRevealAnswer({});
    MyMessageBox::SetAnswerFunction({});
    // Each round's clip was ended and shown when its window went away.
    EXPECT_EQ(revealed.size(), 20);
}

}  // namespace
