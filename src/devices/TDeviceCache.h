#pragma once
// The registry of every device object made at run time: devices, IP cameras, the maker's
// NVRs and their channels in one map, areas in another, each keyed by the object's unique
// run-time identifier and guarded by its own lock. The registry owns the objects; a pointer
// it hands out stays valid until RemoveDevice or the registry's destruction, both of which
// happen on the user-interface thread only.
#include "foundation/UtilsMutex.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CIDevice;

class TDeviceCache {
public:
    TDeviceCache();
    ~TDeviceCache();
    TDeviceCache(const TDeviceCache&) = delete;
    TDeviceCache& operator=(const TDeviceCache&) = delete;

    // Takes ownership: 1 when stored; 0 for a null pointer or an identifier already
    // present (the caller keeps the object then).
    int AddDevice(CIDevice* device);
    int AddArea(CIDevice* area);
    // Removes a registered object from its map and deletes it; an object that is not
    // registered is left alone. Every removal watcher hears of it first.
    void RemoveDevice(CIDevice* device);

    // Windows that show an object drop it when it goes: a watcher is told the run-time
    // identifier of each registered object just before it is deleted (UI thread). The number
    // returned ends the watch.
    using RemovalWatcher = std::function<void(uint32_t uniqueId)>;
    int WatchRemovals(RemovalWatcher watcher);
    void UnwatchRemovals(int watch);

    CIDevice* FindDevice(uint32_t uniqueId);
    // The identifier of the device an object belongs to: a channel's parent, or the object itself;
    // 0 for one not registered. Safe on any thread: it touches no object, only identifiers kept
    // when the object was registered (a channel's parent is set before it is registered).
    uint32_t DeviceIdOf(uint32_t uniqueId);
    // Devices and channels first; areas too when kindMask holds DEV_AREA.
    CIDevice* FindNode(uint32_t uniqueId, int kindMask);
    CIDevice* FindChannel(int channelId);
    // The first device of kind 1, 4 or 16 with that DevID.
    CIDevice* FindDeviceByDevID(int devId);
    CIDevice* FindDeviceByID(int devId) { return FindDeviceByDevID(devId); }
    // The first device or channel whose e-map pin has that identifier.
    CIDevice* FindByPinID(int pinId);
    // The first device or channel above uniqueId, in ascending identifier order, that match takes.
    // The walk starts at uniqueId's place: it costs the objects it passes, not the registry's size.
    CIDevice* FindFirstAfter(uint32_t uniqueId, const std::function<bool(CIDevice&)>& match);

    int RenameDevice(CIDevice* device, const QString& name);

    // Refresh the record from its DevMng / ChannelMng row. A row that no longer exists
    // leaves the record as it was (0 / null).
    int ReloadDevice(CIDevice* device);
    CIDevice* ReloadChannel(CIDevice* channel);

    // Each empties the caller's vector, fills it in ascending identifier order and returns
    // 1 when it is not empty, else 0. Devices and channels alike unless said otherwise.
    int GetRecordPlanChannels(std::vector<CIDevice*>& out);
    int GetRecordingChannels(std::vector<CIDevice*>& out);
    int GetConnectedChannels(std::vector<CIDevice*>& out);
    int GetDevicesByVtdu(int vtduId, std::vector<CIDevice*>& out);
    int GetDefenceDevices(int scheduleId, std::vector<CIDevice*>& out);
    int GetAllDevices(int unused, std::vector<CIDevice*>& out);
    // Devices, channels, then areas whose name (system code page) holds the text;
    // byte-wise and case-sensitive. An empty text matches every object.
    int QueryDevice(const std::string& text, std::vector<CIDevice*>& out);

private:
    using ObjectMap = std::map<uint32_t, CIDevice*>;

    static int Insert(ObjectMap& map, UtilsMutex& lock, CIDevice* object);
    static void DeleteAll(ObjectMap& map);
    template <typename Match>
    int Collect(std::vector<CIDevice*>& out, Match match);
    template <typename Match>
    CIDevice* FindFirst(Match match);

    std::map<int, RemovalWatcher> m_watchers;
    int m_nextWatch = 1;
    ObjectMap m_Devices;
    std::map<uint32_t, uint32_t> m_deviceIdOf;  // guarded by m_DeviceLock, as m_Devices
    UtilsMutex m_DeviceLock;
    ObjectMap m_Areas;
    UtilsMutex m_AreaLock;
};

// A watch of the published registry's removals for as long as its holder lives; it ends with
// the holder, or is left alone when that registry has already gone.
class RegistryRemovalWatch {
public:
    explicit RegistryRemovalWatch(TDeviceCache::RemovalWatcher watcher);
    ~RegistryRemovalWatch();
    RegistryRemovalWatch(const RegistryRemovalWatch&) = delete;
    RegistryRemovalWatch& operator=(const RegistryRemovalWatch&) = delete;

private:
    TDeviceCache* m_cache;
    int m_watch = 0;
};

// The registry as start-up makes it, published as g_pDeviceCache: empty. The device trees build
// each area, device and channel object once and register it; every other part finds that one
// object here (FindDevice by run-time identifier, FindChannel by ChannelID, FindDeviceByDevID)
// and never builds a copy of its own.
std::unique_ptr<TDeviceCache> CreateDeviceRegistry();
