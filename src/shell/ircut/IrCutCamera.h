#pragma once
// Reads and sets a camera's IR-cut mode over its CGI ("/ini.htm", "/vb.htm?ircutmode=N")
// with Basic authorization. Each call opens and closes its own connection; results are 0 on
// success and negative for the step that failed (-1 socket, -2 connect, -3 receive time-out
// or body, -4 send time-out, -5 request, -6 answer not 200).
#include "shell/ircut/IrCutTarget.h"

class IrCutCamera {
public:
    // The largest "/ini.htm" body read; a camera announcing more is treated as failing.
    static constexpr long kMaxBodyBytes = 64 * 1024;

    // On success *mode holds the camera's mode, or is unchanged when the answer has no
    // usable "ircutmode=<n><br>".
    static int GetIRcutMode(const DEVICE_INFO& target, int* mode);
    static int SetIRcutMode(const DEVICE_INFO& target, int mode);

    // The number between the first "ircutmode=" and the next "<br>" when it is shorter than
    // 12 characters; false otherwise.
    static bool ParseIrCutMode(const std::string& body, int* mode);
};
