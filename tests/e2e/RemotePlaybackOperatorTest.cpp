// An operator opens the remote playback from the operations section: the playback library's
// window fills the screen, laid out, in the program's language; its tabs switch; Escape on a tab
// button ends it and the program goes on.
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "e2e/PlaybackWindowSteps.h"
#include "e2e/ShownProgram.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>

namespace {

// Escape where the window's keyboard focus is; a window Escape left open fails the test and is
// closed, so that the test goes on.
void PressEscapeToEnd(QWidget* window) {
    Operator::PressKeyIn(window, Qt::Key_Escape);
    if (!window->isVisible()) return;
    ADD_FAILURE() << "Escape left the playback window open";
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
}

}  // namespace

class RemotePlaybackOperatorTest : public ShownProgramFixture {};

TEST_F(RemotePlaybackOperatorTest, PlaybackRowOpensTheFullScreenWindowAndEscapeEndsIt) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
    StartShown(Seams());
    ASSERT_EQ(App().m_nLanguage, 1);  // the shipped settings speak English
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("5.1.21.3"));  // from Verinfo.ini, for the About box
    TMenuToolDlg& operations = view->RightPanel().OperationsSection();
    ASSERT_EQ(operations.PlaybackSwitch(), 2);

    bool seen = false;
    WhenShown([&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return false;
        seen = true;
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);  // the offscreen screen sizes it as it likes
        EXPECT_EQ(window->windowTitle(), QStringLiteral("VOV Player"));
        auto* player = window->findChild<QWidget*>(QStringLiteral("CKVPlayerView"));
        auto* query = window->findChild<QWidget*>(QStringLiteral("TRemoteRecordQueryDlg"));
        auto* files = window->findChild<QWidget*>(QStringLiteral("CFileListDlg"));
        auto* finished = window->findChild<QWidget*>(QStringLiteral("CDownLoadedDlg"));
        EXPECT_TRUE(player && query && files && finished);
        if (!player || !query || !files || !finished) return true;
        const int w = window->width(), h = window->height();
        EXPECT_EQ(player->geometry(), QRect(0, 0, w - 300, h - 167));
        EXPECT_EQ(query->geometry(), QRect(w - 297, 0, 295, h - 167));
        EXPECT_EQ(files->geometry(), QRect(0, h - 170, w, 150));
        auto* fileTab = window->findChild<QAbstractButton*>(QStringLiteral("1087"));
        auto* finishedTab = window->findChild<QAbstractButton*>(QStringLiteral("1089"));
        EXPECT_TRUE(fileTab && finishedTab);
        if (!fileTab || !finishedTab) return true;
        EXPECT_EQ(fileTab->text(), QStringLiteral("File list"));
        EXPECT_EQ(finishedTab->geometry(), QRect(300, h - 20, 150, 20));
        const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
        QDir().mkpath(folder);
        window->grab().save(folder + QStringLiteral("playback_window.png"));
        EXPECT_TRUE(Operator::Click(finishedTab));
        EXPECT_TRUE(finished->isVisible());
        EXPECT_FALSE(files->isVisible());
        EXPECT_TRUE(Operator::Click(fileTab));
        EXPECT_TRUE(files->isVisible());
        // Escape reaches the window itself from its tab button (the panels keep it to themselves).
        PressEscapeToEnd(window);
        return true;
    });
    ClickOperationsRow(view, playback_steps::kRemotePlaybackRow);
    EXPECT_TRUE(seen);
    // The program goes on, and a second opening works the same way.
    EXPECT_FALSE(frame->IsDestroyed());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool again = false;
    WhenShown([&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return false;
        again = true;
        Operator::Click(window->findChild<QAbstractButton*>(QStringLiteral("1089")));
        PressEscapeToEnd(window);
        return true;
    });
    ClickOperationsRow(view, playback_steps::kRemotePlaybackRow);
    EXPECT_TRUE(again);
}
