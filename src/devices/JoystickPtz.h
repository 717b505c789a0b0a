#pragma once
// Joystick PTZ control of a channel: the main frame's joystick poll hands the scaled stick
// (-255..255 on each axis) and the button and throttle states here; each turns into
// CIDevice::PTZCommand calls on the channel. Nothing happens for a null channel. UI thread only.
class CIDevice;

// The stick, then aperture open with the first button state and aperture close with the second.
void JoyPtzControl(CIDevice* channel, int x, int y, const int* buttons);
void JoyPtzMove(CIDevice* channel, int x, int y);
void JoyPtzZoomReduce(CIDevice* channel, int pressed);
void JoyPtzZoomAdd(CIDevice* channel, int pressed);
void JoyPtzApertureAdd(CIDevice* channel, int pressed);
void JoyPtzApertureReduce(CIDevice* channel, int pressed);
