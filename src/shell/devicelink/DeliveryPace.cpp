/*
 * Counts each device's records in one-second windows and tells from them whether its events may go
 * now. Count keeps the windows and Delivered the time of the last delivery; Due weighs both, and
 * NextDueMs makes a wake-up time of them.
 */
#include "shell/devicelink/DeliveryPace.h"

#include <algorithm>

void DeliveryPace::Count(uint32_t device, int64_t nowMs) {
    auto [found, first] = m_rates.try_emplace(device);
    Rate& rate = found->second;
    if (first) rate.secondStartMs = nowMs;
    const int64_t elapsed = nowMs - rate.secondStartMs;
    if (elapsed >= 1000) {
        // With a window begun at 0, a record at 1300 moves the start to 1000; one at 2500 starts
        // afresh at 2500 with no last second.
        rate.lastSecond = elapsed < 2000 ? rate.inSecond : 0;
        rate.secondStartMs = elapsed < 2000 ? rate.secondStartMs + 1000 : nowMs;
        rate.inSecond = 0;
    }
    ++rate.inSecond;
}

bool DeliveryPace::Over(const Rate& rate, int64_t nowMs) const {
    const int64_t elapsed = nowMs - rate.secondStartMs;
    if (elapsed < 1000) return rate.inSecond > m_perSecond || rate.lastSecond > m_perSecond;
    // No record has rolled the window on yet, so inSecond still holds the second before.
    return elapsed < 2000 && rate.inSecond > m_perSecond;
}

bool DeliveryPace::Due(uint32_t device, int64_t nowMs) const {
    auto found = m_rates.find(device);
    if (found == m_rates.end() || !Over(found->second, nowMs)) return true;
    return nowMs - found->second.deliveredMs >= m_pauseMs;
}

void DeliveryPace::Delivered(uint32_t device, int64_t nowMs) { m_rates[device].deliveredMs = nowMs; }

int64_t DeliveryPace::NextDueMs(const std::vector<uint32_t>& devices, int64_t nowMs) const {
    int64_t next = nowMs + m_pauseMs;
    for (uint32_t device : devices) {
        if (Due(device, nowMs)) return nowMs;
        // The lookup cannot throw: Due is true for a device without a rate.
        next = std::min(next, m_rates.at(device).deliveredMs + m_pauseMs);
    }
    return std::max(next, nowMs);
}
