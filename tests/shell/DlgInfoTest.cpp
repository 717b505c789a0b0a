/*
 * Steps a notice window through its slide up, wait and slide down by calling OnTimer directly, so
 * most tests count ticks instead of waiting for real time. The fixture fixes the screen size and
 * answers the mouse question from a flag, which makes positions and phase changes repeatable. A
 * phase ends when its timer stops and the next one's starts, so the tests read the state from
 * which timer is running. The flood test is the exception: it runs the real event loop and
 * measures elapsed time.
 */
#include "ShellDialogFixture.h"
#include "common/WaitFor.h"
#include "shell/dialogs/CDlgInfo.h"

#include <QtCore/QElapsedTimer>

namespace {
// The returned count includes the tick on which the timer stops itself. The limit keeps a timer
// that never stops from hanging the test; the count then equals the limit.
int runUntilStopped(CDlgInfo& info, int timerId, int limit = 10000) {
    int ticks = 0;
    while (info.IsTimerRunning(timerId) && ticks < limit) {
        info.OnTimer(timerId);
        ++ticks;
    }
    return ticks;
}
}  // namespace

TEST(DlgInfoPlace, RightAlignedAndMeasuredFromTheScreenBottom) {
    EXPECT_EQ(DlgInfoPosition(QRect(0, 0, 1920, 1040), 1080, {250, 170}, 0), QPoint(1670, 1080));
    EXPECT_EQ(DlgInfoPosition(QRect(0, 0, 1920, 1040), 1080, {250, 170}, 40), QPoint(1670, 1040));
    // The left edge is the work area's right end less the width, 100 + 1820 - 250 = 1670. The top
    // is the screen height less the visible part, 1080 - 172 = 908; the work area's height of 1040
    // plays no part.
    EXPECT_EQ(DlgInfoPosition(QRect(100, 0, 1820, 1040), 1080, {250, 170}, 172), QPoint(1670, 908));
}

class DlgInfoTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        info = std::make_unique<CDlgInfo>();
        // The work area is 40 pixels shorter than the screen, so a position measured from the
        // wrong bottom edge would show up in the tests.
        info->SetScreenGeometry(QRect(0, 0, 1280, 760), 800);
        // The probe reads the flag at each call and ignores the rectangle, so a test can move the
        // mouse on or off the window between two ticks.
        info->SetCursorProbe([this](const QRect&) { return mouseOver; });
    }
    std::unique_ptr<CDlgInfo> info;
    bool mouseOver = false;
};

TEST_F(DlgInfoTest, SlidesUpTwoPixelsATickThenWaitsFiveSeconds) {
    info->ShowInfo(0, QStringLiteral("Recording started"), QString());
    EXPECT_EQ(info->windowTitle(), Text(10163));
    EXPECT_EQ(info->Message(), QStringLiteral("Recording started"));
    ASSERT_TRUE(info->IsTimerRunning(CDlgInfo::kSlideUpTimer));
    EXPECT_EQ(info->TimerInterval(CDlgInfo::kSlideUpTimer), 5);
    // It rises past its full height (its frame's, once shown) by one step, and the tick after that
    // hands over to the hide check; all of its width stands on the screen.
    const int ticks = runUntilStopped(*info, CDlgInfo::kSlideUpTimer);
    const QSize outer = info->frameGeometry().size();
    EXPECT_EQ(info->size(), info->FullSize());
    // For a frame 170 high, 86 ticks raise it to 172, the first step beyond the full height, and
    // tick 87 stops the timer: 170 / 2 + 2 = 87. Halving in whole numbers gives the same 87 for a
    // height of 171.
    EXPECT_EQ(ticks, outer.height() / 2 + 2);
    EXPECT_EQ(info->VisibleHeight(), 2 * (outer.height() / 2 + 1));
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->pos(), QPoint(1280 - outer.width(), 800 - info->VisibleHeight()));
    ASSERT_TRUE(info->IsTimerRunning(CDlgInfo::kHideCheckTimer));
    EXPECT_EQ(info->TimerInterval(CDlgInfo::kHideCheckTimer), 5000);
}

