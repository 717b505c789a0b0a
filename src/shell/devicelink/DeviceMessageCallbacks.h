#pragma once
// The two callbacks the device layer hands the device-access libraries. They run on library
// threads and do nothing but post a private message to the main frame; everything else happens
// on the user-interface thread. What a library value points at (a file name, a picture path, a
// device's alarm state) lives only during the call, so it travels as a copy in the message's
// std::string payload.
#include "platform/Messages.h"

#include <cstdint>

class QObject;

// Bytes of a device's alarm state that an alarm message copies: channel, kind, on (1 while the
// alarm lasts, 0 when it ended), reserved.
constexpr int kAlarmStateBytes = 4;
constexpr int kAlarmStateOnByte = 2;

// Lorvane server information type that reports a motion alarm.
constexpr int kLorvaneMotionInfo = 0x101F5;

// The frame message a library message becomes for a connection's user value; 0 when it is not
// posted (trace-only codes, unknown codes, alarms and pictures of a record-stream connection).
unsigned PostedDeviceMessage(int libraryMessage, uint32_t userValue);

// Where the callbacks post; null stops posting (set by the frame's device-event part).
void SetDeviceMessageTarget(QObject* frame);
QObject* DeviceMessageTarget();

void DeviceMessageCallback(intptr_t loginHandle, int message, intptr_t value, uint32_t userValue);
void DvsServerMessageCallback(intptr_t serverHandle, int infoType, intptr_t value1, intptr_t value2,
                              intptr_t value3, uint32_t userValue);
