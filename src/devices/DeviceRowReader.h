#pragma once
// Reading area, device and channel rows of the configuration database into records.
#include "devices/DeviceRecord.h"

class DeviceRowSet;

// Fill a record from the current row of an AreaMng, DevMng or ChannelMng query.
void FillAreaRecord(const DeviceRowSet& row, DeviceRecord& record);
void FillDeviceRecord(const DeviceRowSet& row, DeviceRecord& record);
// The channel's area is its device's; the caller sets AreaID.
void FillChannelRecord(const DeviceRowSet& row, DeviceRecord& record);

// The DevMng columns that a reload of one device refreshes.
struct DeviceRowUpdate {
    QString name, ip, loginName, loginPsw, soundFile;
    int devPort = 0, httpPort = 0, isDefence = 0, scheduleId = 0, vtduId = 0, procOffline = 0, ringTime = 0;
};

// The ChannelMng columns that a reload of one channel refreshes.
struct ChannelRowUpdate {
    QString name;
    int streamType = 0, protocolType = 0, chnLinkType = 0, devPort = 0, recScheduleId = 0;
    int triggerIds[4] = {};
};

// False when the row does not exist or could not be read (the error is reported).
bool ReadDeviceRowUpdate(int devId, DeviceRowUpdate& row);
bool ReadChannelRowUpdate(int channelId, ChannelRowUpdate& row);

void ApplyDeviceRowUpdate(const DeviceRowUpdate& row, DeviceRecord& record);
void ApplyChannelRowUpdate(const ChannelRowUpdate& row, DeviceRecord& record);
