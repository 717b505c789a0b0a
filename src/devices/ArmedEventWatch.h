#pragma once
// The event connections of armed devices. An operator who arms a device expects its alarms
// whether or not one of its channels is shown or recorded, so while a device (or one of its
// channels) is armed the program keeps the device's event connection open by itself, without
// video, and each alarm reaches the message callback with the channel's identifier, as a
// stream's would. The connection is the one the device's streams share (DeviceEventHub), so an
// armed device has one connection whatever is open. Channels on roads that report no alarms
// (a transfer server between, or a camera whose address the recorder gives) are not watched.
#include "sdk/qmagraccess/DeviceEventHub.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CIDevice;
class TDeviceCache;

struct ArmedWatchPlan {
    EventSource source;
    std::vector<EventListener> listeners;  // empty: the device is not watched

    // Equal plans keep their connection as it is.
    std::string Signature() const;
};

// What to watch of a device given its channels: every channel that reports alarms when the
// device is armed, else those armed themselves. Touches no network.
ArmedWatchPlan PlanArmedWatch(CIDevice& device, const std::vector<CIDevice*>& channels);

class ArmedEventWatch {
public:
    ArmedEventWatch() = default;
    ~ArmedEventWatch();
    ArmedEventWatch(const ArmedEventWatch&) = delete;
    ArmedEventWatch& operator=(const ArmedEventWatch&) = delete;

    // Brings the watches in line with the registry (UI thread): opens those of devices armed
    // since, closes those of devices disarmed or deleted, renews those whose address, ports,
    // credentials or channels changed. Returns the devices (run-time identifiers) whose event
    // login the device refused since the last call: each refusal once, until a login is accepted
    // or the credentials change.
    std::vector<std::uint32_t> Sync(TDeviceCache& registry);
    void Clear();
    int WatchedDevices() const { return static_cast<int>(m_watches.size()); }

private:
    struct Watch {
        std::string signature;
        EventSource source;
        std::vector<long> subscriptions;
        bool refusalTold = false;
    };
    // True when the watch's refusal is new.
    static bool NoteRefusal(Watch& watch);
    static Watch Open(const ArmedWatchPlan& plan);
    static void Close(Watch& watch);

    std::map<std::uint32_t, Watch> m_watches;  // by the device's run-time identifier
};
