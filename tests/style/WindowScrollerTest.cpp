// The pan-tilt overlay: directions from the pointer, the commands a held button sends, every way
// it ends, and, against the simulated device, the requests a camera really receives.
#include "StyleTestSupport.h"
#include "Style/CWindowScroller.h"
#include "Style/PtzPanelSpeed.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "devices/PtzCodes.h"
#include "platform/VideoSurface.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// One recorded PTZCommand call. The defaulted equality lets a test compare a whole vector of
// calls, so count, order, speed and action are checked together.
struct Command {
    int command, speed, action;
    bool operator==(const Command&) const = default;
};
// A full stop is zero in all three fields. A press in the neutral zone also carries command 0, but
// with the speed and the start action, so it does not equal this.
constexpr Command kStop{0, 0, 0};

// A channel whose link the test decides and whose PTZ commands it keeps.
class RecordingChannel : public CIDevice {
public:
    RecordingChannel() : CIDevice(DeviceRecord()) {}
    // Both link queries read the same flag, so setting connected to 0 makes the channel
    // unconnected and not live in one step.
    int IsConnected() override { return connected; }
    int IsLiveViewOn() override { return connected; }
    int PTZCommand(int command, int speed, int action) override {
        sent.push_back({command, speed, action});
        return 0;
    }
    int connected = 1;
    std::vector<Command> sent;
};

// Counts wheel events on their way to the object it is installed on. Returning false lets every
// event pass, so the counter never changes what it measures.
struct WheelCounter : QObject {
    int wheels = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel) ++wheels;
        return false;
    }
};

// Takes a global point and maps it into the receiver, so both positions in the event agree.
// sendEvent delivers before it returns, which lets callers check the outcome on the next line. For
// a move, button is NoButton and buttons holds what is pressed.
void SendMouse(QWidget* to, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global), button, buttons, {});
    QApplication::sendEvent(to, &event);
}

struct ScrollerFixture : testing::Test {
    MessageRecorder parent;
    RecordingChannel channel;
    QPoint centre;
    // The overlay can delete itself. QPointer turns null when that happens, which is how tests see
    // the end, and deleting a null pointer in TearDown does nothing.
    QPointer<CWindowScroller> scroller;

    void SetUp() override {
        parent.setGeometry(100, 100, 400, 300);
        parent.show();
        SetPtzSpeedIndexSource([] { return 2; });  // speed 30
        // The anchor is the middle of the 400 x 300 parent. The overlay keeps a condition on
        // channel, so TearDown deletes it before the fixture's members are destroyed.
        scroller = new CWindowScroller(&parent, QPoint(200, 150), CWindowScroller::WhileLive(&channel));
        centre = parent.mapToGlobal(QPoint(200, 150));
        channel.sent.clear();
    }
    void TearDown() override {
        delete scroller.data();
        SetPtzSpeedIndexSource(nullptr);
    }
    // Offsets are from the anchor, with positive dy pointing down. These events do not move the
    // real cursor, so the direction expected after Press is that of the last MoveTo, not of
    // QCursor::pos().
    void MoveTo(int dx, int dy, Qt::MouseButtons buttons = Qt::NoButton) {
        SendMouse(scroller, QEvent::MouseMove, centre + QPoint(dx, dy), Qt::NoButton, buttons);
    }
    void Press(Qt::MouseButton button) {
        SendMouse(scroller, QEvent::MouseButtonPress, QCursor::pos(), button, button);
    }
    void Release(Qt::MouseButton button) {
        // Qt reports the held buttons after the change, so a release no longer lists its own
        // button.
        SendMouse(scroller, QEvent::MouseButtonRelease, QCursor::pos(), button, Qt::NoButton);
    }
    // Demands exactly one message, so anything recorded earlier must be taken first. The check
    // itself takes the messages too and can succeed only once per overlay.
    bool EndedWithItsMessage() {
        // No event loop runs between the steps of a test, so a deletion put off with deleteLater
        // is carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto got = parent.take();
        return scroller.isNull() && CWindowScroller::Live() == nullptr && got.size() == 1 &&
               got[0].msg == CWindowScroller::DestroyedMessage();
    }
};

}  // namespace

