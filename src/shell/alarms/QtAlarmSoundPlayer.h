#pragma once
// Plays alarm wave files with QSoundEffect. The sound thread calls in from its own thread; the
// sound effect lives on the user-interface thread, so each call is queued there. A machine
// without an audio device simply stays silent. The file a plan or a device names is read on the
// sound thread, and only when it is a regular file; the effect plays a private copy of it, so a
// FIFO or device named as the sound can never hold the effect's loader, or the exit behind it.
// A file that cannot be played is told once and skipped; the alarm goes on without sound.
#include "platform/SoundFileCopies.h"
#include "shell/alarms/AlarmSoundPlayer.h"

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <set>

class QObject;
class QSoundEffect;

class QtAlarmSoundPlayer : public AlarmSoundPlayer {
public:
    // Told on the user-interface thread, once per file, when a named file cannot be played.
    using Tell = std::function<void(const QString& file, const QString& why)>;

    // Construct on the user-interface thread. Without tell, a refused file is traced and shown
    // in the program's notification pop-up.
    explicit QtAlarmSoundPlayer(Tell tell = {});
    ~QtAlarmSoundPlayer() override;

    void Play(const std::string& file) override;
    void Stop() override;

    // The effect that plays (null before the first sound), to see what it plays and whether.
    const QSoundEffect* Effect() const { return m_effect.get(); }

private:
    void PlayNow(const QString& copy);
    void StopNow();
    void Refuse(const QString& file, const QString& why);

    Tell m_tell;
    SoundFileCopies m_copies;     // used on the sound thread
    std::set<QString> m_refused;  // files told about; the sound thread's

    // Receives the queued calls; calls still queued when it goes are dropped with it.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QSoundEffect> m_effect;  // made at the first sound
};
