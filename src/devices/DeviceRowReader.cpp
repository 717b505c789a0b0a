#include "devices/DeviceRowReader.h"

bool ReadDeviceRowUpdate(int, DeviceRowUpdate&) { return false; }
bool ReadChannelRowUpdate(int, ChannelRowUpdate&) { return false; }

void ApplyDeviceRowUpdate(const DeviceRowUpdate& row, DeviceRecord& record) {
    record.Name = row.name;
    record.DevIP = row.ip;
    record.DevPort = row.devPort;
    record.HttpPort = row.httpPort;
    record.LoginName = row.loginName;
    record.LoginPsw = row.loginPsw;
    record.IsDefence = row.isDefence;
    record.ScheduleID = row.scheduleId;
    record.VtduID = row.vtduId;
    record.ProcOffline = row.procOffline;
    record.SoundFile = row.soundFile;
    record.RingTime = row.ringTime;
}

void ApplyChannelRowUpdate(const ChannelRowUpdate& row, DeviceRecord& record) {
    record.Name = row.name;
    record.StreamType = row.streamType;
    record.ProtocolType = row.protocolType;
    record.ChnLinkType = row.chnLinkType;
    record.DevPort = row.devPort;
    record.RecScheduleID = row.recScheduleId;
    for (int i = 0; i < 4; ++i) record.TriggerID[i] = row.triggerIds[i];
}
