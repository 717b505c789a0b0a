// An operator plays local recordings in the remote playback window: opens two files into the
// finished list, plays one in window 0 and the other in window 3, pauses, drags the time line,
// changes speed, steps a frame, captures, cuts a clip, switches between one and four windows and
// full screen, and closes. The library is the shipped .so: everything goes through its widgets.
#include "common/MediaFileFacts.h"
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "e2e/PlaybackWindowSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DesktopSeams.h"
#include "qmavplayer/PlayerFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

namespace {

template <class T = QWidget>
T* Child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

QString TimeText(QWidget* window) { return Child<QLabel>(window, "1002")->text(); }

int SecondsPlayed(QWidget* window) { return TimeText(window).left(2).toInt() * 60 + TimeText(window).mid(3, 2).toInt(); }

void Click(QWidget* window, const char* control) {
    auto* button = Child<QAbstractButton>(window, control);
    ASSERT_TRUE(button) << control;
    ASSERT_TRUE(Operator::Click(button)) << control;
    QApplication::processEvents();  // what the click posted (a window count change) takes effect
}

void DoubleClickRow(QWidget* window, int row) {
    auto* list = Child<QTreeWidget>(Child(window, "CDownLoadedDlg"), "1024");
    ASSERT_TRUE(Operator::DoubleClickItem(list, list->topLevelItem(row)));
}

}  // namespace

class RemotePlayerOperatorTest : public ShownProgramFixture {};

TEST_F(RemotePlayerOperatorTest, PlaysTwoLocalFilesThroughTheWindowsControls) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
    fixtures::Recording recording;
    recording.pictures = 1000;  // 40 s
    const QString first = dir.file("192.168.1.20_8000_CH02_09_00_00.avi");
    const QString second = dir.file("second.avi");
    ASSERT_TRUE(fixtures::WriteAvi(first, recording));
    ASSERT_TRUE(fixtures::WriteAvi(second, recording));
    SetOpenFilesAnswer([&](const QString&) { return QStringList{first, second}; });
    QStringList revealed;
    SetRevealAnswer([&](const QString& path) { revealed.append(path); });
    StartShown(Seams());

    bool done = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return;
        timer->stop();
        timer->deleteLater();
        done = true;
        // A step that failed leaves the window open: it is closed so the test can go on to report.
        const std::unique_ptr<QWidget, void (*)(QWidget*)> closeAfterFailure(window, &Operator::CloseAfterFailure);
        QWidget* bar = Child(window, "TLocalPlayToolDlg");
        QWidget* w0 = Child(window, "CImageDlg0");
        QWidget* w3 = Child(window, "CImageDlg3");
        ASSERT_TRUE(bar && w0 && w3);

        // On this 800-pixel screen the play bar shows whole only with the query panel folded away.
        Click(window, "1083");
        Click(window, "1090");
        auto* list = Child<QTreeWidget>(Child(window, "CDownLoadedDlg"), "1024");
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_TRUE(list->isVisible());

        DoubleClickRow(window, 0);
        EXPECT_EQ(w0->findChild<QLabel*>()->text(), first);
        ASSERT_TRUE(Operator::Click(w3));
        QApplication::processEvents();  // the window tells the view it was clicked by a posted message
        DoubleClickRow(window, 1);
        EXPECT_EQ(w3->findChild<QLabel*>()->text(), second);
        ASSERT_TRUE(WaitFor([&] { return SecondsPlayed(window) >= 1; }));

        Click(window, "1058");  // pause
        EXPECT_TRUE(Child<QAbstractButton>(window, "1059")->isEnabled());
        EXPECT_FALSE(Child<QAbstractButton>(window, "1058")->isEnabled());

        // Drag the time line to the middle: the window plays on from about second 20.
        QWidget* line = Child(bar, "1006");
        ASSERT_TRUE(line);
        const int y = line->height() / 2;
        ASSERT_TRUE(Operator::Drag(line, QPoint(6, y), line, QPoint(line->width() / 2, y)));
        EXPECT_TRUE(WaitFor([&] { return SecondsPlayed(window) >= 19; }, 10000)) << qPrintable(TimeText(window));
        EXPECT_TRUE(Child<QAbstractButton>(window, "1058")->isEnabled());

        // Four times as fast: a click on the speed slider's thumb, at its middle, then a page down
        // lands on its stop 50.
        QWidget* speed = Child(bar, "1069");
        ASSERT_TRUE(speed);
        ASSERT_TRUE(Operator::Click(speed));
        const int before = SecondsPlayed(window);
        ASSERT_TRUE(Operator::PressKey(speed, Qt::Key_PageDown));
        EXPECT_TRUE(WaitFor([&] { return SecondsPlayed(window) >= before + 4; }, 2500)) << qPrintable(TimeText(window));

        Click(window, "1061");  // single frame
        EXPECT_TRUE(Child<QAbstractButton>(window, "1059")->isEnabled());
        Click(window, "1059");  // play on

        const size_t boxesBefore = boxes.size();
        Click(window, "1063");  // capture: told once the player has written the picture
        ASSERT_TRUE(WaitFor([&] { return boxes.size() == boxesBefore + 1; }));
        const QString said = boxes.back().message;
        const QString picture = said.mid(said.indexOf(QLatin1Char('/')));
        EXPECT_TRUE(ReadMediaFile(picture).opened) << qPrintable(said);

        Click(window, "1065");  // clip on
        QTest::qWait(1500);
        Click(window, "1065");  // clip off: the file manager shows it
        ASSERT_EQ(revealed.size(), 1);
        EXPECT_TRUE(ReadMediaFile(revealed[0]).opened) << qPrintable(revealed[0]);

        Click(window, "1066");  // one window
        EXPECT_TRUE(w3->isVisible());
        EXPECT_FALSE(w0->isVisible());
        Click(window, "1067");  // four again
        EXPECT_TRUE(w0->isVisible());
        QWidget* playerView = Child(window, "CKVPlayerView");
        Click(window, "1068");  // full screen
        EXPECT_TRUE(playerView->isWindow());
        Click(window, "1068");  // and back
        EXPECT_FALSE(playerView->isWindow());
        const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
        QDir().mkpath(folder);
        window->grab().save(folder + QStringLiteral("remote_player_operator.png"));
        Operator::CloseWithTitleBar(window);
    });
    timer->start(20);
    ClickOperationsRow(view, playback_steps::kRemotePlaybackRow);
    EXPECT_TRUE(done);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    SetOpenFilesAnswer({});
    SetRevealAnswer({});
}
