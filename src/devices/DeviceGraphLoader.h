#pragma once
// Builds the device objects from AreaMng, DevMng and ChannelMng and registers them: areas,
// then each device followed by its channels (by channel number). Every object gets a
// unique run-time identifier and its tree key; each channel gets its device as parent and
// its device's area.
//
// Only for registry tests and benchmarks that need a filled registry without a tree. The
// program never calls it: there the device trees build and register the objects, and a second
// load would put a second object beside each row's (and past the user's assignments).
#include "foundation/TGlobal.h"

class CIDevice;
class DeviceRowSet;
class TDeviceCache;

struct DeviceGraphCounts {
    int areas = 0;
    int devices = 0;
    int channels = 0;
    int skipped = 0;  // device rows of an unknown kind, channels without a loaded device
};

class DeviceGraphLoader {
public:
    using IdSource = int (*)();

    explicit DeviceGraphLoader(TDeviceCache& cache, IdSource nextId = &NextSequenceId);

    DeviceGraphCounts Load();

private:
    void LoadAreas();
    void LoadDevicesAndChannels();
    // Passes over channel rows of devices before devId (they have no loaded device).
    void SkipChannelsBefore(DeviceRowSet& channelRows, int devId);
    void AddChannel(const DeviceRowSet& row, CIDevice& parent);

    TDeviceCache& m_cache;
    IdSource m_nextId;
    DeviceGraphCounts m_counts;
};
