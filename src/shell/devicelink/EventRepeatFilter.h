#pragma once
// Lets a log row and notice of one kind from one device through at most once per repeat
// interval. Events held back in between are counted: the next row that passes says how many it
// stands for, and when none comes, the interval's end owes a row of its own with the count, so a
// device that goes quiet after a burst still has the burst told. Not thread-safe; UI thread.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class EventRepeatFilter {
public:
    explicit EventRepeatFilter(int64_t intervalMs) : m_intervalMs(intervalMs) {}

    // `count` events of `kind` from `device` at `nowMs` (a monotonic clock), the last of them
    // raised by `source` (a channel of the device, or the device). 0 when held back; otherwise the
    // number of events the row stands for: these and every one held back since the last row of
    // the same kind and device.
    long long Admit(uint32_t device, int kind, int64_t nowMs, long long count = 1, uint32_t source = 0);

    // A row an interval that ended with events held back owes.
    struct Owed {
        uint32_t device = 0;
        int kind = 0;
        uint32_t source = 0;   // of the last event held back
        long long count = 0;   // the events held back
        bool operator==(const Owed&) const = default;
    };
    // The rows owed by every interval over at nowMs, each once; such a row counts as the one let
    // through, so its interval starts again at nowMs. Kinds whose interval is over with nothing
    // held back are forgotten, so what is kept follows the devices that report, not the run's length.
    std::vector<Owed> TakeOwed(int64_t nowMs);

private:
    struct Last {
        int64_t passedMs = 0;
        long long heldBack = 0;
        uint32_t source = 0;
    };

    int64_t m_intervalMs;
    std::map<std::pair<uint32_t, int>, Last> m_last;
};