TEST_F(DlgInfoTest, StaysWhileTheMouseRestsAndRisesAgainWhenItReturns) {
    info->ShowInfo(0, QStringLiteral("Device connected"), QString());
    runUntilStopped(*info, CDlgInfo::kSlideUpTimer);
    mouseOver = true;
    // A hide check that finds the mouse over the window leaves its own timer running, so the
    // question is asked again at the next interval.
    for (int i = 0; i < 3; ++i) info->OnTimer(CDlgInfo::kHideCheckTimer);
    EXPECT_TRUE(info->IsTimerRunning(CDlgInfo::kHideCheckTimer));
    EXPECT_FALSE(info->IsTimerRunning(CDlgInfo::kSlideDownTimer));
    mouseOver = false;
    info->OnTimer(CDlgInfo::kHideCheckTimer);
    ASSERT_TRUE(info->IsTimerRunning(CDlgInfo::kSlideDownTimer));
    // Ten steps leave the window only partly lowered, so the returning mouse finds it still in
    // view and has to turn it round.
    for (int i = 0; i < 10; ++i) info->OnTimer(CDlgInfo::kSlideDownTimer);
    const int height = info->VisibleHeight();
    mouseOver = true;
    info->OnTimer(CDlgInfo::kSlideDownTimer);
    EXPECT_TRUE(info->IsTimerRunning(CDlgInfo::kSlideUpTimer));
    // The rise after a returning mouse ticks every 10 ms, half as fast as the 5 ms rise that
    // ShowInfo starts.
    EXPECT_EQ(info->TimerInterval(CDlgInfo::kSlideUpTimer), 10);
    EXPECT_FALSE(info->IsTimerRunning(CDlgInfo::kSlideDownTimer));
    EXPECT_EQ(info->VisibleHeight(), height - 2);  // the rest of that tick still ran
    mouseOver = false;
    runUntilStopped(*info, CDlgInfo::kSlideUpTimer);
    info->OnTimer(CDlgInfo::kHideCheckTimer);
    runUntilStopped(*info, CDlgInfo::kSlideDownTimer);
    // The slide down stops only once the height has gone below zero, and the window is hidden by
    // then.
    EXPECT_LT(info->VisibleHeight(), 0);
    EXPECT_FALSE(info->isVisible());
}

TEST_F(DlgInfoTest, CloseCollapsesAndStopsEveryTimerNextMessageRisesAgain) {
    info->ShowInfo(0, QStringLiteral("Snapshot taken"), QString());
    // Twenty ticks leave the window still rising, so close() has a running slide-up timer to stop
    // and a height to reset.
    for (int i = 0; i < 20; ++i) info->OnTimer(CDlgInfo::kSlideUpTimer);
    EXPECT_TRUE(info->close());  // granted, so a "close every window" goes on past it
    EXPECT_EQ(info->VisibleHeight(), 0);
    for (int id : {CDlgInfo::kHideCheckTimer, CDlgInfo::kSlideUpTimer, CDlgInfo::kSlideDownTimer})
        EXPECT_FALSE(info->IsTimerRunning(id)) << id;
    EXPECT_FALSE(info->isVisible());
    info->ShowInfo(0, QStringLiteral("Saved"), QString());
    info->OnTimer(CDlgInfo::kSlideUpTimer);
    // A height of 2 after one tick shows that the new rise starts from zero and not from where the
    // closed one stopped.
    EXPECT_EQ(info->VisibleHeight(), 2);
}

TEST_F(DlgInfoTest, SecondMessageWhileUpRestartsTheHideCheck) {
    info->ShowInfo(0, QStringLiteral("One"), QString());
    runUntilStopped(*info, CDlgInfo::kSlideUpTimer);
    info->ShowInfo(0, QStringLiteral("Two"), QString());
    EXPECT_EQ(runUntilStopped(*info, CDlgInfo::kSlideUpTimer), 1);  // already up: straight back to waiting
    EXPECT_TRUE(info->IsTimerRunning(CDlgInfo::kHideCheckTimer));
    EXPECT_EQ(info->Message(), QStringLiteral("Two"));
}

// Notices that come faster than anyone reads (a flood of alarm recordings, each handled in its own
// turn of the event loop) are drawn at most once per interval, and the last of them is drawn.
TEST_F(DlgInfoTest, AFloodOfNoticesIsDrawnAtMostOncePerIntervalEndingWithTheLast) {
    QStringList drawn;
    struct PaintProbe : QObject {
        CDlgInfo* info;
        QStringList* drawn;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) drawn->append(info->Message());
            // Returning false lets the paint go on to the window, so the probe only notes which
            // message was current.
            return false;
        }
    } probe;
    probe.info = info.get();
    probe.drawn = &drawn;
    info->ShowInfo(0, QStringLiteral("Device connected"), QString());
    info->show();
    WaitFor([] { return false; }, 2 * CDlgInfo::kRepaintMs);  // shown and drawn, the pause over
    // Installed after the first drawing has settled, so paints from showing the window don't count
    // towards the limit.
    info->installEventFilter(&probe);
    QElapsedTimer took;
    took.start();
    constexpr int kNotices = 50;
    for (int i = 0; i < kNotices; ++i) {
        info->ShowInfo(0, QStringLiteral("Alarm recording begun %1").arg(i), QString());
        // Each notice gets its own turn of the loop. Without this, Qt would merge the pending
        // updates into one paint and the limit would hold whatever the window did.
        QCoreApplication::processEvents();
    }
    const qint64 burstMs = took.elapsed();
    ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty() && drawn.last() == info->Message(); }, 2000))
        << drawn.join(", ").toStdString();
    // The allowance is one paint per full interval of the burst plus two for its ends. With an
    // interval of 100 ms and a burst of 250 ms, that would be 2 + 2 = 4 paints.
    EXPECT_LE(drawn.size(), 2 + burstMs / CDlgInfo::kRepaintMs) << drawn.join(", ").toStdString();
    info->removeEventFilter(&probe);
}
