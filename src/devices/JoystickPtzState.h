#pragma once
// What the joystick sent last, so a PTZ command goes out once when the stick or a button
// changes, again about every second while held, and a stop when the stick is centred or the
// button released. One state for the whole program, shared by all channels; UI thread only.
#include <cstdint>
#include <functional>

enum class JoyButtonOp { ZoomReduce, ZoomAdd, ApertureAdd, ApertureReduce };

class JoystickPtzState {
public:
    // Receives (command, speed, action) for the channel being steered.
    using PtzSink = std::function<void(int command, int speed, int action)>;
    // A millisecond tick counter; differences are taken modulo 2^32, so its wrap does no harm.
    using TickCount = std::function<uint32_t()>;

    static constexpr int kActionStart = 1000;
    static constexpr int kActionStop = 0;
    static constexpr uint32_t kRepeatMs = 999;

    JoystickPtzState();
    void SetTickCount(TickCount ticks);

    // x and y from -255 to 255.
    void Move(const PtzSink& send, int x, int y);
    void Button(JoyButtonOp op, const PtzSink& send, bool pressed);

private:
    struct MoveState {
        bool moving = false;
        int x = 0;
        int y = 0;
        uint32_t tick = 0;
    };
    struct ButtonState {
        bool active = false;
        bool pressed = false;
        uint32_t tick = 0;
    };

    bool RepeatDue(uint32_t lastTick, uint32_t now) const { return now - lastTick > kRepeatMs; }
    static void SendDirections(const PtzSink& send, int x, int y);

    TickCount m_ticks;
    MoveState m_move;
    ButtonState m_buttons[4];
};

// The program's one joystick state.
JoystickPtzState& JoystickPtz();
