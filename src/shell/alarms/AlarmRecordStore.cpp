/*
 * Keeps alarm records in a map sorted by time and then arrival, so the oldest is at the front and
 * a backward walk gives the newest first.
 */
#include "shell/alarms/AlarmRecordStore.h"

AlarmKey AlarmRecordStore::Add(const _tagALARM_UINT& alarm, std::vector<AlarmKey>* dropped) {
    const AlarmKey key{alarm.time, m_nextArrival++};
    m_records.emplace(key, alarm);
    // Oldest means by alarm time, not arrival: with capacity 2 and times 10 and 20 stored, adding
    // time 5 drops the new record itself, and the returned key finds nothing.
    while (m_records.size() > m_capacity) {
        if (dropped) dropped->push_back(m_records.begin()->first);
        m_records.erase(m_records.begin());
    }
    return key;
}

const _tagALARM_UINT* AlarmRecordStore::Find(const AlarmKey& key) const {
    const auto found = m_records.find(key);
    return found == m_records.end() ? nullptr : &found->second;
}

bool AlarmRecordStore::Remove(const AlarmKey& key) { return m_records.erase(key) > 0; }

void AlarmRecordStore::Clear() { m_records.clear(); }

std::vector<AlarmKey> AlarmRecordStore::Newest(int alarmType, size_t limit) const {
    std::vector<AlarmKey> keys;
    for (auto it = m_records.rbegin(); it != m_records.rend() && keys.size() < limit; ++it)
        if (Matches(it->second, alarmType)) keys.push_back(it->first);
    return keys;
}
