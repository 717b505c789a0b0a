#pragma once
// The pending alarm units: alarms a device reports as still active (a motion alarm of a
// QMAGRAccess channel between its start and end reports). The main frame queues each of them
// to the alarm-linkage worker again every second with a fresh time; the worker's repeat filter
// turns that into one linkage every 10 seconds for as long as the alarm lasts.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

struct _tagALARM_UINT;
class TActionServer;

class PendingAlarmUnits {
public:
    PendingAlarmUnits();
    ~PendingAlarmUnits();
    PendingAlarmUnits(const PendingAlarmUnits&) = delete;
    PendingAlarmUnits& operator=(const PendingAlarmUnits&) = delete;

    // Keeps a copy under the key; a key already pending keeps its first copy.
    void AddAlarmUnit(const _tagALARM_UINT& alarm, int key);
    // Drops the unit of the key; nothing when there is none.
    void RemoveAlarmUnit(int key);
    // Queues every unit whose alarm is still active, in ascending key order, with its time set
    // to nowSeconds. The worker receives copies; the units stay here.
    void ReRaise(int64_t nowSeconds, TActionServer& worker);

    bool IsPending(int key) const;
    size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::map<int, std::unique_ptr<_tagALARM_UINT>> m_units;
};
