#pragma once
// The alarm record a device alarm message becomes before it goes to the alarm-linkage worker.
#include "devices/TActionServer.h"

#include <optional>
#include <string>

class CIDevice;

// The record for one of the four alarm messages (WM_DEV_MOTION_DETECT, WM_DEV_EVENT_201,
// WM_DEV_VIDEO_LOST, WM_DEV_ALARM_INPUT) of a channel; none for any other message or a null
// channel. `alarmState` is the copy of the device's alarm-state bytes that came with the message
// (may be empty). A motion alarm of a device reached through QMAGRAccess reports whether it
// is on or off: repeat state 1 while on, 3 when it ended. Every other alarm is a single alarm
// (0), raised when it starts; its end (state bytes saying off) gives no record.
std::optional<_tagALARM_UINT> BuildDeviceAlarm(unsigned msg, CIDevice* channel, const std::string& alarmState,
                                               const QString& userName, int64_t nowSeconds);
