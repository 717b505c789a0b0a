#include "shell/devicelink/DeviceEventCoalescer.h"

#include <algorithm>

// A record without a state (a server's motion report) only ever says "on".
bool DeviceEventCoalescer::IsOn(const std::string& payload) {
    return payload.size() <= kOnByte || payload[kOnByte] != 0;
}

bool DeviceEventCoalescer::Add(uint32_t source, unsigned message, std::string payload) {
    const Key key{source, message};
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        if (m_order.size() >= m_capacity) {
            ++m_dropped;
            return false;
        }
        m_entries.emplace(key, Entry{QueuedDeviceEvent{source, message, std::move(payload), 1}, {}});
        m_order.push_back(key);
        return true;
    }
    Entry& entry = found->second;
    // Only the last start before the end matters; a new start makes the alarm simply on again.
    if (IsOn(payload))
        entry.startMergedOver.clear();
    else if (IsOn(entry.latest.payload))
        entry.startMergedOver = entry.latest.payload;
    entry.latest.payload = std::move(payload);
    ++entry.latest.folded;
    return true;
}

std::vector<QueuedDeviceEvent> DeviceEventCoalescer::Take(std::size_t most) {
    const std::size_t count = std::min(most, m_order.size());
    std::vector<QueuedDeviceEvent> taken;
    taken.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto found = m_entries.find(m_order[i]);
        Entry& entry = found->second;
        // The start carries the count; the end that followed it is one record of its own.
        if (!entry.startMergedOver.empty()) {
            taken.push_back(QueuedDeviceEvent{entry.latest.source, entry.latest.message, entry.startMergedOver,
                                              entry.latest.folded - 1});
            entry.latest.folded = 1;
        }
        taken.push_back(std::move(entry.latest));
        m_entries.erase(found);
    }
    m_order.erase(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

void DeviceEventCoalescer::Clear() {
    m_entries.clear();
    m_order.clear();
}
