#pragma once
// Local recording of channels: on request, on each channel's weekly record plan (scanned every
// 2 seconds), and for all channels at once when the disk server says so or the day changes.
// The device library writes the stream into AVI files of the configured length at the names
// chosen here, in the folders the disk server allocates, and reports each finished file, upon
// which the next one starts. UI thread only.
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class CIDevice;
class ChannelViews;

class ChannelRecorder : public MainFrameEvents {
public:
    static constexpr int kScheduleTimer = 110;

    // isInSchedule: whether the current quarter-hour of a week schedule is active.
    ChannelRecorder(std::shared_ptr<ChannelViews> views, std::function<bool(int scheduleId)> isInSchedule);
    // Closes the files still being written, so each ends as a whole file.
    ~ChannelRecorder() override;

    // Tests put their own views in place.
    void SetViews(std::shared_ptr<ChannelViews> views) { m_views = std::move(views); }

    // Starts the channel's recording when it does not record, stops it when it does. 0 when no
    // record folder could be had, 1 otherwise (also when the library refused the start).
    int ToggleChannelRecord(CIDevice* channel);
    // Inside its plan and not recording on its record connection: start; outside and
    // recording: stop. Only while the channel's live link is up.
    void ApplyRecordSchedule(CIDevice* channel);
    void ScanRecordSchedules();

    // The library closed a file: the next one starts in the folder allocated now.
    void OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) override;
    // A record file could not be written: that recording has ended. The schedule scan starts
    // it again at its next pass, when the channel is inside its plan.
    void OnRecordWriteError(uint32_t uniqueId, const std::string& fileName);
    void OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& fileName) override;
    void StopAllDeviceRecord() override;
    void ReStartRecord() override;
    void OnTimerWork(int timerId) override;

private:
    int StartRecording(CIDevice* channel);
    void StopRecording(CIDevice* channel);
    // Tree icon and window both show the channel as not recording.
    void ShowRecordState(CIDevice* channel);
    void Report(const QString& text, const QString& logDetail);
    // True the first time a channel's start is refused since it last started: the schedule scan
    // asks again every 2 seconds, and a full disk would otherwise write a log row each time.
    bool FirstRefusal(CIDevice* channel);

    std::set<uint32_t> m_refusedChannels;  // unique ids of channels whose refusal is told

    std::shared_ptr<ChannelViews> m_views;
    std::function<bool(int)> m_isInSchedule;
};
