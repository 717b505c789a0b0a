/*
 * A map of alarm copies by key, where every access takes the same mutex.
 */
#include "shell/alarms/PendingAlarmUnits.h"

#include "devices/TActionServer.h"

PendingAlarmUnits::PendingAlarmUnits() = default;
PendingAlarmUnits::~PendingAlarmUnits() = default;

void PendingAlarmUnits::AddAlarmUnit(const _tagALARM_UINT& alarm, int key) {
    std::lock_guard<std::mutex> guard(m_lock);
    // An existing entry is left alone, though the copy is made before the key is checked.
    m_units.try_emplace(key, std::make_unique<_tagALARM_UINT>(alarm));
}

void PendingAlarmUnits::RemoveAlarmUnit(int key) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_units.erase(key);
}

void PendingAlarmUnits::ReRaise(int64_t nowSeconds, TActionServer& worker) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [key, unit] : m_units) {
        if (unit->RepeatState != ALARM_ACTIVE) continue;
        unit->time = nowSeconds;
        // The lock is still held here and is not recursive, so PostAlarm must not call back into
        // this object.
        worker.PostAlarm(*unit);
    }
}

bool PendingAlarmUnits::IsPending(int key) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_units.count(key) != 0;
}

size_t PendingAlarmUnits::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_units.size();
}
