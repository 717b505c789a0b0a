#pragma once
// The main frame's side of an alarm after the alarm-linkage worker let it through: whether it
// is acted on (the channel's device or the channel armed, inside the device's week schedule),
// the linkage its plan asks for (e-map pin, alarm recording, sound, video pop-up, PTZ preset),
// the Alarm row and the live alarm list. It also keeps the pending alarm units (re-raised
// every second, timer 114) and purges old Alarm and Log rows (timer 107).
//
// The plan's AlarmMap and AlarmWrite switches do not gate anything: every alarm acted on
// flashes its pin and writes its Alarm row, as the plans shipped with the program expect.
#include "shell/alarms/AlarmUnits.h"
#include "shell/frame/MainFrameEvents.h"
#include "shell/alarms/PendingAlarmUnits.h"
#include "shell/alarms/RecordPurger.h"

#include <functional>

class AlarmPlanSchedules;
class CDlgInfo;
class CIDevice;
struct SystemConfigRecord;
struct _ALARM_LINKAGE;

class AlarmHandler : public MainFrameEvents, public AlarmUnits {
public:
    static constexpr int kPurgeTimer = 107;
    static constexpr int kAlarmUnitTimer = 114;
    static constexpr int kDiskAlarmRingSeconds = 30;

    struct Services {
        const AlarmPlanSchedules* plans = nullptr;  // null: no plan, every schedule inactive
        CDlgInfo* info = nullptr;                   // the notification window, may be null
        const SystemConfigRecord* config = nullptr;  // days to keep rows; null: keep every row
    };

    explicit AlarmHandler(Services services);

    void OnAlarmAction(std::shared_ptr<_tagALARM_UINT> alarm) override;
    void OnTimerWork(int timerId) override;
    void AddAlarmUnit(const _tagALARM_UINT& alarm, int key) override { m_units.AddAlarmUnit(alarm, key); }
    void RemoveAlarmUnit(int key) override { m_units.RemoveAlarmUnit(key); }
    const PendingAlarmUnits& Units() const { return m_units; }

    // Armed (the channel's device or, failing that, the channel) and, when the device has a
    // week schedule, inside its current quarter-hour.
    bool IsActedOn(CIDevice& channel) const;
    // Starts the purge on its own thread (unless one still runs) and returns.
    void PurgeOldRecords();
    // Until the purge started last has ended.
    void WaitForPurge() { m_purger.Wait(); }

private:
    void HandleDiskAlarm(const _tagALARM_UINT& alarm);
    void RunLinkage(const _tagALARM_UINT& alarm, const _ALARM_LINKAGE& plan);
    void LogAndList(const _tagALARM_UINT& alarm);

    Services m_services;
    PendingAlarmUnits m_units;
    RecordPurger m_purger;  // last: a running purge is stopped before the rest goes
};
