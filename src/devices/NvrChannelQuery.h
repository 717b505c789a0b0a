#pragma once
// What a channel of an NVR reached as the NVR's own camera (link types 0 and 2) must ask the NVR
// by CGI before its stream can start: the camera's address (link type 0) and its login. Built from
// plain values on the user-interface thread, asked on the stream's own thread: an NVR that takes
// its time, or never answers, holds up no window.
#include "devices/DeviceCgi.h"
#include "devices/DeviceLoginRoad.h"

#include <functional>

struct NvrChannelQuestion {
    DeviceCgiTarget nvr;        // the NVR's address, HTTP port and credentials
    int channelIndex = 0;       // the channel number less one
    bool asksAddress = false;   // link type 0: the camera has an address of its own
};

// Asks the NVR; false when it does not answer its probe page (or cancelled ends the wait). The
// answers that are not given stay empty.
bool AskNvrChannel(const NvrChannelQuestion& question, NvrChannelAnswers& answers,
                   const std::function<bool()>& cancelled);
