/*
 * Fills the registry in two passes: areas first, then devices merged with their channels in one
 * forward walk over two row sets. Each row becomes a record, gets its identifier and tree key, and
 * turns into an object that is offered to the cache. A unique_ptr keeps the object until the cache
 * accepts it, so a refused one is deleted at once. The counts are a member shared by the steps and
 * start afresh with each load.
 */
#include "devices/DeviceGraphLoader.h"

#include "devices/CChannel.h"
#include "devices/CDevArea.h"
#include "devices/DeviceObjectFactory.h"
#include "devices/DeviceRowReader.h"
#include "devices/TDeviceCache.h"
#include "devices/DeviceRowSet.h"
#include "platform/Trace.h"

#include <memory>

DeviceGraphLoader::DeviceGraphLoader(TDeviceCache& cache, IdSource nextId) : m_cache(cache), m_nextId(nextId) {}

DeviceGraphCounts DeviceGraphLoader::Load() {
    m_counts = DeviceGraphCounts();
    LoadAreas();
    LoadDevicesAndChannels();
    return m_counts;
}

void DeviceGraphLoader::LoadAreas() {
    DeviceRowSet rows;
    rows.Open(QStringLiteral("SELECT * FROM [AreaMng] order by AreaID"));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        DeviceRecord record;
        FillAreaRecord(rows, record);
        record.UniqueID = uint32_t(m_nextId());
        FormatAreaTreeKey(record);
        auto area = std::make_unique<CDevArea>(record);
        if (m_cache.AddArea(area.get())) {
            area.release();
            ++m_counts.areas;
        }
    }
}

// Both queries run in DevID order, so one walk pairs each device with its channels.
void DeviceGraphLoader::LoadDevicesAndChannels() {
    DeviceRowSet channelRows;
    channelRows.Open(QStringLiteral("SELECT * FROM [ChannelMng] order by DevID, ChNo, ChannelID"));
    DeviceRowSet deviceRows;
    deviceRows.Open(QStringLiteral("SELECT * FROM [DevMng] order by DevID"));
    for (; !deviceRows.IsEOF(); deviceRows.MoveNext()) {
        DeviceRecord record;
        FillDeviceRecord(deviceRows, record);
        record.UniqueID = uint32_t(m_nextId());
        FormatDeviceTreeKey(record);
        // Channel rows must catch up to this device before any are attached. With devices 3 and 7
        // and channel rows for 3, 5 and 7, the row for 5 is passed over and counted as skipped
        // when device 7 is reached.
        SkipChannelsBefore(channelRows, record.ID);
        std::unique_ptr<CIDevice> device = MakeDeviceObject(record.nType, record);
        if (!device || !m_cache.AddDevice(device.get())) {
            VTRACE("device %d of kind %d not loaded", record.ID, record.nType);
            // Only the device row is counted here. Its channel rows stay unread, and the next
            // device's skip or the last loop counts them.
            ++m_counts.skipped;
            continue;
        }
        CIDevice* parent = device.release();
        ++m_counts.devices;
        for (; !channelRows.IsEOF() && channelRows.Number("DevID") == record.ID; channelRows.MoveNext())
            AddChannel(channelRows, *parent);
    }
    for (; !channelRows.IsEOF(); channelRows.MoveNext()) ++m_counts.skipped;  // after the last device
}

void DeviceGraphLoader::SkipChannelsBefore(DeviceRowSet& channelRows, int devId) {
    for (; !channelRows.IsEOF() && channelRows.Number("DevID") < devId; channelRows.MoveNext()) ++m_counts.skipped;
}

void DeviceGraphLoader::AddChannel(const DeviceRowSet& row, CIDevice& parent) {
    DeviceRecord record;
    FillChannelRecord(row, record);
    record.AreaID = parent.GetAreaID();
    record.UniqueID = uint32_t(m_nextId());
    FormatChannelTreeKey(record, parent.GetID());
    auto channel = std::make_unique<CChannel>(record);
    channel->SetParent(&parent);
    if (m_cache.AddDevice(channel.get())) {
        channel.release();
        ++m_counts.channels;
    }
}
