#pragma once
// The alarm-linkage plans (table Trigger) and the week schedules (table TimeSchedule) that the
// running system consults: read once when the main frame is created, then kept in two maps keyed
// by row identifier, each under its own lock. The editors write their saved records back through
// the Set operations, so a change takes effect at once; a Set never adds an entry.
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QString>
#include <array>
#include <map>
#include <memory>
#include <mutex>

// One alarm-linkage plan: what to do when an alarm of a channel arrives. Plain data.
struct _ALARM_LINKAGE {
    static constexpr int kNameChars = 127;  // longer names are cut

    int ID = 0;
    QString Name;
    int AlarmSound = 0;  // non-zero: play AlarmSoundFile
    int SoundType = 1;   // kept for the plan editor; the linkage does not act on it
    QString AlarmSoundFile;
    int RingTime = 5;      // seconds the sound plays
    int AlarmRec = 0;      // non-zero: start an alarm recording
    int AlarmRecTime = 5;  // its length in seconds
    int AlarmPreview = 0;  // non-zero: open a floating video window
    int AlarmMap = 0;      // e-map switch of the plan
    int AlarmWrite = 0;    // alarm-log switch of the plan
    int Preset = 0;        // PTZ preset to call; 0 calls none
};

// One week schedule: per day (0 Sunday .. 6 Saturday) the value of every quarter-hour from
// midnight; 3 marks an active quarter-hour. Only the first 96 entries of a day are used.
struct _UNIT_SCHEDULE {
    static constexpr int kNameChars = 31;  // longer names are cut
    static constexpr int kDays = 7;
    static constexpr int kSlotsPerDay = 100;
    static constexpr int kQuarterHours = 96;
    static constexpr int kActive = 3;

    int ID = 0;
    std::array<int, kDays> DayOrder{-1, -1, -1, -1, -1, -1, -1};  // the schedule editor's grid rows
    QString Name;
    std::array<std::array<int, kSlotsPerDay>, kDays> Slots{};

    // Whether the quarter-hour `index` (0..95) of day `dayOfWeek` (0 Sunday) is active.
    bool IsActive(int dayOfWeek, int index) const;
};

// A day column of TimeSchedule: one character per quarter-hour from 00:00, its value the
// character's code minus '0'. Characters beyond the day's 100 entries are ignored.
void ParseScheduleDay(const QString& text, std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& row);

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
