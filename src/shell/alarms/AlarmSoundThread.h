#pragma once
// The alarm sound: a thread of its own rings a wave file in a loop until its ring time is over
// or the operator silences it. PlayAlarmSound and StopAlarmSound only change the shared state
// and wake the thread; the thread alone starts and stops the player. While a sound rings the
// thread looks at the state once per check period (a second), so a sound lasts its ring time
// plus up to one period; a new request or a stop is acted on at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class AlarmSoundPlayer;

class AlarmSoundThread {
public:
    // A millisecond tick that only moves forward.
    using TickMs = std::function<int64_t()>;
    static constexpr int kCheckPeriodMs = 1000;

    explicit AlarmSoundThread(AlarmSoundPlayer& player, TickMs ticks = SteadyTicks(),
                              int checkPeriodMs = kCheckPeriodMs);
    // Stops and joins the thread.
    ~AlarmSoundThread();
    AlarmSoundThread(const AlarmSoundThread&) = delete;
    AlarmSoundThread& operator=(const AlarmSoundThread&) = delete;

    void Start();
    // Ends the thread (silencing the player) and joins it; later requests are only stored.
    void Stop();

    // Rings the file for the given seconds; a call while a sound rings replaces the file and
    // the end. The sound kind is accepted and not used.
    void PlayAlarmSound(const std::string& file, int seconds, int kind = 1);
    void StopAlarmSound();

    // The file the player rings now; empty while silent.
    std::string Playing() const;
    // How many times the thread has looked at the state (tests wait for it to look again).
    uint64_t Passes() const;

    static TickMs SteadyTicks();

private:
    void Run();
    bool Due(int64_t now) const;

    AlarmSoundPlayer& m_player;
    TickMs m_ticks;
    int m_checkPeriodMs;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_quit = false;
    int64_t m_endTick = 0;  // 0: no sound due
    std::string m_file;
    std::string m_current;  // the file the player rings; written by the thread
    uint64_t m_passes = 0;
    std::thread m_thread;
};
