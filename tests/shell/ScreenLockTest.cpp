// The frame's own handler parts on a started program: the alarm outputs it installs, the
// screen lock after idle time (clock injected), its unlock by Space or a click and nothing else
// acting while it holds, Esc leaving the grid's full-screen mode, and the IR-cut task that the
// timetable's timer starts.
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "config/TDeviceMngDlg.h"
#include "e2e/ShownProgram.h"
#include "e2e/StartupFixture.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/ircut/IrCutPart.h"
#include "shell/ircut/IrCutTask.h"
#include "shell/ircut/IrCutTimetable.h"
#include "shell/frame/JoystickPoll.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/devicelink/ReachabilityCheck.h"
#include "shell/frame/ScreenLock.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "Style/CPngButton.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtTest/QTest>

namespace {

class GridEvents : public MainFrameEvents {
public:
    bool fullScreen = false;
    int leaves = 0;
    bool IsGridFullScreen() override { return fullScreen; }
    void SetGridFullScreen(bool on) override {
        fullScreen = on;
        leaves += !on;
    }
};

class FramePartsTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/key"), dir.file("key")));  // the shipped shortcuts
        ReachabilityCheck::SetDefaultEcho([](const std::string&, int) { return true; });
        app = std::make_unique<CVantrelApp>(Seams());
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        lock = frame->Parts().Find<ScreenLock>();
        ASSERT_NE(lock, nullptr);
        ScreenLock::Options options;
        options.clockMs = [this] { return now; };
        options.runUnlockDialog = [this] {
            ++unlockDialogs;
            return unlockAnswer;
        };
        lock->SetOptions(options);
    }
    void TearDown() override {
        CloseProgram(app, frame);
        ReachabilityCheck::SetDefaultEcho(nullptr);
        StartupFixture::TearDown();
    }
    void AutoLockAfter(int minutes) {
        app->m_sysConfig.AutoLockSrceen = 1;
        app->m_sysConfig.Interval = minutes;
    }
    QWindow* Window() { return frame->windowHandle(); }
    void LockByIdleTime() {
        AutoLockAfter(5);
        now += 5 * 60 * 1000;
        lock->CheckIdle();
        ASSERT_TRUE(lock->IsLocked());
    }
    // A key as the window system sends it: to the focused window, then to its focused control.
    static void Type(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window, key, modifiers);
        QApplication::processEvents();
    }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    ScreenLock* lock = nullptr;
    qint64 now = 1000;
    int unlockDialogs = 0;
    int unlockAnswer = IDCANCEL;
};

constexpr qint64 kMinute = 60 * 1000;

}  // namespace

TEST_F(FramePartsTest, TheFrameBuildsItsPartsAndTheirOutputsGoWithIt) {
    auto* outputs = frame->Parts().Find<AlarmOutputsPart>();
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(&GetAlarmOutputs(), static_cast<AlarmOutputs*>(outputs));
    EXPECT_NE(frame->Parts().Find<ReachabilityCheck>(), nullptr);
    EXPECT_NE(frame->Parts().Find<IrCutPart>(), nullptr);
    EXPECT_NE(frame->Parts().Find<JoystickPoll>(), nullptr);

    GetAlarmOutputs().PlayAlarmSound((app->m_programDir + "Sound/Alarm1.wav").toStdString(), 30);
    ASSERT_TRUE(WaitFor([&] { return !outputs->Sound().Playing().empty(); }));
    PostMsg(frame, WM_STOP_ALARM);  // the alarm list's silence
    ASSERT_TRUE(WaitFor([&] { return outputs->Sound().Playing().empty(); }));

    g_bCloseWithoutConfirm = 1;
    frame->close();
    EXPECT_NE(&GetAlarmOutputs(), static_cast<AlarmOutputs*>(outputs));
    frame = nullptr;
}

