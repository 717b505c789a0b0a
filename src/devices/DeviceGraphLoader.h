#pragma once
// Builds the device objects from AreaMng, DevMng and ChannelMng and registers them: areas,
// then each device followed by its channels (by channel number). Every object gets a
// unique run-time identifier and its tree key; each channel gets its device as parent and
// its device's area.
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
