/*
 * Checks how stick positions and held buttons turn into PTZ commands: a change sends at once, a
 * held input repeats after a second, and a return to rest sends one stop. The fixture records what
 * reaches the sink and moves the clock by hand. The last test drives the free functions, which
 * work on one shared state.
 */
#include "devices/JoystickPtzState.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Sent {
    int command, speed, action;
    bool operator==(const Sent&) const = default;
};

class JoyPtzState : public ::testing::Test {
protected:
    JoystickPtzState state;
    uint32_t now = 1000;
    std::vector<Sent> sent;
    JoystickPtzState::PtzSink sink = [this](int c, int s, int a) { sent.push_back({c, s, a}); };

    void SetUp() override { state.SetTickCount([this] { return now; }); }
    std::vector<Sent> Take() { return std::exchange(sent, {}); }
};

const Sent kRight{4, 32, 1000}, kLeft{3, 32, 1000}, kDown{2, 32, 1000}, kStop{0, 0, 0};
}  // namespace

TEST_F(JoyPtzState, StickChangesWobbleAndCentre) {
    state.Move(sink, 100, 0);
    EXPECT_EQ(Take(), std::vector<Sent>{kRight});
    now += 200;
    state.Move(sink, 104, 3);  // wobble
    EXPECT_TRUE(Take().empty());
    now += 200;
    // Measured from 100, the last position sent, 106 is a change; from the swallowed 104 it would
    // be only 2 away and pass as wobble.
    state.Move(sink, 106, 0);
    EXPECT_EQ(Take(), std::vector<Sent>{kRight});
    state.Move(sink, -50, 80);  // diagonal: horizontal first
    EXPECT_EQ(Take(), (std::vector<Sent>{kLeft, kDown}));
    state.Move(sink, 0, 0);
    state.Move(sink, 0, 0);
    EXPECT_EQ(Take(), std::vector<Sent>{kStop});
}

TEST_F(JoyPtzState, HeldStickRepeatsAfterMoreThan999Ms) {
    state.Move(sink, 100, 0);
    now += 999;
    state.Move(sink, 100, 0);
    EXPECT_EQ(Take().size(), 1u);
    now += 1;
    state.Move(sink, 100, 0);
    EXPECT_EQ(Take(), std::vector<Sent>{kRight});
}

TEST_F(JoyPtzState, HeldButtonsKeepTheirOwnTimingAcrossTickWrap) {
    // The counter passes zero after 256 ms, so at poll 2 it reads 144; a uint32_t difference from
    // the start is still 400.
    now = 0xFFFFFF00u;  // the tick counter wraps during the hold
    std::vector<Sent> zoom, aperture;
    JoystickPtzState::PtzSink zoomSink = [&](int c, int s, int a) { zoom.push_back({c, s, a}); };
    JoystickPtzState::PtzSink apertureSink = [&](int c, int s, int a) { aperture.push_back({c, s, a}); };
    for (int poll = 0; poll <= 12; ++poll) {  // 2.5 s of polls every 200 ms, aperture joins at 400 ms
        state.Button(JoyButtonOp::ZoomAdd, zoomSink, true);
        if (poll >= 2) state.Button(JoyButtonOp::ApertureReduce, apertureSink, true);
        now += 200;
    }
    state.Button(JoyButtonOp::ZoomAdd, zoomSink, false);
    state.Button(JoyButtonOp::ZoomAdd, zoomSink, false);
    // Sent at 0, 1000 and 2000 ms; the second release adds no further stop.
    EXPECT_EQ(zoom, (std::vector<Sent>{{10, 32, 1000}, {10, 32, 1000}, {10, 32, 1000}, kStop}));
    // Held from 400 ms, so it sends at 400, 1400 and 2400, the last poll.
    EXPECT_EQ(aperture, (std::vector<Sent>{{13, 45, 1000}, {13, 45, 1000}, {13, 45, 1000}}));
}

#include "devices/CIDevice.h"
#include "devices/JoystickPtz.h"

namespace {
class RecordingChannel : public CIDevice {
public:
    std::vector<Sent> sent;
    int PTZCommand(int command, int speed, int action) override {
        sent.push_back({command, speed, action});
        return 1;
    }
};
}  // namespace

TEST(JoystickPtzControl, StickThenApertureButtonsReachTheChannel) {
    uint32_t now = 5000;
    JoystickPtz().SetTickCount([&now] { return now; });
    JoyPtzControl(nullptr, 100, 0, nullptr);  // no channel: nothing, no crash
    RecordingChannel channel;
    const int buttons[2] = {1, 0};
    // The clock has not moved since the null call, so this sends only if that call left no stick
    // position behind.
    JoyPtzControl(&channel, 100, 0, buttons);
    now += 200;
    JoyPtzZoomReduce(&channel, 1);
    JoyPtzMove(&channel, 0, 0);
    const int released[2] = {0, 0};
    JoyPtzControl(&channel, 0, 0, released);
    // One stop is the stick centring, the other the button release; the stick, already centred,
    // adds none.
    EXPECT_EQ(channel.sent, (std::vector<Sent>{kRight, {14, 45, 1000}, {9, 32, 1000}, kStop, kStop}));
    JoyPtzZoomReduce(&channel, 0);
    // The shared state outlives this test, while its clock refers to the local now.
    JoystickPtz().SetTickCount(nullptr);
}
