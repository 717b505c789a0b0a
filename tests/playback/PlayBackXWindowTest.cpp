// The playback main window: its fixed bands at 1920 x 1080, folding the query panel and the list
// area, the tabs, the file-exists message, full screen of the player view, Enter and Escape.
#include "PlaybackTestSupport.h"
#include "common/TempDir.h"
#include "common/TextAudit.h"
#include "platform/Messages.h"
#include "playback/CDlgPlayBackX.h"
#include "Style/PaintedCaption.h"
#include "playback/CDownLoadDlg.h"
#include "playback/CDownLoadList.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CFileListDlg.h"
#include "playback/CKVPlayerView.h"
#include "playback/CPngButton.h"
#include "playback/CSortListCtrl.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TRemoteRecordQueryDlg.h"

#include <QtGui/QScreen>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quaylet;

TEST(PlayBackXLayout, FixedBandsOfA1920x1080Window) {
    const PlayBackXLayout l = LayOutPlayBackX(1920, 1080);
    EXPECT_EQ(l.playerView, QRect(0, 0, 1620, 913));
    EXPECT_EQ(l.queryPanel, QRect(1623, 0, 295, 913));
    EXPECT_EQ(l.listArea, QRect(0, 910, 1920, 150));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l.tabs[i], QRect(150 * i, 1060, 150, 20)) << i;
    // Folding: the list area away, the view reaches H - 20; back, H - 172. The query panel away,
    // the view reaches the panel's right edge; back, two pixels short of its left edge.
    EXPECT_EQ(BottomWithListArea(l.listArea, false), 1060);
    EXPECT_EQ(BottomWithListArea(l.listArea, true), 908);
    EXPECT_EQ(PlayerViewWithQueryPanel(l.playerView, l.queryPanel, false).right() + 1, 1918);
    EXPECT_EQ(PlayerViewWithQueryPanel(l.playerView, l.queryPanel, true).right() + 1, 1621);
}

class PlayBackXWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLanguage = UseEnglishPlaybackTexts();
        window.OnInitDialog();
        window.setWindowState(Qt::WindowNoState);
        window.resize(1920, 1080);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { g_nLanguageID = savedLanguage; }

    int savedLanguage = 0;
    CDlgPlayBackX window;
};

TEST_F(PlayBackXWindowTest, ChildrenTakeTheirBandsAndTabsSwitchTheLists) {
    ASSERT_EQ(window.size(), QSize(1920, 1080));
    EXPECT_EQ(window.PlayerView()->geometry(), QRect(0, 0, 1620, 913));
    EXPECT_EQ(window.QueryPanel()->geometry(), QRect(1623, 0, 295, 913));
    EXPECT_EQ(window.FileList()->geometry(), QRect(0, 910, 1920, 150));
    CPngButton* downloaded = window.TabButton(CDlgPlayBackX::kDownloadedButton);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->geometry(), QRect(300, 1060, 150, 20));
    EXPECT_EQ(downloaded->Caption(), QStringLiteral("Downloaded"));
    EXPECT_EQ(window.TabButton(CDlgPlayBackX::kOpenButton)->Caption(), QStringLiteral("Open file"));
    EXPECT_TRUE(window.TabButton(CDlgPlayBackX::kFileListButton)->CheckedLook());
    EXPECT_EQ(window.TabButton(CDlgPlayBackX::kFileListButton)->FontWeight(), 700);

    QTest::mouseClick(downloaded, Qt::LeftButton);
    EXPECT_EQ(window.CurrentTab(), CDlgPlayBackX::kDownloadedTab);
    EXPECT_TRUE(window.Downloaded()->isVisible());
    EXPECT_FALSE(window.FileList()->isVisible());
    EXPECT_TRUE(downloaded->CheckedLook());
    EXPECT_EQ(window.TabButton(CDlgPlayBackX::kFileListButton)->FontWeight(), 400);

    // A download counter shows tab 1 without making it the current tab.
    window.SetDownloadingCount(3);
    EXPECT_EQ(window.TabButton(CDlgPlayBackX::kDownloadingButton)->Caption(), QStringLiteral("Downloading:3"));
    EXPECT_TRUE(window.Downloading()->isVisible());
    EXPECT_EQ(window.CurrentTab(), CDlgPlayBackX::kDownloadedTab);
}

TEST_F(PlayBackXWindowTest, FoldingMovesOnlyThePlayerViewsEdges) {
    window.ShowListArea(false);
    EXPECT_FALSE(window.FileList()->isVisible());
    EXPECT_FALSE(window.TabButton(CDlgPlayBackX::kFileListButton)->isVisible());
    EXPECT_EQ(window.PlayerView()->geometry().bottom() + 1, 1060);
    EXPECT_EQ(window.QueryPanel()->geometry().bottom() + 1, 1060);
    window.ShowListArea(true);
    EXPECT_TRUE(window.FileList()->isVisible());
    EXPECT_EQ(window.PlayerView()->geometry().bottom() + 1, 908);
    window.ShowQueryPanel(false);
    EXPECT_FALSE(window.QueryPanel()->isVisible());
    EXPECT_EQ(window.PlayerView()->geometry(), QRect(0, 0, 1918, 908));
    window.ShowQueryPanel(true);
    EXPECT_EQ(window.PlayerView()->geometry(), QRect(0, 0, 1621, 908));
}

