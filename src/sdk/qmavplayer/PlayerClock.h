#pragma once
// The time the player paces its pictures by. Normally the steady clock; a test
// puts in a clock it steers, so it moves time instead of sleeping. Ports take the
// clock that is set when they open.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qmav {

class PlayerClock {
public:
    virtual ~PlayerClock() = default;
    virtual std::int64_t nowUs() const = 0;
    // Waits until woken through the condition or until the clock reaches dueUs;
    // the caller looks at its state again either way.
    virtual void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           std::int64_t dueUs) = 0;
};

class SteadyPlayerClock : public PlayerClock {
public:
    std::int64_t nowUs() const override;
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, std::int64_t dueUs) override;
};

// Moves only when told. Waiting threads look at it again every millisecond.
class ManualPlayerClock : public PlayerClock {
public:
    std::int64_t nowUs() const override { return m_nowUs.load(); }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, std::int64_t dueUs) override;
    void advanceMs(std::int64_t ms) { m_nowUs += ms * 1000; }

private:
    std::atomic<std::int64_t> m_nowUs{1'000'000};
};

// Null puts the steady clock back. Returns the clock set before.
std::shared_ptr<PlayerClock> SetPlayerClock(std::shared_ptr<PlayerClock> clock);
std::shared_ptr<PlayerClock> CurrentPlayerClock();

}  // namespace qmav
