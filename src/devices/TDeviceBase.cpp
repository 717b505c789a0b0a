/*
 * Reads and writes the single DeviceRecord that a device object carries. Number setters assign and
 * return the field, text setters go through StoreText and return a reference to the stored text,
 * and trigger access is bounds-checked. Nothing here takes a lock or writes to the database; for
 * registered objects TDeviceCache renames and reloads under its own locks.
 */
#include "devices/TDeviceBase.h"

namespace {
// Texts are stored only when they differ, so an unchanged text keeps sharing its data.
const QString& StoreText(QString& field, const QString& text) {
    // The reference returned is to the field, not to the argument, so it stays usable after a
    // temporary argument is gone, for as long as the object lives.
    if (field != text) field = text;
    return field;
}
// Valid indexes run from 0 to TRIGGER_COUNT - 1; negative numbers are refused as well, since the
// kind is a signed int.
bool IsTriggerIndex(int alarmKind) { return alarmKind >= 0 && alarmKind < TRIGGER_COUNT; }
}  // namespace

int TDeviceBase::GetType() { return m_Record.nType; }
int TDeviceBase::SetType(int type) { return m_Record.nType = type; }
int TDeviceBase::GetID() { return m_Record.ID; }
int TDeviceBase::SetID(int id) { return m_Record.ID = id; }
// The interface has no setter for this number. TDeviceCache files the object under it, so changing
// it in the record after registration would leave the object under its old key.
uint32_t TDeviceBase::GetUniqueID() { return m_Record.UniqueID; }
int TDeviceBase::GetParentID() { return m_Record.ParentID; }
const QString& TDeviceBase::GetName() { return m_Record.Name; }
// For a registered object use TDeviceCache::RenameDevice, which calls this under the lock that
// name searches hold while they read the text.
const QString& TDeviceBase::SetName(const QString& name) { return StoreText(m_Record.Name, name); }
int TDeviceBase::GetSpare1() { return m_Record.Spare1; }
int TDeviceBase::SetSpare1(int value) { return m_Record.Spare1 = value; }
int TDeviceBase::GetAreaID() { return m_Record.AreaID; }
int TDeviceBase::SetAreaID(int areaId) { return m_Record.AreaID = areaId; }
const QString& TDeviceBase::GetIP() { return m_Record.DevIP; }
const QString& TDeviceBase::SetIP(const QString& ip) { return StoreText(m_Record.DevIP, ip); }
int TDeviceBase::GetBackPort() { return m_Record.BackPort; }
int TDeviceBase::GetPort() { return m_Record.DevPort; }
int TDeviceBase::SetPort(int port) { return m_Record.DevPort = port; }
int TDeviceBase::GetHttpPort() { return m_Record.HttpPort; }
int TDeviceBase::SetHttpPort(int port) { return m_Record.HttpPort = port; }
int TDeviceBase::GetStreamType() { return m_Record.StreamType; }
int TDeviceBase::SetStreamType(int type) { return m_Record.StreamType = type; }
int TDeviceBase::GetProtocolType() { return m_Record.ProtocolType; }
int TDeviceBase::SetProtocolType(int type) { return m_Record.ProtocolType = type; }
const QString& TDeviceBase::GetSpareText2() { return m_Record.SpareText2; }
const QString& TDeviceBase::SetSpareText2(const QString& text) { return StoreText(m_Record.SpareText2, text); }
const QString& TDeviceBase::GetUserName() { return m_Record.LoginName; }
const QString& TDeviceBase::SetUserName(const QString& name) { return StoreText(m_Record.LoginName, name); }
const QString& TDeviceBase::GetPassword() { return m_Record.LoginPsw; }
const QString& TDeviceBase::SetPassword(const QString& password) { return StoreText(m_Record.LoginPsw, password); }
int TDeviceBase::GetChannelNum() { return m_Record.ChannelNum; }
int TDeviceBase::SetChannelNum(int count) { return m_Record.ChannelNum = count; }
int TDeviceBase::GetSpare6() { return m_Record.Spare6; }
int TDeviceBase::SetSpare6(int value) { return m_Record.Spare6 = value; }
int TDeviceBase::GetChannelNo() { return m_Record.ChNo; }
int TDeviceBase::SetChannelNo(int number) { return m_Record.ChNo = number; }

// A kind outside the table reads as 0, the value that stands for no linkage plan in an alarm
// record.
int TDeviceBase::GetTriggerID(int alarmKind) {
    return IsTriggerIndex(alarmKind) ? m_Record.TriggerID[alarmKind] : 0;
}

