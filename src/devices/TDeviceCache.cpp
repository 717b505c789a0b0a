/*
 * Stores device objects by run-time identifier, finds and lists them, reloads their records and
 * deletes them. Lookups and lists walk the maps under a lock and hand out plain pointers after
 * releasing it, which works because deletion is kept to the user-interface thread. A second map
 * from object to owning device is kept in step with the device map, so that question can be
 * answered without touching an object. Removal goes in a fixed order: out of the maps, then the
 * watchers, then the delete.
 */
#include "devices/TDeviceCache.h"

#include "devices/CIDevice.h"
#include "devices/DeviceRowReader.h"
#include "foundation/TGlobal.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"

TDeviceCache::TDeviceCache() = default;

// The caller owns the registry; the global holds only a plain pointer to it, which
// RegistryRemovalWatch picks up. So the registry has to exist before such a watch is made.
std::unique_ptr<TDeviceCache> CreateDeviceRegistry() {
    auto registry = std::make_unique<TDeviceCache>();
    SetGlobalDeviceCache(registry.get());
    return registry;
}

// No operation holds both locks at once, so no two threads can wait for each other.
TDeviceCache::~TDeviceCache() {
    {
        UtilsMutex::ScopedLock areaLock(m_AreaLock);
        DeleteAll(m_Areas);
    }
    UtilsMutex::ScopedLock deviceLock(m_DeviceLock);
    DeleteAll(m_Devices);
}

// Calls no removal watcher. Deleted entries hold null until the map is cleared, so a walk that
// tests the pointer passes over them. The caller must hold the map's lock.
void TDeviceCache::DeleteAll(ObjectMap& map) {
    for (auto& entry : map) {
        delete entry.second;
        entry.second = nullptr;
    }
    map.clear();
}

int TDeviceCache::Insert(ObjectMap& map, UtilsMutex& lock, CIDevice* object) {
    Q_ASSERT(object);
    if (!object) return 0;
    UtilsMutex::ScopedLock hold(lock);
    // emplace leaves an existing entry alone, so a second object with the same identifier is
    // refused, not swapped in, and stays with the caller.
    return map.emplace(object->GetUniqueID(), object).second ? 1 : 0;
}

int TDeviceCache::AddDevice(CIDevice* device) {
    if (!Insert(m_Devices, m_DeviceLock, device)) return 0;
    // A channel 12 whose parent is 7 is noted as 12 to 7, a device 7 without a parent as 7 to 7.
    // The parent is read only now, so one set later would not be seen by DeviceIdOf.
    const uint32_t owner = device->GetParent() ? device->GetParent()->GetUniqueID() : device->GetUniqueID();
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    m_deviceIdOf[device->GetUniqueID()] = owner;
    return 1;
}
// Areas get no entry in m_deviceIdOf, as they belong to no device.
int TDeviceCache::AddArea(CIDevice* area) { return Insert(m_Areas, m_AreaLock, area); }

void TDeviceCache::RemoveDevice(CIDevice* device) {
    if (!device) return;
    const bool isArea = device->GetType() == DEV_AREA;
    ObjectMap& map = isArea ? m_Areas : m_Devices;
    // Kept in a local because the watchers are told the number after the object has left the map.
    const uint32_t uniqueId = device->GetUniqueID();
    {
        UtilsMutex::ScopedLock hold(isArea ? m_AreaLock : m_DeviceLock);
        auto it = map.find(uniqueId);
        // Only the registered object itself is deleted, never another one that happens to
        // carry the same identifier.
        if (it == map.end() || it->second != device) {
            const std::string name = WideToAnsi(device->GetName());
            if (isArea) VTRACE("-------------------未找到设备[%s]------------------", name.c_str());
            else VTRACE("-------------------未找到设备[Name=%s]------------------", name.c_str());
            return;
        }
        map.erase(it);
        // Dropped under the same lock as the object's own entry, so DeviceIdOf stops knowing it at
        // the same moment as FindDevice.
        if (!isArea) m_deviceIdOf.erase(uniqueId);
    }
    // Told outside the lock (a watcher may look other objects up) and before the object goes; a
    // copy, so that a watcher may end its own watch.
    const auto watchers = m_watchers;
    // At this point FindDevice no longer returns the object, but its memory is still valid, so a
    // window can let go of its pointer.
    for (const auto& entry : watchers) entry.second(uniqueId);
    delete device;
}

