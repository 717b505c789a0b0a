/*
 * Runs one thread that compares the requested sound with the one ringing and drives the player to
 * match. Requests write the file and end tick under the mutex, set m_woken and signal; Run reads
 * them on its next pass. m_file is what was asked for, m_current what the player was last told to
 * ring.
 */
#include "shell/alarms/AlarmSoundThread.h"

#include "shell/alarms/AlarmSoundPlayer.h"

#include <chrono>

AlarmSoundThread::AlarmSoundThread(AlarmSoundPlayer& player, TickMs ticks, int checkPeriodMs)
    : m_player(player), m_ticks(std::move(ticks)), m_checkPeriodMs(checkPeriodMs) {}

AlarmSoundThread::~AlarmSoundThread() { Stop(); }

AlarmSoundThread::TickMs AlarmSoundThread::SteadyTicks() {
    return [] {
        using namespace std::chrono;
        return static_cast<int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

void AlarmSoundThread::Start() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A second Start does nothing, and neither does one after Stop, since m_quit is never reset.
    if (m_thread.joinable() || m_quit) return;
    m_thread = std::thread([this] { Run(); });
}

void AlarmSoundThread::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
        m_wake.notify_all();
    }
    // Joined outside the lock, because Run needs the mutex to see m_quit and finish.
    if (m_thread.joinable()) m_thread.join();
}

void AlarmSoundThread::PlayAlarmSound(const std::string& file, int seconds, int /*kind*/) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // At tick 5000 a request for 10 s ends at 15000; zero seconds gives an end that is already
    // past, so nothing rings.
    m_endTick = m_ticks() + int64_t(seconds) * 1000;
    m_file = file;
    m_woken = true;
    m_wake.notify_all();
}

void AlarmSoundThread::StopAlarmSound() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_endTick = 0;
    m_file.clear();
    m_woken = true;
    m_wake.notify_all();
}

std::string AlarmSoundThread::Playing() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_current;
}

uint64_t AlarmSoundThread::Passes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_passes;
}

bool AlarmSoundThread::Due(int64_t now) const { return m_endTick != 0 && m_endTick > now && !m_file.empty(); }

void AlarmSoundThread::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto wokenOrQuit = [this] { return m_woken || m_quit; };
    while (!m_quit) {
        ++m_passes;
        if (Due(m_ticks())) {
            // A repeat of the ringing file only moves the end tick; the sound goes on without
            // restarting.
            if (m_file != m_current) {
                // Another file (or the first): it starts from its beginning. The player reads the
                // file; a request meanwhile must not wait for that, and is met at the next pass.
                m_current = m_file;
                // Copied because m_file may change once the lock is released.
                const std::string file = m_current;
                lock.unlock();
                m_player.Stop();
                m_player.Play(file);
                lock.lock();
            }
            // The timeout lets the loop notice the end tick; a request made while the lock was
            // released has set m_woken, so this returns at once.
            m_wake.wait_for(lock, std::chrono::milliseconds(m_checkPeriodMs), wokenOrQuit);
        } else {
            // Ring time over, silenced, or nothing asked: quiet until the next request.
            if (!m_current.empty()) {
                m_player.Stop();
                m_current.clear();
            }
            m_wake.wait(lock, wokenOrQuit);
        }
        // Cleared with the lock held since the wait returned, so no request is lost: the next pass
        // reads its values.
        m_woken = false;
    }
    if (!m_current.empty()) {
        m_player.Stop();
        m_current.clear();
    }
}
