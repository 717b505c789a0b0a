#pragma once
// The alarms the live alarm list keeps, of every type whatever the list shows. Each record is
// keyed by its time and its arrival number, so two alarms of one second are both kept, and a
// row refers to its record by key. The store holds the newest records only: the Alarm table
// keeps the history, and a long run must not grow the program without bound.
#include "devices/TActionServer.h"

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

struct AlarmKey {
    int64_t time = 0;       // seconds since 1970 UTC
    uint64_t arrival = 0;   // order of arrival within the run
    auto operator<=>(const AlarmKey&) const = default;
};

class AlarmRecordStore {
public:
    static constexpr size_t kDefaultCapacity = 10000;

    explicit AlarmRecordStore(size_t capacity = kDefaultCapacity) : m_capacity(capacity ? capacity : 1) {}

    // Keeps a copy of the record; the oldest records beyond the capacity go, and their keys are
    // appended to `dropped` so that rows showing them can go too.
    AlarmKey Add(const _tagALARM_UINT& alarm, std::vector<AlarmKey>* dropped = nullptr);
    // Null when the key names no kept record.
    const _tagALARM_UINT* Find(const AlarmKey& key) const;
    bool Remove(const AlarmKey& key);
    void Clear();

    // The keys of the newest records of a type (0: every type), newest first, at most `limit`.
    std::vector<AlarmKey> Newest(int alarmType, size_t limit) const;
    // Whether a record of that type passes the filter (0: every type).
    static bool Matches(const _tagALARM_UINT& alarm, int alarmType) {
        return alarmType == 0 || alarm.AlarmType == alarmType;
    }

    size_t Size() const { return m_records.size(); }
    size_t Capacity() const { return m_capacity; }

private:
    std::map<AlarmKey, _tagALARM_UINT> m_records;
    size_t m_capacity;
    uint64_t m_nextArrival = 0;
};
