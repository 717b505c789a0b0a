#pragma once
// Lets a log row and notice of one kind from one device through at most once per repeat
// interval. Events held back in between are counted, and the next row that passes says how many
// it stands for. Not thread-safe; UI thread.
#include <cstdint>
#include <map>
#include <utility>

class EventRepeatFilter {
public:
    explicit EventRepeatFilter(int64_t intervalMs) : m_intervalMs(intervalMs) {}

    // `count` events of `kind` from `device` at `nowMs` (a monotonic clock). 0 when held back;
    // otherwise the number of events the row stands for: these and every one held back since the
    // last row of the same kind and device.
    long long Admit(uint32_t device, int kind, int64_t nowMs, long long count = 1);

private:
    struct Last {
        int64_t passedMs = 0;
        long long heldBack = 0;
    };

    int64_t m_intervalMs;
    std::map<std::pair<uint32_t, int>, Last> m_last;
};
