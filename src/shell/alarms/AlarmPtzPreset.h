#pragma once
// The PTZ preset that an alarm-linkage plan calls. The PTZ command table has no operation for
// presets, and the login library's two-byte PTZ record has no room for a preset number, so the
// call goes to the device's CGI with an operation of its own that carries the number:
//   /vb.htm?setptzchannel=<index>&setptzspeed=<speed/10>&setptzpreset=<preset>&setptzopera=33
// to recorders (kind 1) and to the maker's NVRs (kind 16) alike. Other device kinds take no
// PTZ commands from the program.
#include "Style/PtzPanelSpeed.h"

#include <cstdint>
#include <string>

constexpr int kPtzGotoPresetOpera = 33;

// The CGI request for the preset of the 0-based channel index.
std::string PtzPresetCgiQuery(int channelIndex, int speed, int preset);

// Moves the channel's camera to the preset through the device's PTZ lane. 1 when the command was
// queued, 0 (with a trace line) when the registry does not know the channel, its live stream is
// not connected or its device takes no PTZ (an IP camera). A request the device refuses or
// never answers is written to the device log as a failure.
int CallPtzPreset(uint32_t channelUniqueId, int preset);
