#pragma once
// The PTZ preset that an alarm-linkage plan calls. The PTZ command table has no operation for
// presets, so the call is sent here with an operation of its own that carries the preset
// number to the device:
//   recorder (kind 1), CGI:  /vb.htm?setptzchannel=<index>&setptzspeed=<speed/10>
//                            &setptzpreset=<preset>&setptzopera=33
//   the maker's NVR (kind 16), QMAGRAccess record of 12 bytes: channel index, operation 33,
//                            two zero bytes, speed (32 bits), preset (32 bits)
// Other device kinds take no PTZ commands from the program.
#include <cstdint>
#include <functional>
#include <string>

constexpr int kPtzGotoPresetOpera = 33;

// The CGI request for the preset of the 0-based channel index.
std::string PtzPresetCgiQuery(int channelIndex, int speed, int preset);

// The speed of the PTZ panel's speed list (its selected index); until the panel registers
// itself, the index it selects at its start (1). Null restores that.
void SetPtzSpeedIndexSource(std::function<int()> source);
// (index + 1) x 10, as the panel sends it.
int PtzPanelSpeed();

// Moves the channel's camera to the preset. 1 when the command was sent, 0 when the registry
// does not know the channel or its live stream is not connected.
int CallPtzPreset(uint32_t channelUniqueId, int preset);
