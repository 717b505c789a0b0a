#pragma once
// What the alarm-sound thread plays through. The program plays wave files with Qt Multimedia
// (QtAlarmSoundPlayer); tests hand in a recorder, so no audio device is ever needed.
#include <string>

class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Plays the wave file over and over until Stop. Called from the sound thread.
    virtual void Play(const std::string& file) = 0;
    virtual void Stop() = 0;
};