int TDeviceCache::WatchRemovals(RemovalWatcher watcher) {
    // Numbers start at 1 and are not reused after a watch ends, so an old number cannot end
    // somebody else's watch.
    const int watch = m_nextWatch++;
    m_watchers.emplace(watch, std::move(watcher));
    return watch;
}

void TDeviceCache::UnwatchRemovals(int watch) { m_watchers.erase(watch); }

// With no registry published yet, m_cache is null and the holder simply watches nothing.
RegistryRemovalWatch::RegistryRemovalWatch(TDeviceCache::RemovalWatcher watcher) : m_cache(g_pDeviceCache) {
    if (m_cache) m_watch = m_cache->WatchRemovals(std::move(watcher));
}

RegistryRemovalWatch::~RegistryRemovalWatch() {
    // Compares addresses without following m_cache, which may point at a registry that is already
    // gone.
    if (m_cache && m_cache == g_pDeviceCache) m_cache->UnwatchRemovals(m_watch);
}

CIDevice* TDeviceCache::FindDevice(uint32_t uniqueId) {
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    auto it = m_Devices.find(uniqueId);
    return it == m_Devices.end() ? nullptr : it->second;
}

uint32_t TDeviceCache::DeviceIdOf(uint32_t uniqueId) {
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    auto it = m_deviceIdOf.find(uniqueId);
    return it == m_deviceIdOf.end() ? 0 : it->second;
}

CIDevice* TDeviceCache::FindNode(uint32_t uniqueId, int kindMask) {
    // A device or channel is returned whatever the mask says; the mask only decides whether areas
    // are searched afterwards. FindDevice has released its lock by the time the area lock is
    // taken.
    if (CIDevice* device = FindDevice(uniqueId)) return device;
    if (!(kindMask & DEV_AREA)) return nullptr;
    UtilsMutex::ScopedLock hold(m_AreaLock);
    auto area = m_Areas.find(uniqueId);
    return area == m_Areas.end() ? nullptr : area->second;
}

// The map is ordered, so the first hit is the one with the lowest identifier. match runs with the
// device lock held and should stay short.
template <typename Match>
CIDevice* TDeviceCache::FindFirst(Match match) {
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    for (auto& entry : m_Devices)
        if (entry.second && match(*entry.second)) return entry.second;
    return nullptr;
}

CIDevice* TDeviceCache::FindChannel(int channelId) {
    // The kind is tested as well because channels and devices are read from different tables, so a
    // ChannelID and a DevID may be the same number.
    return FindFirst([channelId](CIDevice& d) { return d.GetType() == DEV_CHANNEL && d.GetID() == channelId; });
}

CIDevice* TDeviceCache::FindDeviceByDevID(int devId) {
    return FindFirst([devId](CIDevice& d) {
        const int type = d.GetType();
        return (type == DEV_DVS || type == DEV_IPC || type == DEV_QMNVR) && d.GetID() == devId;
    });
}

CIDevice* TDeviceCache::FindByPinID(int pinId) {
    return FindFirst([pinId](CIDevice& d) { return d.GetPinID() == pinId; });
}

CIDevice* TDeviceCache::FindFirstAfter(uint32_t uniqueId, const std::function<bool(CIDevice&)>& match) {
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    // upper_bound starts strictly above uniqueId, which need not be registered. With objects 3, 8
    // and 12, both 3 and 5 start at 8, while 12 gives null: the walk does not wrap round.
    for (auto it = m_Devices.upper_bound(uniqueId); it != m_Devices.end(); ++it)
        if (it->second && match(*it->second)) return it->second;
    return nullptr;
}