// Up to 16 pixels on both axes is neutral; 17 on one axis is enough. Beyond that the offsets are
// weighed against the client's shape: 30,20 in 400 x 300 is 30/400 against 20/300, so right wins,
// and 20,20 in 100 x 400 is 20/100 against 20/400, also right. With height 0 and a sideways offset
// there is no answer, hence the nullopt.
TEST(ScrollerDirection, DeadZoneAspectAndFrozenOnAFlatParent) {
    struct Case { int dx, dy; QSize client; std::optional<int> direction; };
    const Case cases[] = {
        {10, -10, {400, 300}, kScrollNone},  {16, 16, {400, 300}, kScrollNone},
        {30, 20, {400, 300}, kScrollRight},  {20, 30, {400, 300}, kScrollDown},
        {-30, 20, {400, 300}, kScrollLeft},  {0, -17, {400, 300}, kScrollUp},
        {17, 0, {400, 300}, kScrollRight},   {20, 20, {100, 400}, kScrollRight},
        {30, 20, {400, 0}, std::nullopt},    {30, 0, {0, 300}, kScrollRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollerDirection(c.dx, c.dy, c.client), c.direction) << c.dx << "," << c.dy;
}

TEST_F(ScrollerFixture, HeldButtonMovesTurnsAfterTheDelayAndStops) {
    EXPECT_EQ(CWindowScroller::Live(), scroller.data());
    MoveTo(30, 20);
    EXPECT_EQ(scroller->Direction(), kScrollRight);
    Press(Qt::LeftButton);
    EXPECT_EQ(channel.sent, (std::vector<Command>{{kScrollRight, 30, kPtzStartAction}}));
    // A change of direction under a held button stops the camera at once; the new direction
    // follows only after the turn delay.
    MoveTo(20, 30, Qt::LeftButton);
    EXPECT_EQ(channel.sent.back(), kStop);
    EXPECT_EQ(channel.sent.size(), 2u);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return channel.sent.size() == 3; }));
    // The clock starts after the move that armed the delay, so it may read a little short; 20 ms
    // are allowed for that.
    EXPECT_GE(clock.elapsed(), CWindowScroller::kTurnDelayMs - 20);
    EXPECT_EQ(channel.sent.back(), (Command{kScrollDown, 30, kPtzStartAction}));
    // A turn cut short by the release sends nothing after the stop.
    MoveTo(-30, 0, Qt::LeftButton);
    Release(Qt::LeftButton);
    // Waits past the delay so that a turn still pending would show up. The two stops at the end
    // are one from the move to the left and one from the release.
    QTest::qWait(CWindowScroller::kTurnDelayMs + 100);
    EXPECT_EQ(channel.sent, (std::vector<Command>{{kScrollRight, 30, kPtzStartAction}, kStop,
                                                  {kScrollDown, 30, kPtzStartAction}, kStop, kStop}));
    // The middle button's release changes nothing; the overlay is still up.
    Release(Qt::MiddleButton);
    EXPECT_FALSE(scroller.isNull());
    EXPECT_TRUE(SaveScreenshot(*scroller, "pantilt_overlay"));
}

TEST_F(ScrollerFixture, NeutralPressSendsTheStopCodeAndAnUnreadyChannelNothing) {
    MoveTo(10, -10);
    Press(Qt::LeftButton);
    EXPECT_EQ(channel.sent, (std::vector<Command>{{kScrollNone, 30, kPtzStartAction}}));
    Release(Qt::LeftButton);
    channel.sent.clear();
    // From here the link is down: neither the press nor the turn may send, even once the delay has
    // passed.
    channel.connected = 0;
    MoveTo(30, 20);
    Press(Qt::LeftButton);
    MoveTo(20, 30, Qt::LeftButton);
    QTest::qWait(CWindowScroller::kTurnDelayMs + 50);
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_EQ(scroller->Direction(), kScrollDown);  // the cursor still follows
}

TEST_F(ScrollerFixture, FlatParentKeepsNoDirectionAndAnyMoveLeavesIt) {
    delete scroller.data();
    // Discards what the first overlay posted, since EndedWithItsMessage accepts a single message.
    parent.take();
    parent.resize(400, 0);
    scroller = new CWindowScroller(&parent, QPoint(200, 0), CWindowScroller::WhileLive(&channel));
    EXPECT_EQ(scroller->Direction(), kScrollNone);
    Press(Qt::LeftButton);
    MoveTo(30, 20, Qt::LeftButton);  // nothing lies inside a parent of height 0
    EXPECT_TRUE(EndedWithItsMessage());
    // Only the command is compared, because a neutral press carries speed 30 and the start action.
    for (const Command& c : channel.sent) EXPECT_EQ(c.command, 0);
}

