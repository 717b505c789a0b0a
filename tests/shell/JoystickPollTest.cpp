// Joystick polling on timer 111: the reading's scaling as a table, and a joystick (a FIFO in
// place of /dev/input/js0) found, steering the selected channel, held while the screen is locked,
// unplugged and found again.
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "foundation/MyMessageBox.h"
#include "shell/frame/JoystickPoll.h"
#include "shell/frame/SelectedPreview.h"

#include <QtCore/QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::array<JoystickPoll::JoyButton, 2> kMapping{{{0, 0, 0}, {1, 0, 1}}};

class SteeredChannel : public CChannel {
public:
    int linkState = 1;
    std::vector<std::array<int, 3>> commands;
    int GetLinkState() override { return linkState; }
    int PTZCommand(int command, int speed, int action) override {
        commands.push_back({command, speed, action});
        return 1;
    }
    bool Sent(int command, int action) const {
        for (const auto& c : commands)
            if (c[0] == command && c[2] == action) return true;
        return false;
    }
};

}  // namespace

TEST(JoystickPoll, ScalesStickThrottleAndButtons) {
    struct Case {
        const char* name;
        JoystickState state;
        int x, y, slot0, slot1, zoom;
    } cases[] = {
        {"centred, throttle in the middle", {0x8000, 0x8000, 0x8000, 0}, 0, 0, 0, 0, 0},
        {"fully right at full speed", {65535, 0x8000, 0, 0}, 255, 0, 0, 0, 1},
        {"fully left and up at full speed", {0, 0, 0, 0}, -255, -255, 0, 0, 1},
        {"edge of the dead zone", {0x8000 + 45 * 128, 0x8000 - 45 * 128, 0, 0}, 0, 0, 0, 0, 1},
        {"just past the dead zone", {0x8000 + 46 * 128, 0x8000, 0, 0}, 46, 0, 0, 0, 1},
        {"half speed halves the stick", {65535, 0x8000, 0x8000, 0}, 127, 0, 0, 0, 0},
        {"throttle at the far end: no speed, zoom out", {65535, 65535, 65535, 0}, 0, 0, 0, 0, -1},
        {"button 1 fills slot 1", {0x8000, 0x8000, 0x8000, 2}, 0, 0, 0, 1, 0},
        {"both buttons", {0x8000, 0x8000, 0x8000, 3}, 0, 0, 1, 1, 0},
        {"higher buttons mean nothing", {0x8000, 0x8000, 0x8000, 4}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const JoystickCommand command = JoystickPoll::Scale(c.state, kMapping);
        EXPECT_EQ(command.x, c.x) << c.name;
        EXPECT_EQ(command.y, c.y) << c.name;
        EXPECT_EQ(command.commandSlots[0], c.slot0) << c.name;
        EXPECT_EQ(command.commandSlots[1], c.slot1) << c.name;
        EXPECT_EQ(command.zoom, c.zoom) << c.name;
    }
}

TEST(JoystickPoll, FindsSteersLosesAndFindsTheJoystickAgain) {
    TempDir dir;
    const QByteArray fifo = QFile::encodeName(dir.path() + "js0");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    std::vector<QString> boxes;
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString&, unsigned) {
        boxes.push_back(message);
        return IDOK;
    });
    SteeredChannel channel;
    SetSelectedPreviewChannelSource([&] { return &channel; });
    bool locked = false;
    JoystickPoll poll(dir.path() + "js%1", [&] { return locked; });

    poll.OnTimerWork(111);  // the first tick looks for one
    ASSERT_EQ(poll.JoystickId(), 0);
    EXPECT_EQ(boxes.size(), 1u);  // "a joystick has been detected"
    const int device = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(device, 0);
    auto send = [&](uint8_t type, uint8_t number, int16_t value) {
        js_event e{0, value, type, number};
        ASSERT_EQ(write(device, &e, sizeof e), static_cast<ssize_t>(sizeof e));
    };
    send(JS_EVENT_AXIS, 0, 32767);   // fully right
    send(JS_EVENT_AXIS, 2, -32768);  // throttle: full speed
    send(JS_EVENT_BUTTON, 1, 1);
    poll.OnTimerWork(110);  // not its timer
    EXPECT_TRUE(channel.commands.empty());
    poll.OnTimerWork(111);
    EXPECT_TRUE(channel.Sent(4, 1000));   // pan right
    EXPECT_TRUE(channel.Sent(13, 1000));  // aperture close on button 1
    EXPECT_TRUE(channel.Sent(10, 1000));  // zoom in at the throttle's end

    // A locked screen takes no input: the head stops once, the stick then steers nothing.
    channel.commands.clear();
    locked = true;
    poll.OnTimerWork(111);
    EXPECT_TRUE(channel.Sent(0, 0));
    channel.commands.clear();
    send(JS_EVENT_AXIS, 1, 32767);  // pushed down while locked
    poll.OnTimerWork(111);
    poll.OnTimerWork(111);
    EXPECT_TRUE(channel.commands.empty());
    locked = false;
    poll.OnTimerWork(111);
    EXPECT_TRUE(channel.Sent(2, 1000)) << "the stick steers again after the unlock";

    channel.commands.clear();
    channel.linkState = 0;  // a channel not connected is not steered
    poll.OnTimerWork(111);
    EXPECT_TRUE(channel.commands.empty());
    channel.linkState = 1;

    close(device);  // unplugged
    poll.OnTimerWork(111);
    EXPECT_EQ(poll.JoystickId(), -1);
    EXPECT_EQ(boxes.size(), 2u);  // "the joystick has been disconnected"
    EXPECT_TRUE(channel.Sent(0, 0));  // the movement stopped

    // Detection runs on every fifth tick; the FIFO is still there, so it is found again.
    const int reopened = open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reopened, 0);
    for (int tick = 0; tick < 4; ++tick) {
        poll.OnTimerWork(111);
        EXPECT_EQ(poll.JoystickId(), -1) << tick;
    }
    poll.OnTimerWork(111);
    EXPECT_EQ(poll.JoystickId(), 0);
    EXPECT_EQ(boxes.size(), 3u);
    poll.StopJoystick();
    EXPECT_EQ(poll.JoystickId(), -1);
    close(reopened);
    SetSelectedPreviewChannelSource(nullptr);
    MyMessageBox::SetAnswerFunction({});
}
