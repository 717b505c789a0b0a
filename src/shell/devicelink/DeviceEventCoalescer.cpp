/*
 * Merges waiting device records into one entry per source and message, and hands them out by turns
 * among the devices. Add and AddNotice fill m_entries and note each key in its device's share,
 * whose order is the order of leaving; Take empties both together. A share that is full gives up
 * entries without a state, and the loss is counted and told by a notice of its own. A key must
 * stand in both the map and one share's order, and droppable must match the entries not kept.
 */
#include "shell/devicelink/DeviceEventCoalescer.h"

#include <algorithm>

// A record without a state (a server's motion report) only ever says "on".
bool DeviceEventCoalescer::IsOn(const std::string& payload) {
    return payload.size() <= kOnByte || payload[kOnByte] != 0;
}

bool DeviceEventCoalescer::Add(uint32_t device, uint32_t source, unsigned message, std::string payload) {
    const Key key{source, message};
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        Share& share = m_shares[device];
        const bool kept = HasState(payload);
        // The limit refuses only records without a state; one with a state gets in even when the
        // share is full, so a share can grow past m_share.
        if (!kept && share.order.size() >= m_share && !MakeRoom(share)) {
            CountDrop(share, source, 1);
            return false;
        }
        m_entries.emplace(key, Entry{device, QueuedDeviceEvent{source, message, std::move(payload), 1}, {}, kept});
        share.order.push_back(key);
        if (!kept) ++share.droppable;
        return true;
    }
    Entry& entry = found->second;
    // One record with a state makes the whole entry undroppable. The count is lowered in the share
    // of the device that opened the entry, where it was raised.
    if (!entry.kept && HasState(payload)) {
        entry.kept = true;
        --m_shares[entry.device].droppable;
    }
    // Only the last start before the end matters; a new start makes the alarm simply on again.
    if (IsOn(payload))
        entry.startMergedOver.clear();
    else if (IsOn(entry.latest.payload))
        entry.startMergedOver = entry.latest.payload;
    // Replaced only after the test above, which needs the previous payload. A second end in a row
    // leaves the remembered start alone.
    entry.latest.payload = std::move(payload);
    ++entry.latest.folded;
    return true;
}

void DeviceEventCoalescer::AddNotice(uint32_t device, uint32_t source, unsigned message) {
    const Key key{source, message};
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        ++found->second.latest.folded;
        return;
    }
    // Entered as kept, a notice is neither held to the limit nor thrown out by MakeRoom.
    m_entries.emplace(key, Entry{device, QueuedDeviceEvent{source, message, std::string(), 1}, {}, true});
    m_shares[device].order.push_back(key);
}

// The device's oldest entry without a state goes; false when it holds none.
bool DeviceEventCoalescer::MakeRoom(Share& share) {
    if (share.droppable == 0) return false;
    for (auto key = share.order.begin(); key != share.order.end(); ++key) {
        auto entry = m_entries.find(*key);
        if (entry->second.kept) continue;
        // Counted before the erase, while the entry can still be read; an entry that folded five
        // records loses five.
        CountDrop(share, entry->second.latest.source, entry->second.latest.folded);
        m_entries.erase(entry);
        share.order.erase(key);
        --share.droppable;
        return true;
    }
    return false;
}

void DeviceEventCoalescer::CountDrop(Share& share, uint32_t source, long long records) {
    share.dropped += records;
    m_dropped += records;
    // Message 0 turns notices off. Otherwise a share has one notice, and drops after it only add
    // to the totals.
    if (m_droppedMessage == 0 || share.noticeTold || share.noticeDue) return;
    share.noticeDue = true;
    share.noticeSource = source;
    ++m_untold;
}

void DeviceEventCoalescer::TakeOne(Share& share, std::vector<QueuedDeviceEvent>& taken) {
    // The notice goes ahead of the entries and uses up a turn. Without one, the caller must make
    // sure that order is not empty.
    if (share.noticeDue) {
        share.noticeDue = false;
        share.noticeTold = true;
        --m_untold;
        taken.push_back(QueuedDeviceEvent{share.noticeSource, m_droppedMessage, std::string(),
                                          static_cast<int>(std::min<long long>(share.dropped, 1 << 30))});
        return;
    }
    auto found = m_entries.find(share.order.front());
    share.order.pop_front();
    Entry& entry = found->second;
    if (!entry.kept) --share.droppable;
    // The start carries the count; the end that followed it is one record of its own.
    if (!entry.startMergedOver.empty()) {
        // Start, start, end makes folded 3: the start leaves with 2 and the end with 1.
        taken.push_back(QueuedDeviceEvent{entry.latest.source, entry.latest.message, entry.startMergedOver,
                                          entry.latest.folded - 1});
        entry.latest.folded = 1;
    }
    taken.push_back(std::move(entry.latest));
    m_entries.erase(found);
}

std::vector<QueuedDeviceEvent> DeviceEventCoalescer::Take(std::size_t most, const std::function<bool(uint32_t)>& due,
                                                          std::vector<uint32_t>* served) {
    std::vector<QueuedDeviceEvent> taken;
    // The devices in turn, from the one after the last served at the previous take.
    std::vector<std::pair<uint32_t, Share*>> ring;
    for (auto it = m_shares.lower_bound(m_nextTurn); it != m_shares.end(); ++it) ring.emplace_back(it->first, &it->second);
    for (auto it = m_shares.begin(); it != m_shares.end() && it->first < m_nextTurn; ++it)
        ring.emplace_back(it->first, &it->second);
    std::vector<bool> waits(ring.size());
    // Asked once for each device before any entry goes, so the answer holds for the whole take.
    // Without a due function no device waits.
    for (std::size_t i = 0; i < ring.size(); ++i) waits[i] = due && !due(ring[i].first);
    std::vector<bool> took(ring.size());
    std::size_t count = 0;
    // Each round takes one turn from every ready device. With most at 3, five entries at A and one
    // at B leave as A, B, A.
    for (bool any = true; any && count < most;) {
        any = false;
        for (std::size_t i = 0; i < ring.size() && count < most; ++i) {
            Share& share = *ring[i].second;
            if (waits[i] || (share.order.empty() && !share.noticeDue)) continue;
            TakeOne(share, taken);
            // Counts turns, not events: a start and its end leave in one turn, so taken can hold
            // more than most.
            ++count;
            any = took[i] = true;
            m_nextTurn = ring[i].first + 1;
        }
    }
    if (served)
        for (std::size_t i = 0; i < ring.size(); ++i)
            if (took[i]) served->push_back(ring[i].first);
    return taken;
}

std::vector<uint32_t> DeviceEventCoalescer::WaitingDevices() const {
    std::vector<uint32_t> devices;
    for (const auto& [device, share] : m_shares)
        if (!share.order.empty() || share.noticeDue) devices.push_back(device);
    return devices;
}

long long DeviceEventCoalescer::DroppedOf(uint32_t device) const {
    auto found = m_shares.find(device);
    return found == m_shares.end() ? 0 : found->second.dropped;
}

// The told marks go with the shares, so a device that drops records again gets a new notice. The
// overall m_dropped is left as it is.
void DeviceEventCoalescer::Clear() {
    m_entries.clear();
    m_shares.clear();
    m_untold = 0;
    m_nextTurn = 0;
}
