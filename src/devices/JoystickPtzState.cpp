/*
 * Thins out repeated stick and button polls: a call with neither a change nor a due repeat returns
 * without sending. Move and Button compare with what was last sent, send through the caller's
 * sink, then store the new state and its tick.
 */
#include "devices/JoystickPtzState.h"

#include "platform/Trace.h"

#include <QtCore/QElapsedTimer>
#include <cstdlib>

namespace {
constexpr int kMoveSpeed = 32;
constexpr int kDeadWobble = 6;  // stick changes below this on both axes are ignored

struct ButtonCommand {
    int command;
    int speed;
};
// Zoom reduce, zoom add, aperture add, aperture reduce (order of JoyButtonOp).
constexpr ButtonCommand kButtonCommands[] = {{9, 32}, {10, 32}, {14, 45}, {13, 45}};

uint32_t MonotonicTicks() {
    // Started by the first call; cut to 32 bits, the count wraps after about 49.7 days.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return static_cast<uint32_t>(timer.elapsed());
}
}  // namespace

JoystickPtzState::JoystickPtzState() : m_ticks(MonotonicTicks) {}

void JoystickPtzState::SetTickCount(TickCount ticks) { m_ticks = ticks ? std::move(ticks) : MonotonicTicks; }

void JoystickPtzState::SendDirections(const PtzSink& send, int x, int y) {
    VTRACE("X: %d Y: %d", x, y);
    if (x != 0) {
        VTRACE("%s", x > 0 ? "云台控制向右" : "云台控制向左");
        send(x > 0 ? 4 : 3, kMoveSpeed, kActionStart);
    }
    if (y != 0) {
        VTRACE("%s", y > 0 ? "云台控制向下" : "云台控制向上");
        send(y > 0 ? 2 : 1, kMoveSpeed, kActionStart);
    }
}

void JoystickPtzState::Move(const PtzSink& send, int x, int y) {
    const uint32_t now = m_ticks();
    // Due only past 999 ms: after a send at tick 5000, 5999 is too early and 6000 repeats.
    const bool repeat = m_move.moving && RepeatDue(m_move.tick, now);
    if (!repeat) {
        if (x == m_move.x && y == m_move.y) return;
        // Measured from the position last sent, so slow drift adds up: with y steady, x going from
        // 100 to 105 is ignored and 106 is sent. A centred stick skips this test, so the stop goes
        // out however small the change.
        if ((x != 0 || y != 0) && std::abs(x - m_move.x) < kDeadWobble && std::abs(y - m_move.y) < kDeadWobble)
            return;
    }
    if (x != 0 || y != 0) {
        SendDirections(send, x, y);
        m_move.moving = true;
    } else {
        VTRACE("控制停止");
        send(0, 0, kActionStop);
        m_move.moving = false;
    }
    m_move = {m_move.moving, x, y, now};
}

void JoystickPtzState::Button(JoyButtonOp op, const PtzSink& send, bool pressed) {
    ButtonState& state = m_buttons[static_cast<int>(op)];
    const uint32_t now = m_ticks();
    // A released button is not active, so its stop is not repeated.
    if (pressed == state.pressed && !(state.active && RepeatDue(state.tick, now))) return;
    if (pressed) {
        const ButtonCommand& c = kButtonCommands[static_cast<int>(op)];
        send(c.command, c.speed, kActionStart);
    } else {
        send(0, 0, kActionStop);
    }
    state = {pressed, pressed, now};
}

JoystickPtzState& JoystickPtz() {
    static JoystickPtzState state;
    return state;
}
