#pragma once
// Tells when a source's events have come faster than a sane rate for a sustained time: more
// than `perSecond` in each of `seconds` consecutive whole seconds. Each source is told once
// for the life of the watch. Not thread-safe: its owner locks.
#include <cstdint>
#include <map>

class EventRateWatch {
public:
    EventRateWatch(int perSecond, int seconds) : m_perSecond(perSecond), m_seconds(seconds) {}

    // Counts one event of `source` at `nowMs` (a monotonic clock); true exactly once per source,
    // at the event that completes its sustained excess.
    bool Count(uint32_t source, int64_t nowMs);

private:
    struct Rate {
        int64_t secondStartMs = 0;
        int inSecond = 0;
        int secondsOver = 0;  // consecutive whole seconds over the rate, up to the current one
        bool told = false;
    };

    int m_perSecond;
    int m_seconds;
    std::map<uint32_t, Rate> m_rates;
};