TEST_F(FramePartsTest, TheScreenLocksAfterTheIdleTimeAndOnlyTheUnlockDialogOpensIt) {
    lock->CheckIdle();
    now += 60 * kMinute;
    lock->CheckIdle();
    EXPECT_FALSE(lock->IsLocked());  // the switch is off

    AutoLockAfter(5);
    QTest::mouseMove(Window(), QPoint(10, 10));  // the operator is back
    now += 5 * kMinute - 1;
    lock->CheckIdle();
    EXPECT_FALSE(lock->IsLocked());
    QTest::keyClick(Window(), Qt::Key_A);  // input starts the idle time again
    now += 2 * kMinute;
    lock->CheckIdle();
    EXPECT_FALSE(lock->IsLocked());
    QTest::keyClick(Window(), Qt::Key_Space);  // not locked: Space is only a key
    EXPECT_EQ(unlockDialogs, 0);

    now += 5 * kMinute;
    lock->CheckIdle();
    ASSERT_TRUE(lock->IsLocked());
    EXPECT_EQ(app->m_screenLock[0], 1);
    EXPECT_FALSE(frame->isEnabled());

    QTest::keyClick(Window(), Qt::Key_Space);  // wrong password: still locked
    EXPECT_EQ(unlockDialogs, 1);
    EXPECT_TRUE(lock->IsLocked());
    EXPECT_FALSE(frame->isEnabled());

    GetShellHooks().setLoginDialogOpen(true);  // an unlock dialog is already up
    QTest::keyClick(Window(), Qt::Key_Space);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(unlockDialogs, 1);
    GetShellHooks().setLoginDialogOpen(false);

    unlockAnswer = IDOK;
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(unlockDialogs, 2);
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_TRUE(frame->isEnabled());
    lock->CheckIdle();
    EXPECT_FALSE(lock->IsLocked());  // the idle time starts again at the unlock
}

namespace {
// Counts the device managers that show and closes each.
class DeviceManagerWatch : public QObject {
public:
    DeviceManagerWatch() { startTimer(20); }
    int shown = 0;

protected:
    void timerEvent(QTimerEvent*) override {
        auto* manager = qobject_cast<TDeviceMngDlg*>(Operator::ShownWindow("TDeviceMngDlg"));
        if (!manager || manager == m_last) return;
        m_last = manager;
        ++shown;
        manager->reject();
    }

private:
    QPointer<TDeviceMngDlg> m_last;
};
}  // namespace

