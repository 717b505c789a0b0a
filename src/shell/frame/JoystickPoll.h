#pragma once
// The frame's joystick part, on timer 111 (every 200 ms): while no joystick is captured it
// looks for one once a second; a captured one is read on every tick and steers the channel of
// the selected preview window: the stick pans and tilts (scaled by the throttle), the two
// buttons open and close the aperture, the throttle's ends zoom. An unplugged joystick is
// released with a message, and found again when it comes back.
#include "devices/TJoyStick.h"
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <array>
#include <functional>

class CIDevice;

// What one joystick reading asks of the channel.
struct JoystickCommand {
    int x = 0;  // -255..255, 0 inside the dead zone
    int y = 0;
    std::array<int, 2> commandSlots{};  // 0 aperture open, 1 aperture close
    int zoom = 0;                // -1 zoom out, 1 zoom in, 0 stop both
};

class JoystickPoll : public MainFrameEvents {
public:
    static constexpr int kTimerId = 111;
    static constexpr int kDeadZone = 45;

    struct JoyButton {
        int button, pressed, command;
    };

    // screenLocked: whether the screen is locked now (none: never).
    static constexpr const char* kDevicePattern = "/dev/input/js%1";

    explicit JoystickPoll(const QString& devicePattern = QLatin1String(kDevicePattern),
                          std::function<bool()> screenLocked = {});
    ~JoystickPoll() override;

    void OnTimerWork(int timerId) override;
    void StopJoystick();
    // -1 while none is captured.
    int JoystickId() const { return m_joystickId; }

    // The reading turned into a command, with the button mapping given.
    static JoystickCommand Scale(const JoystickState& state, const std::array<JoyButton, 2>& mapping);

private:
    void DetectJoystick();
    void PollJoystick(const JoystickState& state);
    // Sends the command to the selected preview window's channel when it is connected.
    void Steer(const JoystickCommand& command);
    void OnJoystickLost();

    TJoyStick m_joystick;
    std::function<bool()> m_screenLocked;
    bool m_heldForLock = false;  // the stop of the lock went out
    int m_joystickId = -1;
    int m_detectCounter = -1;  // detection runs when it comes round to 0: every fifth tick
    std::array<JoyButton, 2> m_joyButtons{{{0, 0, 0}, {1, 0, 1}}};
};
