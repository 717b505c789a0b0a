/*
 * Reads a stored device back from the database and builds its objects from the rows, not from what
 * a dialog held. The device goes into the live tree first, because its object is the parent of the
 * channels and the source of its configuration tree item. Channels then follow in ChannelID order,
 * each under both parents.
 */
#include "config/StoredDeviceRegistration.h"

#include "devices/CIDevice.h"
#include "devices/DeviceRowReader.h"
#include "devices/DeviceRowSet.h"
#include "foundation/TGlobal.h"
#include "trees/TConfigTree.h"
#include "trees/TVelTree.h"

#include <QtCore/QString>

CIDevice* RegisterStoredDevice(TConfigTree* tree, int devId) {
    if (!g_pDeviceTree || !tree) return nullptr;
    DeviceRowSet deviceRow;
    if (!deviceRow.Open(QStringLiteral("SELECT * FROM [DevMng] where DevID = ?"), {devId}) || deviceRow.IsEOF())
        return nullptr;
    DeviceRecord record;
    FillDeviceRecord(deviceRow, record);
    FormatDeviceTreeKey(record);
    record.UniqueID = uint32_t(NextSequenceId());
    // The tree's current item decides the parent in both trees, so the caller must leave the area
    // selected.
    CIDevice* area = tree->CurrentObject();
    CIDevice* device = g_pDeviceTree->InsertDev(area ? area->GetTreeItem() : nullptr, record.nType, record);
    if (!device) return nullptr;
    QTreeWidgetItem* deviceItem = tree->InsertObjectItem(tree->CurrentItem(), device);

    DeviceRowSet channels;
    if (!channels.Open(QStringLiteral("SELECT * FROM [ChannelMng] where DevID =? order by ChannelID asc"), {devId}))
        return device;  // shown; the device stands, its channels come at the next start
    for (; !channels.IsEOF(); channels.MoveNext()) {
        DeviceRecord channelRecord;
        FillChannelRecord(channels, channelRecord);
        // A channel takes its area from the device's record.
        channelRecord.AreaID = record.AreaID;
        channelRecord.UniqueID = uint32_t(NextSequenceId());
        FormatChannelTreeKey(channelRecord, devId);
        // A channel that yields no object is skipped and the rest still load.
        if (CIDevice* channel = g_pDeviceTree->InsertAvChannel(device, channelRecord))
            tree->InsertObjectItem(deviceItem, channel);
    }
    return device;
}
