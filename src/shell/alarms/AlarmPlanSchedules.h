#pragma once
// The alarm-linkage plans (table Trigger) and the week schedules (table TimeSchedule) that the
// running system consults: read once when the main frame is created, then kept in two maps keyed
// by row identifier, each under its own lock. The editors write their saved records back through
// the Set operations, so a change takes effect at once; a Set never adds an entry.
#include "config/schedules/PlanRecords.h"
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <array>
#include <map>
#include <memory>
#include <mutex>

// The quarter-hour of the day (0..95) that a local time of day falls in.
int QuarterHourIndex(int hour, int minute, int second);

class AlarmPlanSchedules : public MainFrameEvents {
public:
    // A part with both tables read from the configuration database, the schedules first.
    static std::unique_ptr<AlarmPlanSchedules> Loaded();
    void Load();

    // 0 when the table has no row (or could not be read), 1 after its rows were read. A row
    // whose identifier is already in the map leaves the entry as it was.
    int LoadTimeSchedule();
    // Empties the plan map first.
    int LoadTriggerTable();

    // Copies the plan out; 0 and the caller's record untouched when no plan has the identifier.
    int GetAlarmLinkage(int id, _ALARM_LINKAGE& plan) const;
    // Replaces the whole stored plan (ID included); 0 and nothing changed when there is none.
    int SetAlarmLinkage(int id, const _ALARM_LINKAGE& plan);
    int GetSchedule(int id, _UNIT_SCHEDULE& schedule) const;
    int SetSchedule(int id, const _UNIT_SCHEDULE& schedule);
    // Empty when no schedule has the identifier.
    QString GetScheduleName(int id) const;

    // Whether the current quarter-hour of today (local time from the program's clock) is active
    // in the schedule; false for an identifier without a schedule.
    bool IsInSchedule(int scheduleId) const;

    size_t PlanCount() const;
    size_t ScheduleCount() const;

private:
    mutable std::mutex m_planLock;
    std::map<int, _ALARM_LINKAGE> m_plans;
    mutable std::mutex m_scheduleLock;
    std::map<int, _UNIT_SCHEDULE> m_schedules;
};
