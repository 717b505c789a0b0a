/*
 * Moves database columns into device records in two ways. The Fill functions set up a new record
 * from the current row of a query that the caller walks. A refresh of an existing record takes two
 * steps: a Read function loads one row by key into a plain struct, and the matching Apply function
 * copies that struct into the record without touching the database. A column absent from the
 * result reads as 0 or an empty text.
 */
#include "devices/DeviceRowReader.h"

#include "devices/DeviceRowSet.h"
#include "devices/RecordPathPart.h"
#include "platform/Trace.h"

namespace {
QString Text(const DeviceRowSet& row, const char* column) { return row.Text(column); }
int Number(const DeviceRowSet& row, const char* column) { return row.Number(column); }

// The address reaches connection strings and record paths: a row holding anything but a
// host (a path, a query) leaves the device without an address, shown but never connected.
QString HostAddress(const DeviceRowSet& row) {
    const QString address = Text(row, "DevIP");
    if (address.isEmpty() || IsPlainHostAddress(address)) return address;
    VTRACE("device %d: address refused, not a plain host\n", Number(row, "DevID"));
    return QString();
}

// Opens the one row with that key; false when there is none.
bool OpenRow(const char* sql, int key, DeviceRowSet& row) {
    // Open also succeeds for a query that finds nothing, so the end test is what tells a missing
    // row. The key is bound to the question mark in the statement.
    return row.Open(QLatin1String(sql), {key}) && !row.IsEOF();
}
}  // namespace

void FillAreaRecord(const DeviceRowSet& row, DeviceRecord& record) {
    record.nType = DEV_AREA;
    record.ID = Number(row, "AreaID");
    record.Name = Text(row, "AreaName");
    record.ParentID = Number(row, "ParentAreaID");
    // An area hangs in the tree under its parent, so both fields hold the same id.
    record.AreaID = record.ParentID;
}

// Fields without a column here keep the record's defaults, such as StreamType 0 and PlayWndIndex
// -1. Fields that are read lose theirs even when the column is absent: RingTime then becomes 0,
// not 30.
void FillDeviceRecord(const DeviceRowSet& row, DeviceRecord& record) {
    record.ID = Number(row, "DevID");
    record.ParentID = Number(row, "AreaID");
    record.AreaID = record.ParentID;
    record.nType = Number(row, "nType");
    record.Name = Text(row, "ServerName");
    record.DevIP = HostAddress(row);
    record.DevPort = Number(row, "DevPort");
    record.HttpPort = Number(row, "HttpPort");
    record.LoginName = Text(row, "LoginName");
    record.LoginPsw = Text(row, "LoginPsw");
    record.ChannelNum = Number(row, "ChannelNum");
    record.VtduID = Number(row, "VtduID");
    record.IsDefence = Number(row, "IsDefence");
    record.ScheduleID = Number(row, "ScheduleID");
    record.ChnLinkType = Number(row, "ChnLinkType");
    record.DevModel = Number(row, "DevModel");
    record.ProcOffline = Number(row, "ProcOffline");
    record.SoundFile = Text(row, "SoundFile");
    record.RingTime = Number(row, "RingTime");
    record.BackPort = Number(row, "BackPort");
}

void FillChannelRecord(const DeviceRowSet& row, DeviceRecord& record) {
    record.nType = DEV_CHANNEL;
    record.ID = Number(row, "ChannelID");
    record.ParentID = Number(row, "DevID");
    record.ChNo = Number(row, "ChNo");
    record.Name = Text(row, "ChName");
    record.HttpPort = Number(row, "ChnHttpport");
    // The channel's own stream port, which the NvrChannelCgi road later uses instead of the
    // parent's port.
    record.DevPort = Number(row, "ChnRtspport");
    record.ChnLinkType = Number(row, "ChnLinkType");
    record.StreamType = Number(row, "StreamType");
    record.ProtocolType = Number(row, "ProtocolType");
    record.RecScheduleID = Number(row, "RecScheduleID");
    // Four alarm kinds have a column; slots 4 and 5 of TriggerID stay 0.
    record.TriggerID[TRIGGER_MOTION] = Number(row, "TriggerID_md");
    record.TriggerID[TRIGGER_ALARM_INPUT] = Number(row, "TriggerID_input");
    record.TriggerID[TRIGGER_VIDEO_LOST] = Number(row, "TriggerID_vlost");
    record.TriggerID[TRIGGER_SHELTER] = Number(row, "TriggerID_shelter");
}

// On false the struct is untouched and must not be applied: a freshly made one holds zeros and
// empty texts, which would wipe the record's name, address and login.
bool ReadDeviceRowUpdate(int devId, DeviceRowUpdate& update) {
    DeviceRowSet row;
    if (!OpenRow("SELECT * FROM [DevMng] where DevID = ?", devId, row)) return false;
    update.name = Text(row, "ServerName");
    // A reload puts the address through the same host check as the first load, so a refused one
    // empties DevIP once the update is applied.
    update.ip = HostAddress(row);
    update.devPort = Number(row, "DevPort");
    update.httpPort = Number(row, "HttpPort");
    update.loginName = Text(row, "LoginName");
    update.loginPsw = Text(row, "LoginPsw");
    update.isDefence = Number(row, "IsDefence");
    update.scheduleId = Number(row, "ScheduleID");
    update.vtduId = Number(row, "VtduID");
    update.procOffline = Number(row, "ProcOffline");
    update.soundFile = Text(row, "SoundFile");
    update.ringTime = Number(row, "RingTime");
    return true;
}

bool ReadChannelRowUpdate(int channelId, ChannelRowUpdate& update) {
    DeviceRowSet row;
    if (!OpenRow("SELECT * FROM [ChannelMng] where ChannelID = ?", channelId, row)) return false;
    update.name = Text(row, "ChName");
    update.streamType = Number(row, "StreamType");
    update.protocolType = Number(row, "ProtocolType");
    update.chnLinkType = Number(row, "ChnLinkType");
    update.devPort = Number(row, "ChnRtspport");
    update.recScheduleId = Number(row, "RecScheduleID");
    update.triggerIds[TRIGGER_MOTION] = Number(row, "TriggerID_md");
    update.triggerIds[TRIGGER_ALARM_INPUT] = Number(row, "TriggerID_input");
    update.triggerIds[TRIGGER_VIDEO_LOST] = Number(row, "TriggerID_vlost");
    update.triggerIds[TRIGGER_SHELTER] = Number(row, "TriggerID_shelter");
    return true;
}

// Only the refreshed columns are written. Kind, ids, area, model, channel count and the run-time
// state, such as UniqueID and TreeKey, stay as they are, so the object keeps its identity in the
// registry and the trees.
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
    // Four is the length of triggerIds, not TRIGGER_COUNT, which is 6; looping to that count would
    // read past the array. The last two slots of the record keep their values.
    for (int i = 0; i < 4; ++i) record.TriggerID[i] = row.triggerIds[i];
}
