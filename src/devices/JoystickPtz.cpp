/*
 * Wraps the channel in a sink that forwards to PTZCommand and hands it to the shared
 * JoystickPtzState, which decides whether anything is sent. That state knows no channel, so the
 * last position and repeat times carry over when the caller passes another one.
 */
#include "devices/JoystickPtz.h"

#include "devices/CIDevice.h"
#include "devices/JoystickPtzState.h"

namespace {
JoystickPtzState::PtzSink SinkOf(CIDevice* channel) {
    // The plain pointer is enough: the state uses the sink only during the call and does not keep
    // it.
    return [channel](int command, int speed, int action) { channel->PTZCommand(command, speed, action); };
}

void JoyPtzButton(JoyButtonOp op, CIDevice* channel, int pressed) {
    if (channel) JoystickPtz().Button(op, SinkOf(channel), pressed != 0);
}
}  // namespace

void JoyPtzControl(CIDevice* channel, int x, int y, const int* buttons) {
    if (!channel) return;
    JoyPtzMove(channel, x, y);
    // No button array counts as both released.
    JoyPtzApertureAdd(channel, buttons ? buttons[0] : 0);
    JoyPtzApertureReduce(channel, buttons ? buttons[1] : 0);
}

void JoyPtzMove(CIDevice* channel, int x, int y) {
    if (channel) JoystickPtz().Move(SinkOf(channel), x, y);
}

void JoyPtzZoomReduce(CIDevice* channel, int pressed) { JoyPtzButton(JoyButtonOp::ZoomReduce, channel, pressed); }
void JoyPtzZoomAdd(CIDevice* channel, int pressed) { JoyPtzButton(JoyButtonOp::ZoomAdd, channel, pressed); }
void JoyPtzApertureAdd(CIDevice* channel, int pressed) { JoyPtzButton(JoyButtonOp::ApertureAdd, channel, pressed); }
void JoyPtzApertureReduce(CIDevice* channel, int pressed) {
    JoyPtzButton(JoyButtonOp::ApertureReduce, channel, pressed);
}