// A kind outside the table changes nothing. The result is 1 in both cases, so it does not tell
// whether the plan was stored.
int TDeviceBase::SetTriggerID(int alarmKind, int planId) {
    if (IsTriggerIndex(alarmKind)) m_Record.TriggerID[alarmKind] = planId;
    return 1;
}

// Any value other than 0 puts the object into the result of TDeviceCache::GetRecordPlanChannels.
int TDeviceBase::GetRecScheduleID() { return m_Record.RecScheduleID; }
int TDeviceBase::SetRecScheduleID(int scheduleId) { return m_Record.RecScheduleID = scheduleId; }
int TDeviceBase::SetDefence(int armed) { return m_Record.IsDefence = armed; }
int TDeviceBase::IsDefence() { return m_Record.IsDefence; }
// Matters together with IsDefence: TDeviceCache::GetDefenceDevices takes an object only when it is
// armed and this number equals the schedule asked for.
int TDeviceBase::GetScheduleID() { return m_Record.ScheduleID; }
int TDeviceBase::SetScheduleID(int scheduleId) { return m_Record.ScheduleID = scheduleId; }
int TDeviceBase::GetVtduID() { return m_Record.VtduID; }
int TDeviceBase::SetVtduID(int vtduId) { return m_Record.VtduID = vtduId; }
int TDeviceBase::GetVtduAddrToggle() { return m_Record.VtduAddrToggle; }
int TDeviceBase::SetVtduAddrToggle(int toggle) { return m_Record.VtduAddrToggle = toggle; }
int TDeviceBase::GetSpare4() { return m_Record.Spare4; }
int TDeviceBase::SetSpare4(int value) { return m_Record.Spare4 = value; }
int TDeviceBase::GetSpare5() { return m_Record.Spare5; }
int TDeviceBase::SetSpare5(int value) { return m_Record.Spare5 = value; }
// The same field as GetSpareText2, so a text set through either pair is seen through both.
const QString& TDeviceBase::GetSpareText2B() { return m_Record.SpareText2; }
const QString& TDeviceBase::SetSpareText2B(const QString& text) { return StoreText(m_Record.SpareText2, text); }
int TDeviceBase::SetSpare3(int value) { return m_Record.Spare3 = value; }
int TDeviceBase::GetSpare3() { return m_Record.Spare3; }
// Gives out the live record, not a copy: writes through the pointer take effect at once and pass
// by the setters. The registry's reloads write this way while holding the device lock.
DeviceRecord* TDeviceBase::GetParam() { return &m_Record; }
// Copies every field, the tree item's pointer included, so both records then name the same item.
void TDeviceBase::CopyParam(DeviceRecord& out) { out = m_Record; }
// Points at the record's own key, so it must not be used after the object is gone.
const char* TDeviceBase::GetTreeKey() { return m_Record.TreeKey; }

void TDeviceBase::SetTreeKey(const char* key) {
    Q_ASSERT(key);
    // Q_ASSERT vanishes in release builds; there a null key is ignored and the old key stays.
    if (!key) return;
    CopyTreeKey(m_Record.TreeKey, key);
}

QTreeWidgetItem* TDeviceBase::SetTreeItem(QTreeWidgetItem* item) { return m_Record.TreeItem = item; }
QTreeWidgetItem* TDeviceBase::GetTreeItem() { return m_Record.TreeItem; }
int TDeviceBase::SetPlayWndIndex(int index) { return m_Record.PlayWndIndex = index; }
int TDeviceBase::GetPlayWndIndex() { return m_Record.PlayWndIndex; }
int TDeviceBase::SetMapVideoOpen(int open) { return m_Record.MapVideoOpen = open; }
int TDeviceBase::IsMapVideoOpen() { return m_Record.MapVideoOpen; }
int TDeviceBase::SetMapVideoIndex(int index) { return m_Record.MapVideoIndex = index; }
int TDeviceBase::GetMapVideoIndex() { return m_Record.MapVideoIndex; }
int TDeviceBase::SetPinID(int pinId) { return m_Record.PinID = pinId; }
int TDeviceBase::GetPinID() { return m_Record.PinID; }
uint32_t TDeviceBase::GetLastCheckTick() { return m_Record.LastCheckTick; }
uint32_t TDeviceBase::SetLastCheckTick(uint32_t tick) { return m_Record.LastCheckTick = tick; }
int TDeviceBase::IsOnline() { return m_Record.Online; }
int TDeviceBase::SetOnline(int online) { return m_Record.Online = online; }
int TDeviceBase::GetChnLinkType() { return m_Record.ChnLinkType; }
int TDeviceBase::SetProcOffline(int raise) { return m_Record.ProcOffline = raise; }
int TDeviceBase::GetProcOffline() { return m_Record.ProcOffline; }
