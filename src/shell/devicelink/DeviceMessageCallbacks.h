#pragma once
// The two callbacks the device layer hands the device-access libraries. They run on library
// threads and do nothing but post a private message to the main frame; everything else happens
// on the user-interface thread. What a library value points at (a file name, a picture path, a
// device's alarm state) lives only during the call, so it travels as a copy in the message's
// std::string payload.
#include "platform/Messages.h"
#include "shell/devicelink/DeviceEventCoalescer.h"

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// Device events wait, merged, in a bounded queue (below); this one message stands for all of them
// until the frame has taken them.
constexpr unsigned WM_DEV_EVENTS_QUEUED = WM_USER + 1071;
// A channel's device has sent events faster than they can be followed for a sustained time.
constexpr unsigned WM_DEV_EVENT_FLOOD = WM_USER + 1072;
// A device's events were dropped for want of room in its share of the queue (told once per
// device; its second value counts the records dropped by then).
constexpr unsigned WM_DEV_EVENTS_DROPPED = WM_USER + 1073;

// Bytes of a device's alarm state that an alarm message copies: channel, kind, on (1 while the
// alarm lasts, 0 when it ended), reserved.
constexpr int kAlarmStateBytes = 4;
constexpr int kAlarmStateOnByte = 2;

// Lorvane server information type that reports a motion alarm.
constexpr int kLorvaneMotionInfo = 0x101F5;

// The frame message a library message becomes for a connection's user value; 0 when it is not
// posted (trace-only codes, unknown codes, alarms and pictures of a record-stream connection).
unsigned PostedDeviceMessage(int libraryMessage, uint32_t userValue);

// Where the callbacks post; null stops posting (set by the frame's device-event part). Either
// empties the queue of merged events.
void SetDeviceMessageTarget(QObject* frame);
QObject* DeviceMessageTarget();

// Alarm records do not travel one message each: they are merged per channel and kind in one
// bounded queue (DeviceEventCoalescer) in which every device has a share of its own, and one
// WM_DEV_EVENTS_QUEUED stands for the lot until the frame takes them. A channel whose records come
// faster than kSaneEventsPerSecond for kSustainedFloodSeconds gets one WM_DEV_EVENT_FLOOD entry in
// the same queue. A device sending more than kSaneDeviceEventsPerSecond is paced (DeliveryPace).
constexpr int kSaneEventsPerSecond = 50;
constexpr int kSustainedFloodSeconds = 10;
constexpr int kSaneDeviceEventsPerSecond = 200;
// Queues one record (the callbacks do; tests may too) and posts the wake message when none is
// outstanding. `nowMs` is a monotonic clock.
void QueueDeviceEvent(uint32_t userValue, unsigned message, std::string payload, int64_t nowMs);
// The frame's side of WM_DEV_EVENTS_QUEUED: hands a bounded batch of the merged entries that are
// due to `handle`, each device's oldest first and the devices in turn, each as the message it
// stands for (its second value: how many records were merged into it). What remains due goes in
// a next message; a device over its rate waits for its turn on a timer of `frame`, so a flooding
// device cannot keep the UI thread busy nor hold back another's alarm.
void DeliverQueuedDeviceEvents(QObject* frame, const std::function<void(const MsgEvent&)>& handle);

void DeviceMessageCallback(intptr_t loginHandle, int message, intptr_t value, uint32_t userValue);
void DvsServerMessageCallback(intptr_t serverHandle, int infoType, intptr_t value1, intptr_t value2,
                              intptr_t value3, uint32_t userValue);
