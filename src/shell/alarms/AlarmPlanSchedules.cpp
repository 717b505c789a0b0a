/*
 * Reads the week schedules and the alarm plans from the database into two maps and answers lookups
 * from memory afterwards. Both loaders pass a callback to ReadRows, which turns each row into a
 * record and stores it under its ID. Lookups copy records out and updates copy them in under the
 * map's own mutex, so no caller holds a reference into a map. IsInSchedule combines such a copy
 * with the local clock to pick one quarter-hour slot.
 */
#include "shell/alarms/AlarmPlanSchedules.h"

#include "foundation/DbAccess.h"
#include "platform/WinTime.h"

namespace {

// Sunday comes first to match wDayOfWeek of SYSTEMTIME, where Sunday is 0; IsInSchedule passes
// that number on as the day, so the order must not change.
const char* const kDayColumns[_UNIT_SCHEDULE::kDays] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};

// Walks every row of a query; 0 when it gave none (or failed), 1 after the rows were read.
template <class ReadRow>
int ReadRows(const char* sql, ReadRow readRow) {
    Recordset rows = OpenRecordset(QLatin1String(sql));
    // A newly opened recordset that stands at BOF has no rows, so MoveFirst is not tried on it.
    if (rows.IsBOF()) {
        rows.Close();
        return 0;
    }
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) readRow(rows);
    rows.Close();
    return 1;
}

int IntField(const Recordset& row, const char* column) { return VariantToInt(row.Field(QLatin1String(column))); }

QString TextField(const Recordset& row, const char* column, int maxChars) {
    return VariantToString(row.Field(QLatin1String(column))).left(maxChars);
}

}  // namespace

// Seconds since midnight divided by 900, rounded down: 13:47:30 is 49650 s and gives 55, 23:59:59
// is 86399 s and gives 95.
int QuarterHourIndex(int hour, int minute, int second) { return (hour * 3600 + minute * 60 + second) / 900; }

std::unique_ptr<AlarmPlanSchedules> AlarmPlanSchedules::Loaded() {
    auto part = std::make_unique<AlarmPlanSchedules>();
    part->Load();
    return part;
}

void AlarmPlanSchedules::Load() {
    LoadTimeSchedule();
    LoadTriggerTable();
}

int AlarmPlanSchedules::LoadTimeSchedule() {
    // Runs before any other user of the map exists; the lock only keeps the rule simple.
    return ReadRows("SELECT * FROM [TimeSchedule] order by ID asc", [this](const Recordset& row) {
        _UNIT_SCHEDULE schedule;
        schedule.ID = IntField(row, "ID");
        schedule.Name = TextField(row, "Name", _UNIT_SCHEDULE::kNameChars);
        for (int day = 0; day < _UNIT_SCHEDULE::kDays; ++day)
            ParseScheduleDay(VariantToString(row.Field(QLatin1String(kDayColumns[day]))), schedule.Slots[day]);
        std::lock_guard lock(m_scheduleLock);
        // emplace never overwrites and this map is not emptied beforehand, so a repeated load adds
        // new identifiers but keeps what SetSchedule has stored.
        m_schedules.emplace(schedule.ID, schedule);
    });
}

int AlarmPlanSchedules::LoadTriggerTable() {
    {
        // The lock ends with this block because the row callback below takes the same
        // non-recursive mutex; holding it across ReadRows would deadlock. During a reload a lookup
        // can therefore miss a plan whose row has not been read yet.
        std::lock_guard lock(m_planLock);
        m_plans.clear();
    }
    return ReadRows("SELECT * FROM [Trigger] order by ID asc", [this](const Recordset& row) {
        _ALARM_LINKAGE plan;
        plan.ID = IntField(row, "ID");
        plan.Name = TextField(row, "Name", _ALARM_LINKAGE::kNameChars);
        plan.AlarmSound = IntField(row, "AlarmSound");
        plan.AlarmSoundFile = VariantToString(row.Field(QStringLiteral("AlarmSoundFile")));
        plan.RingTime = IntField(row, "RingTime");
        plan.SoundType = IntField(row, "SoundType");
        plan.AlarmRec = IntField(row, "AlarmRec");
        plan.AlarmRecTime = IntField(row, "AlarmRecTime");
        plan.AlarmPreview = IntField(row, "AlarmPreview");
        plan.AlarmWrite = IntField(row, "AlarmWrite");
        plan.AlarmMap = IntField(row, "AlarmMap");
        plan.Preset = IntField(row, "Preset");
        std::lock_guard lock(m_planLock);
        m_plans.emplace(plan.ID, plan);
    });
}

int AlarmPlanSchedules::GetAlarmLinkage(int id, _ALARM_LINKAGE& plan) const {
    std::lock_guard lock(m_planLock);
    const auto found = m_plans.find(id);
    if (found == m_plans.end()) return 0;
    plan = found->second;
    return 1;
}

int AlarmPlanSchedules::SetAlarmLinkage(int id, const _ALARM_LINKAGE& plan) {
    std::lock_guard lock(m_planLock);
    const auto found = m_plans.find(id);
    if (found == m_plans.end()) return 0;
    // The map key stays id even when plan.ID differs, so the plan is still found under the old
    // identifier.
    found->second = plan;
    // Same length limit as on loading, so a stored name is never longer than a loaded one.
    found->second.Name.truncate(_ALARM_LINKAGE::kNameChars);
    return 1;
}

int AlarmPlanSchedules::GetSchedule(int id, _UNIT_SCHEDULE& schedule) const {
    std::lock_guard lock(m_scheduleLock);
    const auto found = m_schedules.find(id);
    if (found == m_schedules.end()) return 0;
    schedule = found->second;
    return 1;
}

int AlarmPlanSchedules::SetSchedule(int id, const _UNIT_SCHEDULE& schedule) {
    std::lock_guard lock(m_scheduleLock);
    const auto found = m_schedules.find(id);
    if (found == m_schedules.end()) return 0;
    found->second = schedule;
    found->second.Name.truncate(_UNIT_SCHEDULE::kNameChars);
    return 1;
}

QString AlarmPlanSchedules::GetScheduleName(int id) const {
    std::lock_guard lock(m_scheduleLock);
    const auto found = m_schedules.find(id);
    return found == m_schedules.end() ? QString() : found->second.Name;
}

bool AlarmPlanSchedules::IsInSchedule(int scheduleId) const {
    SYSTEMTIME now;
    // Day and time come from one reading, so they cannot fall on different sides of midnight.
    GetLocalTime(&now);
    _UNIT_SCHEDULE schedule;
    // GetSchedule takes m_scheduleLock itself, so this must not be called with it held; the slot
    // is then tested on a local copy without the lock.
    if (!GetSchedule(scheduleId, schedule)) return false;
    return schedule.IsActive(now.wDayOfWeek, QuarterHourIndex(now.wHour, now.wMinute, now.wSecond));
}

size_t AlarmPlanSchedules::PlanCount() const {
    std::lock_guard lock(m_planLock);
    return m_plans.size();
}

size_t AlarmPlanSchedules::ScheduleCount() const {
    std::lock_guard lock(m_scheduleLock);
    return m_schedules.size();
}
