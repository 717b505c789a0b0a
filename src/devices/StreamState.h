#pragma once
// Run-time state of what a channel does with a stream (the view's with its alarm recording, or
// the recording's). The stream itself and its handle stay with the channel's stream owner, which
// alone opens and closes it. Cleared to zero, the owner excepted, when the holder lets its
// stream go.
#include <cstdint>

class CIDevice;

struct StreamState {
    CIDevice* owner = nullptr;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t liveView = 0;     // drawn into a window
    int32_t reserved3 = 0;
    int32_t recording = 0;    // 5 while the device layer records; link states from the main frame
    int32_t alarmRecording = 0;
    int32_t audio = 0;
    int32_t talk = 0;
    int32_t reserved4 = 0;
    int32_t reserved5 = 0;
    // The alarm recording's planned length, and when it started or, once its first picture was
    // written (alarmBegun), when that came; milliseconds of the steady clock.
    int32_t alarmSeconds = 0;
    int64_t alarmSinceMs = 0;
    bool alarmBegun = false;
    // The recording's file got its first picture. Until then the recording waits for the camera:
    // it has an empty file that is dropped if no picture ever comes.
    bool recordBegun = false;

    // An alarm recording runs past its planned seconds by the clock: counted from its first
    // picture, or from its start while none came.
    bool AlarmOverdue(int64_t nowMs) const {
        return alarmRecording != 0 && nowMs - alarmSinceMs >= int64_t(alarmSeconds) * 1000;
    }

    // Back to a closed stream; the owner stays.
    void Clear() {
        CIDevice* keep = owner;
        *this = StreamState();
        owner = keep;
    }
};
