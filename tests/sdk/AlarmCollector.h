#pragma once
// Collects what the device libraries report through their plain function callbacks, from
// whatever thread they report on. One collector at a time (the callbacks are plain functions).
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

struct CollectedAlarm {
    long handle;
    int code;
    std::uint32_t userValue;
    std::uint8_t state[4];  // the alarm-state bytes, copied during the call
    std::intptr_t value1;   // server messages
    qint64 atMs;            // since the collector's start
};

class AlarmCollector {
public:
    AlarmCollector() {
        s_current = this;
        m_clock.start();
    }
    ~AlarmCollector() { s_current = nullptr; }

    // A QMAGRAccess message callback; keeps alarm messages only (codes 0x200 and up).
    static void OnDeviceMessage(long handle, long message, std::intptr_t value, std::uint32_t userValue);
    // A Lorvane server callback.
    static void OnServerMessage(std::intptr_t handle, int infoType, std::intptr_t value1, std::intptr_t value2,
                                std::intptr_t value3, std::uint32_t userValue);

    std::vector<CollectedAlarm> all() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_alarms;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_alarms.size();
    }
    qint64 nowMs() const { return m_clock.elapsed(); }

private:
    void add(const CollectedAlarm& alarm) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_alarms.push_back(alarm);
        m_alarms.back().atMs = m_clock.elapsed();
    }

    static inline AlarmCollector* s_current = nullptr;
    mutable std::mutex m_lock;
    std::vector<CollectedAlarm> m_alarms;
    QElapsedTimer m_clock;
};

inline void AlarmCollector::OnDeviceMessage(long handle, long message, std::intptr_t value, std::uint32_t userValue) {
    if (message < 0x200 || !s_current) return;
    CollectedAlarm alarm{handle, static_cast<int>(message), userValue, {}, 0, 0};
    if (value) std::copy_n(reinterpret_cast<const std::uint8_t*>(value), 4, alarm.state);
    s_current->add(alarm);
}

inline void AlarmCollector::OnServerMessage(std::intptr_t handle, int infoType, std::intptr_t value1, std::intptr_t,
                                            std::intptr_t, std::uint32_t userValue) {
    if (!s_current) return;
    s_current->add(CollectedAlarm{static_cast<long>(handle), infoType, userValue, {}, value1, 0});
}