TEST_F(ScrollerFixture, EveryWayOutEndsItAndStopsARunningMove) {
    using Ender = std::function<void(ScrollerFixture&)>;
    // Each entry ends the overlay during a running move. Leaving works by distance: 300 right of
    // the anchor at x 200 is x 500, outside the 400 wide parent.
    const std::pair<const char*, Ender> enders[] = {
        {"key", [](ScrollerFixture& f) { QTest::keyClick(&f.parent, Qt::Key_A); }},
        {"right button", [](ScrollerFixture& f) { f.Press(Qt::RightButton); }},
        {"middle button", [](ScrollerFixture& f) { f.Press(Qt::MiddleButton); }},
        {"leaving the parent", [](ScrollerFixture& f) { f.MoveTo(300, 0, Qt::LeftButton); }},
        {"deactivation",
         [](ScrollerFixture&) {
             QEvent e(QEvent::ApplicationDeactivate);
             QApplication::sendEvent(qApp, &e);
         }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        // The first pass uses the overlay from SetUp; each later one needs a new overlay because
        // the previous pass ended it.
        if (scroller.isNull()) scroller = new CWindowScroller(&parent, QPoint(200, 150), CWindowScroller::WhileLive(&channel));
        parent.take();
        MoveTo(30, 20);
        Press(Qt::LeftButton);
        // Drops the start command, so the first entry afterwards must come from the ending itself.
        channel.sent.clear();
        end(*this);
        EXPECT_TRUE(EndedWithItsMessage());
        ASSERT_FALSE(channel.sent.empty());
        EXPECT_EQ(channel.sent.front(), kStop);
        // Further stops are allowed after the first, but no command that would move the camera
        // again.
        for (const Command& c : channel.sent) EXPECT_EQ(c.command, 0);
    }
    // The wheel ends it too, and its turn is not delivered.
    scroller = new CWindowScroller(&parent, QPoint(200, 150), CWindowScroller::WhileLive(&channel));
    parent.take();
    WheelCounter counter;
    // Qt runs the filter installed last first, so a count of zero means the wheel was taken before
    // it reached the parent's own filters.
    parent.installEventFilter(&counter);
    QWheelEvent wheel(QPointF(10, 10), QPointF(parent.mapToGlobal(QPoint(10, 10))), {}, QPoint(0, 120), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&parent, &wheel);
    EXPECT_TRUE(EndedWithItsMessage());
    EXPECT_EQ(counter.wheels, 0);
    QApplication::sendEvent(&parent, &wheel);  // with the overlay gone the wheel arrives again
    EXPECT_EQ(counter.wheels, 1);
}

// The overlay over a live picture of a recorder's channel: the device's own PTZ log shows what
// the camera was told.
TEST(WindowScrollerLive, SteersARecorderChannelOverItsCgi) {
    SimRtspProcess rtsp{1, "admin", "secret"};
    ASSERT_TRUE(rtsp.isReady());
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=dome,kind=nvr,channels=1,user=admin,password=secret"})) << sim.errorString().toStdString();
    DeviceRecord d;
    d.DevIP = QStringLiteral("127.0.0.1");
    // Two servers stand behind one device record: this port gives the picture, HttpPort takes the
    // PTZ requests and keeps the log.
    d.DevPort = rtsp.port();
    d.HttpPort = sim.httpPort("dome");
    d.LoginName = QStringLiteral("admin");
    d.LoginPsw = QStringLiteral("secret");
    d.DevModel = MODEL_PRIVATE_IPC;  // the picture through the login library, PTZ over CGI
    DeviceRecord c;
    c.ChNo = 1;
    c.ProtocolType = 1;
    CDVS device(d);
    // Declared after device, so the channel is destroyed before the parent it points to.
    CChannel channel(c);
    channel.SetParent(&device);

    VideoSurface surface;
    surface.setGeometry(50, 50, 400, 300);
    surface.show();
    ASSERT_EQ(channel.StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    // Empties the log so that the codes read later come from this overlay alone.
    sim.get("dome", "/sim/ptz?clear=1");
    // Asks the device anew at each call and keeps the log's order. A reply that is not valid JSON
    // gives an empty list, so a waiting poll simply tries again.
    auto codes = [&] {
        QList<int> got;
        for (const auto& entry : QJsonDocument::fromJson(sim.get("dome", "/sim/ptz")).object().value("commands").toArray())
            got << entry.toObject().value("code").toInt();
        return got;
    };

    QPointer<CWindowScroller> scroller = new CWindowScroller(&surface, QPoint(200, 150), CWindowScroller::WhileLive(&channel));
    const QPoint centre = surface.mapToGlobal(QPoint(200, 150));
    SendMouse(scroller, QEvent::MouseMove, centre + QPoint(30, 20), Qt::NoButton, Qt::NoButton);
    SendMouse(scroller, QEvent::MouseButtonPress, centre + QPoint(30, 20), Qt::LeftButton, Qt::LeftButton);
    SendMouse(scroller, QEvent::MouseMove, centre + QPoint(20, 30), Qt::NoButton, Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    // PTZ requests travel on the device's own queue, off the UI thread. The stop and the new
    // direction come kTurnDelayMs apart; on a busy machine a poll may see both at once, so the
    // test waits for the whole turn and then reads its order.
    ASSERT_TRUE(WaitFor([&] { return codes().size() >= 3; })) << codes().size();
    EXPECT_EQ(codes(), (QList<int>{7, 2, 3}));  // right, stop, down
    EXPECT_GE(clock.elapsed(), CWindowScroller::kTurnDelayMs - 20);
    SendMouse(scroller, QEvent::MouseButtonRelease, centre + QPoint(20, 30), Qt::LeftButton, Qt::NoButton);
    // The release sends the first of the last two stops; the key ends the overlay, which sends the
    // second.
    QTest::keyClick(&surface, Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Gone with its turn timer, the scroller can send nothing after these two stops.
    ASSERT_TRUE(scroller.isNull());
    ASSERT_TRUE(WaitFor([&] { return codes().size() >= 5; })) << codes().size();
    EXPECT_EQ(codes(), (QList<int>{7, 2, 3, 2, 2}));  // right, stop, down, stop, stop
    // The picture is stopped while its surface still exists, and the logins are closed while both
    // simulated servers, declared first and so destroyed last, are still running.
    channel.StopLiveView();
    LogoutAllQmLogins();
}
