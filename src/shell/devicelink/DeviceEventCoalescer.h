#pragma once
// Device events on their way from the library threads to the user-interface thread. A device can
// send records far faster than the program can act on them; what matters is each channel's
// latest state per kind, so records of one source (a channel's connection) and kind are merged
// into one entry: the latest state wins and a count says how many were folded into it. An alarm
// raised and ended between two deliveries is not lost: its start is handed over before its end.
// The number of entries is bounded; a record that would need a new entry beyond the bound is
// dropped and counted. Not thread-safe: its owner locks.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct QueuedDeviceEvent {
    uint32_t source = 0;   // the connection's user value (the channel's identifier)
    unsigned message = 0;  // the frame message the record becomes
    std::string payload;   // the latest record's copied state (may be empty)
    int folded = 1;        // records merged into this one, itself included
};

class DeviceEventCoalescer {
public:
    // Byte of an alarm state that says whether the alarm is on (see DeviceMessageCallbacks.h).
    static constexpr std::size_t kOnByte = 2;

    explicit DeviceEventCoalescer(std::size_t capacity = 1024) : m_capacity(capacity) {}

    // False when the record was dropped because the queue holds `capacity` other entries.
    bool Add(uint32_t source, unsigned message, std::string payload);
    // Up to `most` entries, oldest first, and forgets them. An entry whose start was merged over
    // by its end yields two: the start, then the end.
    std::vector<QueuedDeviceEvent> Take(std::size_t most);

    bool Empty() const { return m_order.empty(); }
    std::size_t Size() const { return m_order.size(); }
    // Records dropped for want of room since the coalescer was made.
    long long Dropped() const { return m_dropped; }
    void Clear();

private:
    using Key = std::pair<uint32_t, unsigned>;
    struct Entry {
        QueuedDeviceEvent latest;
        std::string startMergedOver;  // an "on" state a later "off" replaced; empty when none
    };

    static bool IsOn(const std::string& payload);

    std::size_t m_capacity;
    std::map<Key, Entry> m_entries;
    std::vector<Key> m_order;  // arrival order of the entries' first records
    long long m_dropped = 0;
};
