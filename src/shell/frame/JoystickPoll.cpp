/*
 * Turns joystick readings into pan, tilt, aperture and zoom calls for the selected preview
 * channel. OnTimerWork drives it: with no joystick captured it probes for one, otherwise the
 * reading goes through Scale to Steer. m_joystickId tells the two states apart, and both losing
 * and stopping the joystick set it back to -1.
 */
#include "shell/frame/JoystickPoll.h"

#include "devices/CIDevice.h"
#include "devices/JoystickPtz.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/SelectedPreview.h"

#include <algorithm>

namespace {

constexpr int kAxisRange = 65535;
constexpr int kAxisCentre = 0x8000;
constexpr int kAxisDivisor = 128;
constexpr int kMaxSpeed = 255;
constexpr int kZoomOutBelowPercent = 45;
constexpr int kZoomInAbovePercent = 55;
// ui-text-ids: 10911 10912 10292
constexpr int kTextJoystickFound = 10911;
constexpr int kTextJoystickLost = 10912;
constexpr int kCaptionNotice = 10292;

// Position 0 gives -256 and 65535 gives 255 before scaling, so the final clamp matters only at the
// low end at full speed. The dead zone is tested before the speed applies, so a low speed does not
// widen it: offset 100 at speed 32767 still gives 49.
int ScaleAxis(uint32_t position, int speed) {
    int value = (int(position & 0xFFFF) - kAxisCentre) / kAxisDivisor;  // towards zero
    if (value >= -JoystickPoll::kDeadZone && value <= JoystickPoll::kDeadZone) value = 0;
    value = int(int64_t(value) * speed / kAxisRange);
    return std::clamp(value, -kMaxSpeed, kMaxSpeed);
}

}  // namespace

JoystickPoll::JoystickPoll(const QString& devicePattern, std::function<bool()> screenLocked)
    : m_joystick(devicePattern), m_screenLocked(std::move(screenLocked)) {}

JoystickPoll::~JoystickPoll() { StopJoystick(); }

void JoystickPoll::StopJoystick() {
    if (m_joystickId < 0) return;
    m_joystick.Release();
    m_joystickId = -1;
}

JoystickCommand JoystickPoll::Scale(const JoystickState& state, const std::array<JoyButton, 2>& mapping) {
    JoystickCommand command;
    // The throttle runs backwards: Z 0 is full speed. The same value picks the zoom, so Z 16384
    // gives speed 49151, 74 percent, and zooms in.
    const int speed = std::clamp(kAxisRange - int(state.Z & 0xFFFF), 0, kAxisRange);
    command.x = ScaleAxis(state.X, speed);
    command.y = ScaleAxis(state.Y, speed);
    for (const JoyButton& record : mapping)
        if ((state.Buttons >> record.button & 1u) != 0 && record.command >= 0 && record.command < 2)
            command.commandSlots[record.command] = 1;
    const int percent = int(int64_t(speed) * 100 / kAxisRange);
    command.zoom = percent < kZoomOutBelowPercent ? -1 : percent > kZoomInAbovePercent ? 1 : 0;
    return command;
}

void JoystickPoll::OnTimerWork(int timerId) {
    if (timerId != kTimerId) return;
    if (m_joystickId < 0) return DetectJoystick();
    JoystickState state;
    if (!m_joystick.Read(&state)) return OnJoystickLost();
    // A locked screen takes no input, the joystick's neither: what it moved stops, once, and the
    // stick steers nothing until the unlock.
    if (m_screenLocked && m_screenLocked()) {
        if (!m_heldForLock) Steer(JoystickCommand());
        m_heldForLock = true;
        return;
    }
    m_heldForLock = false;
    PollJoystick(state);
}

void JoystickPoll::DetectJoystick() {
    // Starting from -1, the first tick probes at once; the counter then passes 1, 2 and 3, wraps
    // from 4 to -1, and the sixth tick probes again.
    if (++m_detectCounter != 0) {
        if (m_detectCounter >= 4) m_detectCounter = -1;
        return;
    }
    for (int id : {0, 1}) {
        if (!m_joystick.Capture(id)) continue;
        m_joystickId = id;
        ShowTextMessage(nullptr, kTextJoystickFound, kCaptionNotice);
        return;
    }
}

void JoystickPoll::OnJoystickLost() {
    m_joystick.Release();
    m_joystickId = -1;
    JoyPtzMove(SelectedPreviewChannel(), 0, 0);
    ShowTextMessage(nullptr, kTextJoystickLost, kCaptionNotice);
}

void JoystickPoll::PollJoystick(const JoystickState& state) { Steer(Scale(state, m_joyButtons)); }

void JoystickPoll::Steer(const JoystickCommand& command) {
    CIDevice* channel = SelectedPreviewChannel();
    if (!channel || channel->GetLinkState() != 1) return;
    JoyPtzControl(channel, command.x, command.y, command.commandSlots.data());
    if (command.zoom < 0) {
        JoyPtzZoomReduce(channel, 1);
    } else if (command.zoom > 0) {
        JoyPtzZoomAdd(channel, 1);
    } else {
        // Zero in both directions ends whichever zoom an earlier tick started.
        JoyPtzZoomAdd(channel, 0);
        JoyPtzZoomReduce(channel, 0);
    }
}
