#pragma once
// A time limit for a blocking network call: libavformat asks its interrupt
// callback while it waits, and the callback answers "stop" once the limit passed.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace media {

class IoDeadline {
public:
    static std::int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // From now on the next call may wait waitMs (5 s when not set).
    void arm(int waitMs) { m_limitMs = nowMs() + (waitMs > 0 ? waitMs : 5000); }
    bool passed() const { return nowMs() > m_limitMs.load(); }

private:
    std::atomic<std::int64_t> m_limitMs{0};
};

}  // namespace media
