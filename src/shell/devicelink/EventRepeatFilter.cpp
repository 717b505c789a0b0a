/*
 * Both methods work on one map entry per device and kind: Admit opens or restarts its interval and
 * adds up what it holds back, and TakeOwed pays out or erases the entries whose interval is over.
 */
#include "shell/devicelink/EventRepeatFilter.h"

long long EventRepeatFilter::Admit(uint32_t device, int kind, int64_t nowMs, long long count, uint32_t source) {
    if (count < 1) count = 1;
    auto [found, first] = m_last.try_emplace({device, kind});
    Last& last = found->second;
    if (!first && nowMs - last.passedMs < m_intervalMs) {
        last.heldBack += count;
        last.source = source;
        return 0;
    }
    // With an interval of 1000 ms, single events at 0, 300 and 1200 return 1, 0 and 2.
    const long long standsFor = last.heldBack + count;
    last = Last{nowMs, 0, source};
    return standsFor;
}

std::vector<EventRepeatFilter::Owed> EventRepeatFilter::TakeOwed(int64_t nowMs) {
    std::vector<Owed> owed;
    for (auto it = m_last.begin(); it != m_last.end();) {
        Last& last = it->second;
        if (nowMs - last.passedMs < m_intervalMs) {
            ++it;
            continue;
        }
        if (last.heldBack == 0) {
            it = m_last.erase(it);
            continue;
        }
        owed.push_back({it->first.first, it->first.second, last.source, last.heldBack});
        last = Last{nowMs, 0, last.source};
        ++it;
    }
    return owed;
}
