#pragma once
// The two records of the main frame's plan and schedule maps, shared by the maps (shell) and by
// the editors (configuration dialogs), and the hooks through which an editor reaches the maps of
// the running main frame. The application fills the hooks when its main frame is created; until
// then (and without a map) every Get answers 0, so an editor shows nothing.
#include <QtCore/QString>
#include <array>
#include <functional>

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
    static constexpr int kNameChars = 32;  // the editors accept 32; longer names are cut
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

// The main frame's maps, as the editors use them (each 0 / empty when the hook is not set).
struct PlanMapHooks {
    std::function<int(int id, _ALARM_LINKAGE& plan)> getAlarmLinkage;
    std::function<int(int id, const _ALARM_LINKAGE& plan)> setAlarmLinkage;
    std::function<int(int id, _UNIT_SCHEDULE& schedule)> getSchedule;
    std::function<int(int id, const _UNIT_SCHEDULE& schedule)> setSchedule;
    std::function<QString(int id)> scheduleName;
};

PlanMapHooks& GetPlanMapHooks();
void ResetPlanMapHooks();

int PlanMapGetAlarmLinkage(int id, _ALARM_LINKAGE& plan);
int PlanMapSetAlarmLinkage(int id, const _ALARM_LINKAGE& plan);
int PlanMapGetSchedule(int id, _UNIT_SCHEDULE& schedule);
int PlanMapSetSchedule(int id, const _UNIT_SCHEDULE& schedule);
QString PlanMapScheduleName(int id);