// The shipped shortcuts typed into the locked main window open nothing; Space, the unlock road,
// opens the unlock dialog, and once unlocked the same keys act again.
TEST_F(FramePartsTest, WhileLockedNoShortcutActsAndSpaceUnlocks) {
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    TDlgBottomTool& bar = frame->View()->TopBar();
    LockByIdleTime();
    DeviceManagerWatch watch;
    Type(Window(), Qt::Key_D, Qt::ControlModifier);
    Type(Window(), Qt::Key_P, Qt::ControlModifier);
    Type(Window(), Qt::Key_M, Qt::ControlModifier);
    Type(Window(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    Type(Window(), Qt::Key_F11);
    EXPECT_EQ(watch.shown, 0) << "Ctrl+D opened the device manager on a locked screen";
    for (QWidget* opened : {bar.LocalPlayback(), bar.Emap(), bar.AlarmList()})
        if (opened) EXPECT_FALSE(opened->isVisible()) << opened->metaObject()->className();
    EXPECT_FALSE(frame->Events().IsGridFullScreen());
    EXPECT_EQ(unlockDialogs, 0);

    unlockAnswer = IDOK;
    Type(Window(), Qt::Key_Space);
    EXPECT_EQ(unlockDialogs, 1);
    ASSERT_FALSE(lock->IsLocked());
    Type(Window(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return watch.shown == 1; }));
}

// A dialog left open when the lock came (not part of the disabled main window) takes no click and
// no key until the unlock.
TEST_F(FramePartsTest, ADialogOpenWhenTheLockCameTakesNoInputUntilTheUnlock) {
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    unlockAnswer = IDOK;
    ASSERT_TRUE(Operator::InDialog<TDeviceMngDlg>(
        [&] { Operator::Click(frame->View()->TopBar().Button(TopTool::kDeviceManagement)); },
        [&](TDeviceMngDlg& manager) {
            LockByIdleTime();
            ASSERT_TRUE(Operator::Click(manager.CloseButton()));
            EXPECT_TRUE(manager.isVisible()) << "the close button acted while locked";
            Operator::PressKeyIn(&manager, Qt::Key_Escape);
            EXPECT_TRUE(manager.isVisible()) << "Escape acted while locked";
            EXPECT_EQ(unlockDialogs, 0);

            Type(manager.windowHandle(), Qt::Key_Space);
            EXPECT_EQ(unlockDialogs, 1);
            ASSERT_FALSE(lock->IsLocked());
            ASSERT_TRUE(Operator::Click(manager.CloseButton()));
            EXPECT_FALSE(manager.isVisible());
        }));
}

// A lock that comes while a menu is open closes the menu first: left open, the menu would keep
// the keys and clicks, and the Space of the unlock would never reach the lock.
TEST_F(FramePartsTest, ALockThatComesWithAMenuOpenClosesItAndSpaceUnlocks) {
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    AutoLockAfter(5);
    unlockAnswer = IDOK;
    bool menuLeftOpen = false, spaceTyped = false;
    WhenShown([&] {
        if (!QApplication::activePopupWidget()) return false;
        now += 5 * kMinute;  // the idle check locks at its next tick
        WhenShown([&] {
            if (!lock->IsLocked()) return false;
            menuLeftOpen = QApplication::activePopupWidget() != nullptr;
            Type(Window(), Qt::Key_Space);
            spaceTyped = true;
            if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();  // a failing run must not hang
            return true;
        });
        return true;
    });
    ASSERT_TRUE(Operator::Click(frame->View()->PreviewBar().Button(PreviewTool::kPreviewMode)));
    ASSERT_TRUE(WaitFor([&] { return spaceTyped; }));
    EXPECT_FALSE(menuLeftOpen);
    EXPECT_EQ(unlockDialogs, 1);
    EXPECT_FALSE(lock->IsLocked());
}

// In full screen the grid has a window of its own: the shortcuts act there as in the frame (one
// that opens a window leaves full screen, so the operator sees it), and F11, the full-screen key
// of the shipped file, leaves it.
TEST_F(FramePartsTest, ShortcutsActInFullScreenAndF11LeavesIt) {
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Type(Window(), Qt::Key_F11);
    ASSERT_TRUE(frame->Events().IsGridFullScreen());
    QWidget* fullScreen = frame->View()->Grid().window();
    ASSERT_NE(fullScreen, frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen));
    Type(fullScreen->windowHandle(), Qt::Key_F11);
    EXPECT_FALSE(frame->Events().IsGridFullScreen()) << "F11 did not leave full screen";

    Type(Window(), Qt::Key_F11);
    ASSERT_TRUE(frame->Events().IsGridFullScreen());
    DeviceManagerWatch watch;
    Type(fullScreen->windowHandle(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return watch.shown == 1; })) << "Ctrl+D did nothing in full screen";
    EXPECT_FALSE(frame->Events().IsGridFullScreen());
}

TEST_F(FramePartsTest, EscLeavesTheGridsFullScreenModeOnly) {
    GridEvents grid;
    frame->SetEvents(&grid);
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_EQ(grid.leaves, 0);
    grid.fullScreen = true;
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(grid.fullScreen);
    EXPECT_EQ(grid.leaves, 1);
    frame->SetEvents(nullptr);
}

TEST(IrCutPart, TheTimetablesTimerStartsTheWorkerWhichAsksTheFrameForCameras) {
    TempProgramDir dir;
    QFile config(dir.file("TaskConfig.xml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<TimingTask><ircut enable=\"1\" starttime=\"18:00\" stoptime=\"23:00\"/></TimingTask>");
    config.close();

    class Frame : public QObject, public MessageTarget {
    public:
        IrCutPart* part = nullptr;
        int refreshes = 0;
        bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
        LPARAM OnMessage(const MsgEvent& msg) override {
            if (msg.message() != WM_IRCUT_REFRESH) return 0;
            ++refreshes;
            part->OnIrCutRefresh();
            return 0;
        }
    } frameStandIn;
    IrCutClock clock;
    clock.tickMs = [] { return qint64(1000); };
    clock.timeOfDay = [] { return QTime(19, 0); };
    IrCutPart part(&frameStandIn, clock, 0);
    frameStandIn.part = &part;
    EXPECT_EQ(part.Timetable().Config().enabled, 1);

    part.OnTimerWork(110);  // another timer: nothing
    EXPECT_FALSE(part.Task().IsRunning());
    part.OnTimerWork(113);
    EXPECT_TRUE(part.Task().IsRunning());
    ASSERT_TRUE(WaitFor([&] { return frameStandIn.refreshes == 1 && !part.Task().IsRunning(); }));
}
