#pragma once
// Device events on their way from the library threads to the user-interface thread. A device can
// send records far faster than the program can act on them; what matters is each channel's
// latest state per kind, so records of one source (a channel's connection) and kind are merged
// into one entry: the latest state wins and a count says how many were folded into it. An alarm
// raised and ended between two deliveries is not lost: its start is handed over before its end.
//
// Every device has a share of its own: one device's flood never takes the room of another's
// alarm. An entry that carries an alarm state is never dropped for room (a channel's state per
// kind is one fixed-size entry, so a device holds at most its channels times the five kinds of
// them). The share bounds the rest, the reports without a state: a device over its share loses
// its own oldest such entry, and a newcomer of its own when it holds none. Drops are counted per
// device and handed over once per device as a notice entry. Entries are taken in turn, one of
// each device at a time, so a flooding device does not hold back a quiet one's.
// Not thread-safe: its owner locks.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
    // Entries without a state one device may hold: far beyond what a recorder's channels need.
    static constexpr std::size_t kSharePerDevice = 512;

    // droppedMessage: the message of the notice that tells a device's drops (0: none is told).
    explicit DeviceEventCoalescer(std::size_t sharePerDevice = kSharePerDevice, unsigned droppedMessage = 0)
        : m_share(sharePerDevice), m_droppedMessage(droppedMessage) {}

    // A record of `source` (a channel) of `device`. False when it was dropped for want of room.
    bool Add(uint32_t device, uint32_t source, unsigned message, std::string payload);
    // A notice of its own kind (a flood warning): kept like a state, never dropped for room.
    void AddNotice(uint32_t device, uint32_t source, unsigned message);
    // Up to `most` entries, one of each device in turn, each device's oldest first, and forgets
    // them; a device for which `due` says false waits. An entry whose start was merged over by its
    // end yields two: the start, then the end. A device's untold drops come before its entries.
    // `served`, when given, receives the devices that had entries taken.
    std::vector<QueuedDeviceEvent> Take(std::size_t most, const std::function<bool(uint32_t device)>& due = {},
                                        std::vector<uint32_t>* served = nullptr);

    bool Empty() const { return m_entries.empty() && m_untold == 0; }
    std::size_t Size() const { return m_entries.size(); }
    // Devices with entries waiting.
    std::vector<uint32_t> WaitingDevices() const;
    // Records dropped for want of room since the coalescer was made, in all and of one device.
    long long Dropped() const { return m_dropped; }
    long long DroppedOf(uint32_t device) const;
    void Clear();

private:
    using Key = std::pair<uint32_t, unsigned>;
    struct Entry {
        uint32_t device = 0;
        QueuedDeviceEvent latest;
        std::string startMergedOver;  // an "on" state a later "off" replaced; empty when none
        bool kept = false;            // a state or a notice: never dropped for room
    };
    struct Share {
        std::deque<Key> order;      // arrival order of the entries' first records
        std::size_t droppable = 0;  // entries of `order` without a state
        long long dropped = 0;
        bool noticeDue = false;     // its first drop waits to be told
        bool noticeTold = false;
        uint32_t noticeSource = 0;  // the channel the notice names: that of the first drop
    };

    static bool IsOn(const std::string& payload);
    static bool HasState(const std::string& payload) { return payload.size() > kOnByte; }
    bool MakeRoom(Share& share);
    void CountDrop(Share& share, uint32_t source, long long records);
    void TakeOne(Share& share, std::vector<QueuedDeviceEvent>& taken);

    std::size_t m_share;
    unsigned m_droppedMessage;
    std::map<Key, Entry> m_entries;
    std::map<uint32_t, Share> m_shares;
    uint32_t m_nextTurn = 0;  // the device whose turn comes first at the next Take
    std::size_t m_untold = 0;  // shares with a drop notice due
    long long m_dropped = 0;
};
