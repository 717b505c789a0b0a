/*
 * Reads slots of a week schedule and passes an editor's map calls to the hooks set at that moment.
 * All hooks sit in one static object, so setting or resetting them takes effect from the next
 * call.
 */
#include "config/schedules/PlanRecords.h"

#include <algorithm>

bool _UNIT_SCHEDULE::IsActive(int dayOfWeek, int index) const {
    // Entries 96 to 99 exist in Slots but are refused here, as lying past midnight.
    if (dayOfWeek < 0 || dayOfWeek >= kDays || index < 0 || index >= kQuarterHours) return false;
    return Slots[dayOfWeek][index] == kActive;
}

void ParseScheduleDay(const QString& text, std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& row) {
    // A text of fewer than 100 characters leaves the remaining entries as the caller had them, so
    // clear the row beforehand if that matters.
    const int count = std::min<int>(text.size(), _UNIT_SCHEDULE::kSlotsPerDay);
    for (int i = 0; i < count; ++i) row[i] = text.at(i).unicode() - u'0';
}

PlanMapHooks& GetPlanMapHooks() {
    static PlanMapHooks hooks;
    return hooks;
}

void ResetPlanMapHooks() { GetPlanMapHooks() = PlanMapHooks(); }

int PlanMapGetAlarmLinkage(int id, _ALARM_LINKAGE& plan) {
    const auto& hook = GetPlanMapHooks().getAlarmLinkage;
    return hook ? hook(id, plan) : 0;
}

int PlanMapSetAlarmLinkage(int id, const _ALARM_LINKAGE& plan) {
    const auto& hook = GetPlanMapHooks().setAlarmLinkage;
    return hook ? hook(id, plan) : 0;
}

int PlanMapGetSchedule(int id, _UNIT_SCHEDULE& schedule) {
    const auto& hook = GetPlanMapHooks().getSchedule;
    return hook ? hook(id, schedule) : 0;
}

int PlanMapSetSchedule(int id, const _UNIT_SCHEDULE& schedule) {
    const auto& hook = GetPlanMapHooks().setSchedule;
    return hook ? hook(id, schedule) : 0;
}

QString PlanMapScheduleName(int id) {
    const auto& hook = GetPlanMapHooks().scheduleName;
    return hook ? hook(id) : QString();
}
