#pragma once
// The one owner of every local recording of a channel: on request, on each channel's weekly
// record plan (scanned every 2 seconds), for all channels at once when the disk server says so
// or the day changes, and the alarm recordings an alarm plan starts. A recording belongs to its
// channel, not to a window: it runs on the channel's record stream, shared with a window that
// plays the same stream or opened for it alone, and a window that closes leaves it running.
// Every start and stop passes here, with the window's mark, the tree icon, the log row and the
// disk server's file registration. The device library writes the stream into AVI files of the
// configured length at the names chosen here, in the folders the disk server allocates, and
// reports each finished file, upon which the next one starts on the same stream. UI thread only.
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <map>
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
    // Stops the channel's recording when it records; never starts one.
    void StopChannelRecord(CIDevice* channel);
    // A recording ends its file and goes on in a new one (a new day, another record stream type).
    void RestartChannelRecord(CIDevice* channel);
    // Every open stream of the channel opens again with the settings as saved now, for all its
    // holders: the windows show the new stream, and the recording and the alarm recording each
    // end their file whole and go on in a new one on it.
    void RestartChannelStreams(CIDevice* channel);
    // A window let the channel go: a recording started by hand stops with it, the schedule's
    // recording goes on.
    void OnWindowReleased(CIDevice* channel);
    // Inside its plan and not recording on its record connection: start; outside and
    // recording: stop. Whether or not a window shows the channel.
    void ApplyRecordSchedule(CIDevice* channel);
    void ScanRecordSchedules();

    // The library closed a file: the next one starts in the folder allocated now.
    void OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) override;
    // The file got its first picture. A recording is told as started only now; until then it
    // waits for the camera (its window's mark and "Recording management" say so).
    void OnRecordBegun(uint32_t uniqueId, const QString& fileName);
    // The recording's stream could not be opened: told once while the recording waits for the
    // camera, naming the channel and why. The stream keeps trying; the recording stays on.
    void OnRecordStreamLinkFailed(uint32_t channelId, const std::string& why) override;
    // A record file could not be written: the operator is told once per disk, the file keeps
    // what it holds, and the recording goes on in a new file on a disk that can take it, or
    // stops with its mark off when none can.
    void OnRecordWriteError(uint32_t uniqueId, const std::string& fileName);
    void OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& fileName) override;
    void StopAllDeviceRecord() override;
    void EndAllRecordings() override;
    void ReStartRecord() override;
    void MoveRecordingsToRecordDisk() override;
    void OnTimerWork(int timerId) override;

    // How an alarm recording ended.
    enum class AlarmEnd { Finished, WriteError, LinkLost, Overdue, ProgramEnd };
    // Its first picture is written: now it is announced, and its planned length counts.
    void OnAlarmRecordBegun(CIDevice* channel);
    // Ends a running alarm recording (the stream opened for it closes) and says how: a recording
    // that never got a picture says the channel's video could not be reached.
    void EndAlarmRecording(CIDevice* channel, AlarmEnd why, const QString& fileName = QString());
    // Alarm recordings past their planned seconds by the clock end, whether or not pictures came.
    void EndOverdueAlarmRecordings(int64_t nowMs);

private:
    int StartRecording(CIDevice* channel);
    bool InsideSchedule(CIDevice* channel) const;
    void StopRecording(CIDevice* channel);
    // The file is no longer written: the clean-up may take it, and the log says it ended.
    void FileEnded(CIDevice* channel, const QString& file);
    // Tree icon and window both show the channel as not recording.
    void ShowRecordState(CIDevice* channel);
    void Report(const QString& text, const QString& logDetail);
    void TellDiskWriteFailure(const QString& file);
    // A start that did not happen: the channel shows as not recording, and the operator is told
    // once (FirstRefusal).
    void RefusedStart(CIDevice* channel, const QString& file);
    // True the first time a channel's start is refused since its recording last began: the schedule scan
    // asks again every 2 seconds, and a full disk would otherwise write a log row each time.
    bool FirstRefusal(CIDevice* channel);

    std::set<uint32_t> m_refusedChannels;  // unique ids of channels whose refusal is told
    std::set<uint32_t> m_linkFailureTold;  // waiting recordings whose failed link is told
    // Each begun alarm recording's channel as its start row named it: its end row names the same,
    // even after a page save gave the device another address.
    std::map<uint32_t, QString> m_alarmLabels;
    QString AlarmLine(int code, CIDevice* channel) const;

    std::shared_ptr<ChannelViews> m_views;
    std::function<bool(int)> m_isInSchedule;
};