TEST_F(PlayBackXWindowTest, FileExistsMessageShowsTheFinishedList) {
    PostMsg(&window, WM_DOWNLOAD_FINISHED, 0, 0, std::make_unique<QString>(QStringLiteral("/nowhere/x.avi")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.Downloaded()->isVisible());
    EXPECT_EQ(window.CurrentTab(), CDlgPlayBackX::kFileListTab);
}

TEST_F(PlayBackXWindowTest, PlayerViewGoesFullScreenAndBack) {
    window.SetPlayerFullScreen(true);
    EXPECT_TRUE(window.PlayerView()->isWindow());
    EXPECT_EQ(window.PlayerView()->geometry(), QGuiApplication::primaryScreen()->geometry());
    window.SetPlayerFullScreen(false);
    EXPECT_FALSE(window.PlayerView()->isWindow());
    EXPECT_EQ(window.PlayerView()->parentWidget(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PlayerView()->geometry(), QRect(0, 0, 1620, 913));
}

TEST_F(PlayBackXWindowTest, EnterAndEscapeEndTheWindow) {
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    window.show();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// A download cut short by a killed run leaves "<name>.avi.part" in its day folder: the next window
// deletes it before any download can run, and leaves every other file, part files elsewhere too.
TEST(DownloadLeftovers, APartFileOfAKilledRunIsGoneWhenTheWindowOpens) {
    TempDir folders;
    const QString download = folders.path() + QStringLiteral("/download");
    const QString day = download + QStringLiteral("/Yard NVR/CH2/2015-5-18/");
    QDir().mkpath(day);
    const QStringList leftovers{day + "ch02_10_00_00.avi.part", day + "CH2_A.AVI.part"};
    const QStringList kept{day + "ch02_11_00_00.avi", day + "notes.part", download + "/elsewhere.avi.part"};
    for (const QString& path : leftovers + kept) ASSERT_TRUE(WriteFile(path, "cut"));
    CDlgPlayBackX window;
    window.SetFolders(folders.path(), folders.path(), download);
    window.OnInitDialog();
    for (const QString& path : leftovers) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

// At 1280 x 800 in every language: the running downloads fit the list's width (no sideways
// scrolling) and, listed while their tab was hidden, give the file name the room it needs first,
// so it reads whole, headings too; a finished file's long path is cut in its middle and shown
// whole in its tooltip, and no caption the window paints itself (the Search button, the tabs) is
// cut.
TEST(PlayBackXWindowText, DownloadListsAndCaptionsFitEveryLanguageAt1280x800) {
    const int saved = UseEnglishPlaybackTexts();
    const QString folder = QStringLiteral("/home/operator/Vantrel/Download/Loading bay NVR with a long name/CH12/2024-3-5/");
    const QString path = folder + QStringLiteral("ch12_20240305_101500_alarm_recording_of_the_east_gate.avi");
    TakeCutCaptions();
    for (const int language : {2052, 1033, 1049, 1045, 1036, 1031, 1034, 2070, 1040, 1055, 1026, 1041, 1042, 1037, 1065}) {
        SCOPED_TRACE(language);
        g_nLanguageID = language;
        CDlgPlayBackX window;
        window.OnInitDialog();
        window.setWindowState(Qt::WindowNoState);
        window.resize(1280, 800);
        window.show();
        window.PlayerView()->AddFinishedFile(path, 1048576);
        window.Downloading()->AddTask(QStringLiteral("ch12_20240305_101500_alarm_recording_of_the_east_gate.avi"), 0);
        for (int tab : {CDlgPlayBackX::kDownloadingButton, CDlgPlayBackX::kDownloadedButton}) {
            QTest::mouseClick(window.TabButton(tab), Qt::LeftButton);
            QCoreApplication::processEvents();
            window.grab();
        }
        const CDownLoadList* running = window.Downloading()->List();
        EXPECT_FALSE(running->horizontalScrollBar()->isVisible());
        EXPECT_LE(running->columnWidth(1) + running->columnWidth(2), running->viewport()->width());
        EXPECT_GE(running->columnWidth(1), running->NameWidthNeeded(0));
        EXPECT_GE(running->columnWidth(2), CDownLoadDlg::kLeastProgressWidth);
        const QStringList unread = TextsThatDoNotFit(window.Downloading()) + EntriesAndRowsThatDoNotFit(window.Downloading());
        EXPECT_TRUE(unread.isEmpty()) << unread.join(QLatin1Char('\n')).toStdString();
        const CSortListCtrl* finished = window.Downloaded()->List();
        EXPECT_EQ(finished->textElideMode(), Qt::ElideMiddle);
        EXPECT_EQ(finished->topLevelItem(0)->toolTip(2), QDir::toNativeSeparators(path));
        const QStringList cut = TakeCutCaptions();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
    g_nLanguageID = saved;
}
