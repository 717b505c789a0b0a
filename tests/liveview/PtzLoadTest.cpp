// PTZ requests leave the UI thread: a device that answers slowly or never holds up neither the
// panel nor another device, and a stop never overtakes its start.
#include "liveview/PtzPanelFixture.h"

#include "Style/CPngButton.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

namespace {

// How long the event loop takes to run a zero-time timer.
qint64 EventLoopDelayMs() {
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    while (!ran && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return clock.elapsed();
}

// The "setptzopera" values of the PTZ requests the device saw, in arrival order.
QList<int> PtzOperations(const QJsonArray& requests) {
    QList<int> operations;
    for (const auto& entry : requests) {
        const QString line = entry.toObject().value("request").toString();
        const int at = line.indexOf(QLatin1String("setptzopera="));
        if (at >= 0) operations.append(line.mid(at + 12).section(QLatin1Char(' '), 0, 0).toInt());
    }
    return operations;
}

}  // namespace

TEST_F(PtzPanelTest, SlowOrSilentDeviceFreezesNoPanelAndGetsTheStopAfterTheStart) {
    PlayChannelOf(kCgiRoad);
    QWidget* zoomIn = panel->Button(1014);
    for (const char* mode : {"slow", "noanswer"}) {
        SCOPED_TRACE(mode);
        sim.requests("dvr", true);
        ASSERT_TRUE(sim.setMode("dvr", QString::fromLatin1(mode), 3000));
        QElapsedTimer clock;
        clock.start();
        Press(zoomIn);
        EXPECT_LT(EventLoopDelayMs(), 100);
        Release(zoomIn);
        EXPECT_LT(EventLoopDelayMs(), 100);
        EXPECT_LT(clock.elapsed(), 1000);
        // The stop waits for the start's answer (or its time-out) and then follows it.
        ASSERT_TRUE(sim.setMode("dvr", "normal"));
        ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(40000));
        EXPECT_EQ(PtzOperations(sim.requests("dvr")), QList<int>({20, 2}));
    }
    EXPECT_EQ(Moving(kCgiRoad), 0);
}

TEST_F(PtzPanelTest, HundredFastPairsArriveInOrderWhileAnotherDeviceIsServed) {
    PlayChannelOf(kCgiRoad);
    grid->SelectWnd(1);
    PlayChannelOf(kRecordRoad);
    grid->SelectWnd(0);
    sim.requests("dvr", true);
    ASSERT_TRUE(sim.setMode("dvr", "slow", 40));  // 200 requests keep its lane busy for seconds
    QWidget* right = panel->Button(16158);
    for (int i = 0; i < 100; ++i) {
        Press(right);
        Release(right);
    }
    // Meanwhile the other device's press goes straight through.
    grid->SelectWnd(1);
    QElapsedTimer clock;
    clock.start();
    Press(panel->Button(16160));
    ASSERT_TRUE(WaitFor(
        [&] {
            return QJsonDocument::fromJson(sim.get("qm", "/sim/ptz")).object().value("commands").toArray().size() == 1;
        },
        3000));
    EXPECT_LT(clock.elapsed(), 3000);
    Release(panel->Button(16160));

    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(60000));
    const QList<int> operations = PtzOperations(sim.requests("dvr"));
    ASSERT_EQ(operations.size(), 200);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(operations[i], i % 2 == 0 ? 7 : 2) << i;
    EXPECT_EQ(Moving(kCgiRoad), 0);
    EXPECT_EQ(Moving(kRecordRoad), 0);
}
