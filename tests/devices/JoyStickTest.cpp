/*
 * Checks how TJoyStick captures a joystick, folds the events waiting on it into a state, and
 * reports its loss. Capture fills the number into the path and opens the device, then Read takes
 * in whatever has queued. A FIFO replaces the device, so event records in the kernel's own layout
 * drive the reader.
 */
#include "common/TempDir.h"
#include "devices/TJoyStick.h"

#include <QtCore/QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(JoyStick, AxisRange) {
    struct Case {
        int value;
        uint32_t mapped;
    };
    // The mapping adds 32768 and caps at 65535: 0 gives 0x8000, while 40000 would give 72768 and
    // is held at 65535.
    for (const Case& c : {Case{-32768, 0}, Case{-32767, 1}, Case{0, 0x8000}, Case{32767, 65535}, Case{40000, 65535}})
        EXPECT_EQ(TJoyStick::AxisToRange(c.value), c.mapped) << c.value;
}

TEST(JoyStick, NoJoystickIsNotAnError) {
    TempDir dir;
    TJoyStick joystick(dir.path() + "js%1");
    EXPECT_FALSE(joystick.Capture(0));
    EXPECT_FALSE(joystick.Capture(1));
    JoystickState state;
    EXPECT_FALSE(joystick.Read(&state));
}

// A FIFO stands in for /dev/input/js0: the test writes kernel joystick events into it.
TEST(JoyStick, ReadsEventsAndNoticesUnplugging) {
    TempDir dir;
    const QByteArray fifo = QFile::encodeName(dir.path() + "js0");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    TJoyStick joystick(dir.path() + "js%1");
    ASSERT_TRUE(joystick.Capture(0));
    // A non-blocking open for writing fails while a FIFO has no reader, so Capture must come
    // first.
    const int device = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(device, 0);
    auto send = [&](uint8_t type, uint8_t number, int16_t value) {
        js_event e{0, value, type, number};
        ASSERT_EQ(write(device, &e, sizeof e), static_cast<ssize_t>(sizeof e));
    };

    JoystickState state;
    ASSERT_TRUE(joystick.Read(&state));  // nothing yet: centred, no buttons
    EXPECT_EQ(state.X, 0x8000u);
    EXPECT_EQ(state.Buttons, 0u);

    send(JS_EVENT_AXIS | JS_EVENT_INIT, 2, -32767);
    send(JS_EVENT_AXIS, 0, 32767);
    send(JS_EVENT_AXIS, 1, -32768);
    send(JS_EVENT_BUTTON, 1, 1);
    send(JS_EVENT_BUTTON, 0, 1);
    send(JS_EVENT_BUTTON, 0, 0);
    ASSERT_TRUE(joystick.Read(&state));
    EXPECT_EQ(state.X, 65535u);
    EXPECT_EQ(state.Y, 0u);
    EXPECT_EQ(state.Z, 1u);
    // Button 1 sets bit 1, giving 2; button 0 was pressed and let go, so its bit is clear.
    EXPECT_EQ(state.Buttons, 2u);

    close(device);  // unplugged
    EXPECT_FALSE(joystick.Read(&state));
    EXPECT_FALSE(joystick.IsCaptured());
}
