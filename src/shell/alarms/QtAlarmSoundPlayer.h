#pragma once
// Plays alarm wave files with QSoundEffect. The sound thread calls in from its own thread; the
// sound effect lives on the user-interface thread, so each call is queued there. A machine
// without an audio device simply stays silent.
#include "shell/alarms/AlarmSoundPlayer.h"

#include <memory>

class QObject;
class QSoundEffect;

class QtAlarmSoundPlayer : public AlarmSoundPlayer {
public:
    // Construct on the user-interface thread.
    QtAlarmSoundPlayer();
    ~QtAlarmSoundPlayer() override;

    void Play(const std::string& file) override;
    void Stop() override;

    // The effect that plays (null before the first sound), to see what it plays and whether.
    const QSoundEffect* Effect() const { return m_effect.get(); }

private:
    void PlayNow(const std::string& file);
    void StopNow();

    // Receives the queued calls; calls still queued when it goes are dropped with it.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QSoundEffect> m_effect;  // made at the first sound
};