int TDeviceCache::RenameDevice(CIDevice* device, const QString& name) {
    Q_ASSERT(device);
    if (!device) return 0;
    // Under the lock of the object's own map, where name searches read it.
    UtilsMutex::ScopedLock hold(device->GetType() == DEV_AREA ? m_AreaLock : m_DeviceLock);
    device->SetName(name);
    return 1;
}

// The row is read before the lock is taken: a database error shows a message box, and no
// message box may wait for the operator while other threads wait for the registry.
int TDeviceCache::ReloadDevice(CIDevice* device) {
    Q_ASSERT(device);
    if (!device) return 0;
    DeviceRowUpdate row;
    // A failed read leaves here before the record is touched, so the old values stay whole.
    if (!ReadDeviceRowUpdate(device->GetID(), row)) return 0;
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    ApplyDeviceRowUpdate(row, *device->GetParam());
    return 1;
}

CIDevice* TDeviceCache::ReloadChannel(CIDevice* channel) {
    Q_ASSERT(channel);
    if (!channel) return nullptr;
    ChannelRowUpdate row;
    // GetID is the ChannelID here, while in ReloadDevice it is the DevID.
    if (!ReadChannelRowUpdate(channel->GetID(), row)) return nullptr;
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    ApplyChannelRowUpdate(row, *channel->GetParam());
    return channel;
}

template <typename Match>
int TDeviceCache::Collect(std::vector<CIDevice*>& out, Match match) {
    // Emptied first, so a vector used again never keeps pointers from an earlier call, even when
    // nothing matches.
    out.clear();
    UtilsMutex::ScopedLock hold(m_DeviceLock);
    for (auto& entry : m_Devices)
        if (entry.second && match(*entry.second)) out.push_back(entry.second);
    return out.empty() ? 0 : 1;
}

int TDeviceCache::GetRecordPlanChannels(std::vector<CIDevice*>& out) {
    return Collect(out, [](CIDevice& d) { return d.GetRecScheduleID() != 0; });
}

int TDeviceCache::GetRecordingChannels(std::vector<CIDevice*>& out) {
    return Collect(out, [](CIDevice& d) { return d.IsRecordStreamRecording() != 0; });
}

int TDeviceCache::GetConnectedChannels(std::vector<CIDevice*>& out) {
    return Collect(out, [](CIDevice& d) { return d.IsConnected() != 0; });
}

int TDeviceCache::GetDevicesByVtdu(int vtduId, std::vector<CIDevice*>& out) {
    return Collect(out, [vtduId](CIDevice& d) { return d.GetVtduID() == vtduId; });
}

int TDeviceCache::GetDefenceDevices(int scheduleId, std::vector<CIDevice*>& out) {
    return Collect(out, [scheduleId](CIDevice& d) { return d.IsDefence() && d.GetScheduleID() == scheduleId; });
}

// The number is ignored; channels are listed together with devices, areas are not.
int TDeviceCache::GetAllDevices(int, std::vector<CIDevice*>& out) {
    return Collect(out, [](CIDevice&) { return true; });
}

int TDeviceCache::QueryDevice(const std::string& text, std::vector<CIDevice*>& out) {
    out.clear();
    auto visit = [&](ObjectMap& map) {
        for (auto& entry : map) {
            if (!entry.second) continue;
            // The name is converted on every visit, and text must be in the same code page to
            // match.
            if (WideToAnsi(entry.second->GetName()).find(text) == std::string::npos) continue;
            VTRACE("QueryDevice %d", int(entry.first));
            out.push_back(entry.second);
        }
    };
    {
        // The device lock ends with this block, before the area lock is taken. The result is
        // sorted within each map only: devices 2 and 9 with area 5 come out as 2, 9, 5.
        UtilsMutex::ScopedLock hold(m_DeviceLock);
        visit(m_Devices);
    }
    UtilsMutex::ScopedLock hold(m_AreaLock);
    visit(m_Areas);
    return out.empty() ? 0 : 1;
}
