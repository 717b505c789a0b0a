#include "shell/devicelink/DeviceMessageCallbacks.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"

#include "sdk/media/IoDeadline.h"
#include "shell/devicelink/DeliveryPace.h"
#include "shell/devicelink/EventRateWatch.h"

#include <QtCore/QTimer>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// The frame is set and cleared on the UI thread while stream threads post to it. A post holds the
// lock from reading the target until the message is queued, so once the target is cleared no thread
// still posts to a frame that is going away.
std::mutex g_targetLock;
QObject* g_target = nullptr;

// At most this many merged entries per delivery, so one delivery is a short slice of the UI
// thread; a device over its rate (kSaneDeviceEventsPerSecond) gets a delivery at most every
// pause, so whatever it sends it costs the UI thread a bounded share of its time. A device at a
// sane rate has its events delivered at once.
constexpr std::size_t kEventsPerDelivery = 64;
constexpr int kDeliveryPauseMs = 100;

// The queue between the library threads and the frame.
struct EventQueue {
    std::mutex lock;
    DeviceEventCoalescer coalescer{DeviceEventCoalescer::kSharePerDevice, WM_DEV_EVENTS_DROPPED};
    EventRateWatch rates{kSaneEventsPerSecond, kSustainedFloodSeconds};
    DeliveryPace pace{kSaneDeviceEventsPerSecond, kDeliveryPauseMs};
    bool wakePosted = false;  // a WM_DEV_EVENTS_QUEUED is on its way
    bool timerArmed = false;  // the frame waits to deliver to a paced device
};

EventQueue& Queue() {
    static EventQueue queue;
    return queue;
}

// Library codes (the library's own values, see docs/device-protocol.md).
enum : int {
    kLinkOk = 0,
    kLinkConnecting = 1,
    kLinkReconnect = 2,
    kLinkFailed = 3,
    kRecordBegin = 0x100,
    kRecordWriteError = 0x101,
    kRecordPacketFinish = 0x103,
    kRecordBeginAnother = 0x104,
    kRecordWriteErrorAnother = 0x105,
    kRecordPacketFinishAnother = 0x107,
    kMotionDetect = 0x200,
    kEvent201 = 0x201,
    kVideoLost = 0x202,
    kAlarmInput = 0x203,
    kPictureCaptured = 0x300,
    kEvent301 = 0x301,
};

bool IsRecordStream(uint32_t userValue) { return (userValue & kRecordStreamUserBit) != 0; }

bool CarriesText(int message) {
    switch (message) {
    case kLinkFailed:  // why, when the stream could say
    case kRecordBegin:
    case kRecordWriteError:
    case kRecordPacketFinish:
    case kRecordBeginAnother:
    case kRecordWriteErrorAnother:
    case kRecordPacketFinishAnother:
    case kPictureCaptured: return true;
    default: return false;
    }
}

bool IsAlarm(unsigned posted) {
    return posted == WM_DEV_MOTION_DETECT || posted == WM_DEV_EVENT_201 || posted == WM_DEV_VIDEO_LOST ||
           posted == WM_DEV_ALARM_INPUT || posted == WM_DEV_EVENT_301;
}

bool CarriesAlarmState(int message) {
    return message == kMotionDetect || message == kEvent201 || message == kVideoLost || message == kAlarmInput ||
           message == kEvent301;
}

// The copy of what the value points at; empty for a null value.
std::string PayloadOf(int message, intptr_t value) {
    if (value == 0) return std::string();
    const char* bytes = reinterpret_cast<const char*>(value);
    if (CarriesText(message)) return std::string(bytes, strnlen(bytes, 4096));
    if (CarriesAlarmState(message)) return std::string(bytes, kAlarmStateBytes);
    return std::string();
}

}  // namespace

unsigned PostedDeviceMessage(int libraryMessage, uint32_t userValue) {
    switch (libraryMessage) {
    case kLinkOk: return WM_DEV_LINK_OK;
    case kLinkConnecting: return WM_DEV_LINK_CONNECTING;
    case kLinkReconnect: return WM_DEV_LINK_RECONNECT;
    case kLinkFailed: return WM_DEV_LINK_FAILED;
    case kRecordBegin: return WM_DEV_RECORD_BEGIN;
    // A file that cannot be written ends its recording; the frame must hear of it.
    case kRecordWriteError: return WM_DEV_RECORD_WRITE_ERROR;
    case kRecordPacketFinish: return WM_DEV_RECORD_PACKET_FINISH;
    case kRecordBeginAnother: return WM_DEV_RECORD_BEGIN_ANOTHER;
    case kRecordWriteErrorAnother: return WM_DEV_RECORD_WRITE_ERROR_ANOTHER;
    case kRecordPacketFinishAnother: return WM_DEV_RECORD_PACKET_FINISH_ANOTHER;
    // Only the stream the picture was taken from reports it: a window that shares the recording's
    // stream takes its pictures there.
    case kPictureCaptured: return WM_DEV_SHOT_FINISHED;
    default: break;
    }
    // The live connection of the same channel reports these; the record stream's copy would
    // raise every alarm twice.
    if (IsRecordStream(userValue)) return 0;
    switch (libraryMessage) {
    case kMotionDetect: return WM_DEV_MOTION_DETECT;
    case kEvent201: return WM_DEV_EVENT_201;
    case kVideoLost: return WM_DEV_VIDEO_LOST;
    case kAlarmInput: return WM_DEV_ALARM_INPUT;
    case kEvent301: return WM_DEV_EVENT_301;
    default: return 0;
    }
}

