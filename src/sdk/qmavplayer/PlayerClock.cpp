/*
 * Keeps one shared clock behind a lock and implements the waits that pace pictures. Replacing it
 * affects later callers only, since earlier ones still own the clock they took.
 */
#include "PlayerClock.h"

#include <chrono>

namespace qmav {

namespace {

std::mutex g_clockLock;
std::shared_ptr<PlayerClock> g_clock;

}  // namespace

std::int64_t SteadyPlayerClock::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyPlayerClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                  std::int64_t dueUs) {
    const std::int64_t left = dueUs - nowUs();
    if (left > 0) wake.wait_for(lock, std::chrono::microseconds(left));
}

void ManualPlayerClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                  std::int64_t dueUs) {
    // Advancing this clock notifies nobody, so the wait is cut to 1 ms of real time and the caller
    // checks again.
    if (dueUs > nowUs()) wake.wait_for(lock, std::chrono::milliseconds(1));
}

std::shared_ptr<PlayerClock> SetPlayerClock(std::shared_ptr<PlayerClock> clock) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    auto previous = g_clock;
    g_clock = std::move(clock);
    return previous;
}

std::shared_ptr<PlayerClock> CurrentPlayerClock() {
    std::lock_guard<std::mutex> guard(g_clockLock);
    // Made on first use and again after a null was set, so callers never get null.
    if (!g_clock) g_clock = std::make_shared<SteadyPlayerClock>();
    return g_clock;
}

}  // namespace qmav
