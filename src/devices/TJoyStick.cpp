/*
 * Reads one joystick device without ever waiting for it. Capture opens the device and resets the
 * held state, Read drains the queued events through Apply into that state and copies it out, and
 * Release closes the device. The descriptor doubles as the captured flag: it is negative whenever
 * no joystick is held.
 */
#include "devices/TJoyStick.h"

#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

TJoyStick::TJoyStick(const QString& devicePattern) : m_pattern(devicePattern) {}

TJoyStick::~TJoyStick() { Release(); }

bool TJoyStick::Capture(int id) {
    Release();
    const QByteArray path = QFile::encodeName(m_pattern.arg(id));
    // O_NONBLOCK makes read fail with EAGAIN once the queue is empty, which is how Read's loop
    // ends; without it the caller's poll would hang until the next movement.
    m_fd = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return false;
    m_id = id;
    m_state = JoystickState{};
    return true;
}

void TJoyStick::Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_id = -1;
}

uint32_t TJoyStick::AxisToRange(int value) {
    // -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535; wider ints are clamped.
    const int shifted = value + 0x8000;
    return static_cast<uint32_t>(shifted < 0 ? 0 : shifted > 0xFFFF ? 0xFFFF : shifted);
}

void TJoyStick::Apply(uint8_t type, uint8_t number, int16_t value) {
    type &= ~JS_EVENT_INIT;  // the initial state arrives as ordinary events marked INIT
    if (type == JS_EVENT_AXIS) {
        uint32_t* axes[] = {&m_state.X, &m_state.Y, &m_state.Z};
        // Axes from number 3 up are ignored.
        if (number < 3) *axes[number] = AxisToRange(value);
    } else if (type == JS_EVENT_BUTTON && number < 32) {
        if (value) m_state.Buttons |= 1u << number;
        else m_state.Buttons &= ~(1u << number);
    }
}

bool TJoyStick::Read(JoystickState* state) {
    if (m_fd < 0) return false;
    for (;;) {
        js_event event{};
        const ssize_t got = read(m_fd, &event, sizeof event);
        if (got == static_cast<ssize_t>(sizeof event)) {
            Apply(event.type, event.number, event.value);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        // An error (ENODEV after unplugging), end of input or a torn event: the joystick is gone.
        Release();
        // The caller's state is left untouched here.
        return false;
    }
    if (state) *state = m_state;
    return true;
}
