#include "devices/DeviceGraphLoader.h"

#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CDevArea.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRowReader.h"
#include "devices/TDeviceCache.h"
#include "devices/DeviceRowSet.h"
#include "platform/Trace.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {
std::unique_ptr<CIDevice> MakeDevice(const DeviceRecord& record) {
    switch (record.nType) {
    case DEV_DVS:
        return std::make_unique<CDVS>(record);
    case DEV_QMNVR: {
        auto nvr = std::make_unique<CDVS>(record);
        nvr->SetType(DEV_QMNVR);
        return nvr;
    }
    case DEV_IPC:
        return std::make_unique<CIPCamera>(record);
    default:
        return nullptr;
    }
}
}  // namespace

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

void DeviceGraphLoader::LoadDevicesAndChannels() {
    // Channel rows grouped by device, in channel-number order.
    std::unordered_map<int, std::vector<DeviceRecord>> channelsByDevice;
    DeviceRowSet channelRows;
    channelRows.Open(QStringLiteral("SELECT * FROM [ChannelMng] order by DevID, ChNo, ChannelID"));
    for (; !channelRows.IsEOF(); channelRows.MoveNext()) {
        DeviceRecord record;
        FillChannelRecord(channelRows, record);
        channelsByDevice[record.ParentID].push_back(std::move(record));
    }

    DeviceRowSet deviceRows;
    deviceRows.Open(QStringLiteral("SELECT * FROM [DevMng] order by DevID"));
    for (; !deviceRows.IsEOF(); deviceRows.MoveNext()) {
        DeviceRecord record;
        FillDeviceRecord(deviceRows, record);
        record.UniqueID = uint32_t(m_nextId());
        FormatDeviceTreeKey(record);
        std::unique_ptr<CIDevice> device = MakeDevice(record);
        if (!device || !m_cache.AddDevice(device.get())) {
            VTRACE("device %d of kind %d not loaded", record.ID, record.nType);
            ++m_counts.skipped;
            continue;
        }
        CIDevice* parent = device.release();
        ++m_counts.devices;

        auto channels = channelsByDevice.find(record.ID);
        if (channels == channelsByDevice.end()) continue;
        for (DeviceRecord& channelRecord : channels->second) {
            channelRecord.AreaID = record.AreaID;
            channelRecord.UniqueID = uint32_t(m_nextId());
            FormatChannelTreeKey(channelRecord, record.ID);
            auto channel = std::make_unique<CChannel>(std::as_const(channelRecord));
            channel->SetParent(parent);
            if (m_cache.AddDevice(channel.get())) {
                channel.release();
                ++m_counts.channels;
            }
        }
        channelsByDevice.erase(channels);
    }
    for (const auto& orphans : channelsByDevice) m_counts.skipped += int(orphans.second.size());
}
