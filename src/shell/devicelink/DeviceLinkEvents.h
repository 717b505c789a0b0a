#pragma once
// What the frame does with the device libraries' link, record, picture and alarm events once
// they reach the user-interface thread: channel icons in the device tree, preview window states,
// operation-log entries and notifications, reconnects through a transfer server, the record
// connection's state word, and alarm records for the alarm-linkage worker. The part also
// registers the two library callbacks that post these events to the frame.
#include "shell/devicelink/EventRepeatFilter.h"
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>
#include <set>

class AlarmUnits;
class CIDevice;
class ChannelRecorder;
class ChannelViews;
class MainFrameEventList;
class QObject;

class DeviceLinkEvents : public MainFrameEvents {
public:
    // frame: where the callbacks post; parts: where the recorder and the alarm units are found.
    DeviceLinkEvents(QObject* frame, std::shared_ptr<ChannelViews> views, MainFrameEventList& parts);
    ~DeviceLinkEvents() override;

    // Tests put their own views in place, and their own monotonic clock (milliseconds) for the
    // repeat interval of the reports; an empty one is the steady clock again.
    void SetViews(std::shared_ptr<ChannelViews> views) { m_views = std::move(views); }
    // The monotonic milliseconds the repeat interval is measured in; tests set their own, null
    // restores the steady clock.
    void SetClock(std::function<int64_t()> clock);

    void OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& payload) override;
    // The channel's recording state word from its record connection or its record messages.
    void SetRecordStreamState(uint32_t channelId, int state) override;
    // A live link of a QMAGRAccess device dropped: its pending motion alarm ends.
    void ClearPendingAlarm(uint32_t uniqueId) override;
    // The frame's one-second timer: repeating reports whose interval ended with events held back
    // are written now, with their count, whether or not another event comes.
    void OnTimerWork(int timerId) override;
    static constexpr int kRepeatTimer = 114;

    void OnDeviceLinkOk(CIDevice* channel);
    void OnDeviceConnecting(CIDevice* channel);
    void ReconnectVedioMsg(CIDevice* channel);
    // why: the failed link's text (kLinkFailedAskingFirst when the NVR did not answer first).
    void OnDeviceLinkFailed(CIDevice* channel, const std::string& why);
    void OnAlarmRecordBegin(CIDevice* channel);
    void OnAlarmRecordFinish(CIDevice* channel);
    // The alarm clip could not be written: it has ended, as a finished one would, and says why.
    void OnAlarmRecordWriteError(CIDevice* channel, const QString& fileName);
    void OnShotFinished(CIDevice* channel, const QString& picturePath);
    // folded: the records merged into this report (at least 1).
    void OnDeviceEvent301(CIDevice* channel, long long folded = 1);
    // The channel's device sends more events than can be followed: told once per device.
    void OnDeviceEventFlood(CIDevice* channel);
    // Some of the device's events were dropped for want of room in its share: told once per device.
    void OnDeviceEventsDropped(CIDevice* channel, long long dropped);
    // Builds the alarm record of one of the four alarm messages and queues it to the worker.
    void RaiseDeviceAlarm(unsigned msg, CIDevice* channel, const std::string& alarmState);

private:
    ChannelRecorder* Recorder() const;
    AlarmUnits* Units() const;
    void Report(int subtype, const QString& text);
    // A report that repeats per device and kind: at most one row and notice per repeat interval,
    // which says how many events it stands for when more than one.
    void ReportRepeating(CIDevice* channel, int subtype, int textCode, long long folded);
    void ReportRepeated(CIDevice* channel, int textCode, long long standsFor);
    void EndAlarmRecordingOnLinkLoss(CIDevice* channel);

    std::shared_ptr<ChannelViews> m_views;
    MainFrameEventList& m_parts;
    EventRepeatFilter m_repeats;
    std::function<int64_t()> m_clock;
    std::map<int, int> m_repeatSubtypes;  // the log subtype of each repeating report's text
    std::set<uint32_t> m_floodTold;  // devices told that they flood
    std::set<uint32_t> m_dropTold;   // devices told that events of theirs were dropped
};

// Whether the channel's device is reached through a transfer server that has a public address
// (its streams are restarted rather than left to reconnect on their own).
bool HasPublicTransferServer(CIDevice* channel);