namespace {

// The device whose share a channel's events take: its parent in the registry, or the source
// itself when it is not registered.
uint32_t DeviceOfSource(uint32_t userValue) {
    const uint32_t object = userValue & ~kRecordStreamUserBit;
    const uint32_t device = g_pDeviceCache ? g_pDeviceCache->DeviceIdOf(object) : 0;
    return device ? device : object;
}

}  // namespace

void QueueDeviceEvent(uint32_t userValue, unsigned message, std::string payload, int64_t nowMs) {
    std::lock_guard<std::mutex> targetGuard(g_targetLock);
    if (!g_target) return;
    const uint32_t device = DeviceOfSource(userValue);
    EventQueue& queue = Queue();
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.pace.Count(device, nowMs);
        if (queue.rates.Count(userValue, nowMs)) queue.coalescer.AddNotice(device, userValue, WM_DEV_EVENT_FLOOD);
        queue.coalescer.Add(device, userValue, message, std::move(payload));
        // The frame's timer serves a paced device; any other is served at once.
        wake = !queue.wakePosted && (!queue.timerArmed || queue.pace.Due(device, nowMs));
        if (wake) queue.wakePosted = true;
    }
    if (wake) PostMsg(g_target, WM_DEV_EVENTS_QUEUED);
}

namespace {

// What is due now, and when to look again: now (more is due than one delivery takes), at a paced
// device's next turn, or never (-1: nothing waits).
std::vector<QueuedDeviceEvent> TakeDueDeviceEvents(int64_t nowMs, int64_t& nextMs) {
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    std::vector<uint32_t> served;
    std::vector<QueuedDeviceEvent> taken = queue.coalescer.Take(
        kEventsPerDelivery, [&](uint32_t device) { return queue.pace.Due(device, nowMs); }, &served);
    for (uint32_t device : served) queue.pace.Delivered(device, nowMs);
    const std::vector<uint32_t> waiting = queue.coalescer.WaitingDevices();
    nextMs = waiting.empty() && queue.coalescer.Empty() ? -1 : queue.pace.NextDueMs(waiting, nowMs);
    queue.wakePosted = nextMs == nowMs;
    queue.timerArmed = nextMs > nowMs;
    return taken;
}

}  // namespace

void DeliverQueuedDeviceEvents(QObject* frame, const std::function<void(const MsgEvent&)>& handle) {
    const int64_t nowMs = media::IoDeadline::nowMs();
    int64_t nextMs = -1;
    for (QueuedDeviceEvent& event : TakeDueDeviceEvents(nowMs, nextMs))
        handle(MsgEvent(event.message, event.source, event.folded,
                        std::make_shared<std::string>(std::move(event.payload))));
    if (nextMs < 0) return;
    // More is due at once: a message of its own lets the UI thread's other work in between.
    if (nextMs == nowMs) {
        PostMsg(frame, WM_DEV_EVENTS_QUEUED);
        return;
    }
    QTimer::singleShot(static_cast<int>(nextMs - nowMs), frame, [frame, handle] {
        EventQueue& queue = Queue();
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            // A wake message already on its way delivers instead.
            if (queue.wakePosted || !queue.timerArmed) return;
        }
        DeliverQueuedDeviceEvents(frame, handle);
    });
}

// What waited for the old target is dropped with it; a new one starts with an empty queue.
void SetDeviceMessageTarget(QObject* frame) {
    std::lock_guard<std::mutex> targetGuard(g_targetLock);
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.coalescer.Clear();
    queue.wakePosted = false;
    queue.timerArmed = false;
    g_target = frame;
}

QObject* DeviceMessageTarget() {
    std::lock_guard<std::mutex> guard(g_targetLock);
    return g_target;
}

void DeviceMessageCallback(intptr_t, int message, intptr_t value, uint32_t userValue) {
    const unsigned posted = PostedDeviceMessage(message, userValue);
    if (!posted) {
        VTRACE("device message 0x%x of %u not posted\n", message, userValue);
        return;
    }
    std::string payload = PayloadOf(message, value);
    if (IsAlarm(posted)) {
        QueueDeviceEvent(userValue, posted, std::move(payload), media::IoDeadline::nowMs());
        return;
    }
    std::lock_guard<std::mutex> guard(g_targetLock);
    if (!g_target) return;
    if (payload.empty())
        PostMsg(g_target, posted, userValue, value);
    else
        // The pointer means nothing once the call returns; only the copy travels.
        PostMsg(g_target, posted, userValue, 0, std::make_unique<std::string>(std::move(payload)));
}

void DvsServerMessageCallback(intptr_t, int infoType, intptr_t, intptr_t, intptr_t, uint32_t userValue) {
    // Only the information type matters; the server's details are not needed for the alarm.
    if (infoType != kLorvaneMotionInfo || IsRecordStream(userValue)) return;
    QueueDeviceEvent(userValue, WM_DEV_MOTION_DETECT, std::string(), media::IoDeadline::nowMs());
}
