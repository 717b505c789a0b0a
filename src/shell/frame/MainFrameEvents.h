#pragma once
// The work the main frame hands on when its messages and timers arrive: recording, alarm
// linkage, reachability, IR-cut, the preview grid. The frame decides what reaches here (message
// numbers, record-stream identifiers, objects the registry knows); the handlers' owners fill in
// the bodies. The default does nothing.
#include "platform/Messages.h"

#include <cstdint>
#include <memory>
#include <string>

struct _tagALARM_UINT;

class MainFrameEvents {
public:
    virtual ~MainFrameEvents() = default;

    // WM_ALARM_ACTION with a record: the linkage of the alarm (the receiver owns the record).
    virtual void OnAlarmAction(std::shared_ptr<_tagALARM_UINT> /*alarm*/) {}
    virtual void StopAllDeviceRecord() {}
    // The program ends: every recording ends its file now and writes its end row while the log
    // writer still runs.
    virtual void EndAllRecordings() {}
    // Close every recording file and go on in new ones.
    virtual void ReStartRecord() {}
    // The record disk moved: recordings whose files lie elsewhere go on in new files.
    virtual void MoveRecordingsToRecordDisk() {}
    virtual void StopAlarmSound() {}
    virtual void OnPingResult(bool /*reachable*/) {}
    // A device event of an object the registry knows (WM_DEV_SHOT_FINISHED also for one it does
    // not); fileName is set for the record and picture messages.
    virtual void OnDeviceEvent(unsigned /*msg*/, uint32_t /*uniqueId*/, LPARAM /*value*/,
                               const std::string& /*fileName*/) {}
    // The separate record-stream connection of a channel changed state (1..6).
    virtual void SetRecordStreamState(uint32_t /*channelId*/, int /*state*/) {}
    // The stream a channel's recording holds could not be opened; `why` is the stream's reason
    // (sdk/media/MediaTypes.h), empty when it gave none.
    virtual void OnRecordStreamLinkFailed(uint32_t /*channelId*/, const std::string& /*why*/) {}
    // A link of a QMAGRAccess device dropped: its pending alarm unit ends.
    virtual void ClearPendingAlarm(uint32_t /*uniqueId*/) {}
    virtual void OnRecordPacketFinish(uint32_t /*uniqueId*/, const char* /*fileName*/) {}
    virtual void OnIrCutRefresh() {}
    // Timers 107 purge, 110 record schedule, 111 joystick, 113 IR-cut, 114 pending alarms.
    virtual void OnTimerWork(int /*timerId*/) {}
    // Preview grid: full-screen state and switch, stop previews (saving the layout first when
    // asked), stop the tour, show or hide the caption bars.
    virtual bool IsGridFullScreen() { return false; }
    virtual void SetGridFullScreen(bool /*on*/) {}
    virtual void StopPreviews(bool /*saveLayoutFirst*/) {}
    virtual void StopTour() {}
    virtual void ShowToolbars(bool /*show*/) {}
};
