// The main frame's face of the plans, schedules and channel recording that other windows use
// through the application's main window; the work itself is done by the frame's parts.
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/frame/CMainFrame.h"
#include "shell/devicelink/ChannelRecorder.h"
#include "shell/frame/MainFrameEventList.h"

AlarmPlanSchedules* CMainFrame::Plans() const { return m_parts->Find<AlarmPlanSchedules>(); }

int CMainFrame::GetAlarmLinkage(int id, _ALARM_LINKAGE& plan) const {
    AlarmPlanSchedules* plans = Plans();
    return plans ? plans->GetAlarmLinkage(id, plan) : 0;
}

int CMainFrame::SetAlarmLinkage(int id, const _ALARM_LINKAGE& plan) {
    AlarmPlanSchedules* plans = Plans();
    return plans ? plans->SetAlarmLinkage(id, plan) : 0;
}

int CMainFrame::GetSchedule(int id, _UNIT_SCHEDULE& schedule) const {
    AlarmPlanSchedules* plans = Plans();
    return plans ? plans->GetSchedule(id, schedule) : 0;
}

int CMainFrame::SetSchedule(int id, const _UNIT_SCHEDULE& schedule) {
    AlarmPlanSchedules* plans = Plans();
    return plans ? plans->SetSchedule(id, schedule) : 0;
}

QString CMainFrame::GetScheduleName(int id) const {
    AlarmPlanSchedules* plans = Plans();
    return plans ? plans->GetScheduleName(id) : QString();
}

bool CMainFrame::IsInSchedule(int scheduleId) const {
    AlarmPlanSchedules* plans = Plans();
    return plans && plans->IsInSchedule(scheduleId);
}

int CMainFrame::ToggleChannelRecord(CIDevice* channel) {
    ChannelRecorder* recorder = m_parts->Find<ChannelRecorder>();
    return recorder ? recorder->ToggleChannelRecord(channel) : 0;
}
