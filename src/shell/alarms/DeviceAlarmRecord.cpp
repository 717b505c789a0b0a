/*
 * Builds an alarm record in three steps: the message picks a fixed shape, the state bytes decide
 * whether a record is due, and the channel with its parent device fills in the fields. An empty
 * result means there is nothing to raise.
 */
#include "shell/alarms/DeviceAlarmRecord.h"

#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"
#include "shell/devicelink/DeviceMessageCallbacks.h"

namespace {

struct AlarmShape {
    int type;
    int triggerKind;  // -1: the record carries plan 0
    int typeTextId;
    int channelDigits;
    bool eventSuffix;  // the source ends with UI text 11104
};

std::optional<AlarmShape> ShapeOf(unsigned msg) {
    switch (msg) {
    case WM_DEV_MOTION_DETECT: return AlarmShape{ALARM_MOTION, TRIGGER_MOTION, 10705, 2, false};
    case WM_DEV_EVENT_201: return AlarmShape{ALARM_MOTION, -1, 10705, 2, true};
    case WM_DEV_VIDEO_LOST: return AlarmShape{ALARM_VIDEO_LOST, TRIGGER_VIDEO_LOST, 10707, 3, false};
    case WM_DEV_ALARM_INPUT: return AlarmShape{ALARM_INPUT, TRIGGER_ALARM_INPUT, 10706, 3, false};
    default: return std::nullopt;
    }
}

// The byte at kAlarmStateOnByte is read afterwards, so the string must be longer than that index,
// not just as long.
bool HasAlarmState(const std::string& alarmState) { return alarmState.size() > size_t(kAlarmStateOnByte); }

bool IsOn(const std::string& alarmState) {
    // Missing or too short state counts as on, so a message without state bytes still gives a
    // record.
    return !HasAlarmState(alarmState) || alarmState[kAlarmStateOnByte] != 0;
}

}  // namespace

std::optional<_tagALARM_UINT> BuildDeviceAlarm(unsigned msg, CIDevice* channel, const std::string& alarmState,
                                               const QString& userName, int64_t nowSeconds) {
    const std::optional<AlarmShape> shape = ShapeOf(msg);
    if (!shape || !channel) return std::nullopt;
    // A channel without a parent stands in for the device, and address and port then come from it.
    CIDevice* device = channel->GetParent() ? channel->GetParent() : channel;
    // Only a QMAGRAccess device's motion alarm follows its state to the end; for every other
    // alarm the end is no new alarm (it would sound and record a second time).
    const bool followsState = msg == WM_DEV_MOTION_DETECT && device->IsPrivateModel() && HasAlarmState(alarmState);
    if (!followsState && !IsOn(alarmState)) return std::nullopt;

    _tagALARM_UINT alarm;
    alarm.time = nowSeconds;
    alarm.DevUniqueID = channel->GetUniqueID();
    alarm.AlarmType = shape->type;
    alarm.UserName = userName;
    alarm.AlarmTypeText = GetLangText(shape->typeTextId);
    // Zero-padded to the shape's width: channel 5 ends the source in ch05 for motion, but in ch005
    // for video loss or an alarm input.
    const QString channelNo = QStringLiteral("%1").arg(channel->GetChannelNo(), shape->channelDigits, 10, QChar('0'));
    alarm.Source = QStringLiteral("%1_%2_ch%3").arg(device->GetIP(), QString::number(device->GetPort()), channelNo);
    if (shape->eventSuffix) alarm.Source += QLatin1Char(' ') + GetLangText(11104);
    alarm.TriggerID = shape->triggerKind < 0 ? 0 : channel->GetTriggerID(shape->triggerKind);
    // followsState already implies a readable state byte, so a nonzero byte gives ALARM_ACTIVE and
    // zero gives ALARM_ENDED.
    alarm.RepeatState = !followsState ? ALARM_SINGLE : IsOn(alarmState) ? ALARM_ACTIVE : ALARM_ENDED;
    return alarm;
}
