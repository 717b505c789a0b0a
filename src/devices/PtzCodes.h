#pragma once
// The system's PTZ command numbers (1..14 and 25, as the panel buttons send them) turned
// into the device's operation codes, over the login library or the CGI pages.
#include <cstdint>
#include <string>

constexpr int kPtzStartAction = 1000;  // any other action stops the movement
constexpr int kPtzCgiStop = 2;         // over CGI one code stops every movement

// Login-library code: each stop code is its start code plus 1; 0 for unknown commands.
int PtzLibraryCode(int command, bool start);
// CGI code: the start code of the command, kPtzCgiStop to stop or for unknown commands.
int PtzCgiCode(int command, bool start);
// "/vb.htm?setptzchannel=..&setptzspeed=..&setptzpreset=1&setptzopera=.." for the
// 0-based channel index; the speed is sent in tens.
std::string PtzCgiQuery(int channelIndex, int speed, int code);

// Presets, patterns, area scan and cruise (15..17, 20..26; 25 only when it is not the toggle's
// start) carry a number and, for area scan and cruise, a packed speed word. They go to the
// device whole: over CGI with the number as "setptzpreset" and the speed unscaled, over the
// login library as the 12-byte record.
constexpr int kPtzCgiGotoPreset = 33;       // the operation the alarm linkage's preset call uses too
constexpr int kPtzCgiExtendedBase = 100;    // the other extended commands: 100 + command number
bool IsPtzExtendedCommand(int command, int action);
int PtzExtendedCgiCode(int command);
std::string PtzExtendedCgiQuery(int channelIndex, int speed, int parameter, int command);
// channel index, command, two zero bytes, speed and parameter as 32-bit little-endian.
void PtzExtendedRecord(int channelIndex, int command, int speed, int parameter, unsigned char out[12]);
