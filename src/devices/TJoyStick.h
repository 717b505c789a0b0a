#pragma once
// A joystick read through the Linux joystick interface (/dev/input/jsN). Axes come out in
// the range 0 to 65535 with the centre at 0x8000, buttons as a bit mask, so the main frame's
// poll scales them as it would any joystick. No joystick is a normal state, not an error.
#include <QtCore/QString>
#include <cstdint>

struct JoystickState {
    uint32_t X = 0x8000;
    uint32_t Y = 0x8000;
    uint32_t Z = 0x8000;  // throttle
    uint32_t Buttons = 0; // bit n set while button n is held
};

class TJoyStick {
public:
    // devicePattern holds %1 for the joystick number; tests point it at their own files.
    explicit TJoyStick(const QString& devicePattern = QStringLiteral("/dev/input/js%1"));
    ~TJoyStick();
    TJoyStick(const TJoyStick&) = delete;
    TJoyStick& operator=(const TJoyStick&) = delete;

    // Opens joystick id; false when there is none (nothing is reported).
    bool Capture(int id);
    void Release();
    bool IsCaptured() const { return m_fd >= 0; }
    int CapturedId() const { return m_id; }

    // Takes every event waiting and gives the current state; false when the joystick is gone
    // (unplugged), in which case it is released.
    bool Read(JoystickState* state);

    // A joystick axis value (-32768..32767) in the range 0..65535.
    static uint32_t AxisToRange(int value);

private:
    void Apply(uint8_t type, uint8_t number, int16_t value);

    QString m_pattern;
    int m_fd = -1;
    int m_id = -1;
    JoystickState m_state;
};
