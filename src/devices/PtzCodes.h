#pragma once
// The system's PTZ command numbers (1..14 and 25, as the panel buttons send them) turned
// into the device's operation codes, over the login library or the CGI pages.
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
