#include "shell/frame/ConfigPageHookSetup.h"

#include "config/ConfigPageHooks.h"
#include "config/TDeviceMngDlg.h"
#include "config/schedules/PlanRecords.h"
#include "foundation/TGlobal.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/FrameNotice.h"
#include "shell/startup/CVantrelApp.h"
#include "trees/CGroupTreeDlg.h"

void InstallConfigPageHooks() {
    InstallConfigTreeDialogs();
    ConfigPageHooks& hooks = GetConfigPageHooks();
    hooks.notify = ShowFrameNotice;
    hooks.isInSchedule = [](int scheduleId) {
        CMainFrame* frame = App().GetMainWnd();
        return frame && frame->IsInSchedule(scheduleId);
    };
    // A renamed channel shows its new name in the tour groups at once.
    hooks.reloadGroups = [] {
        if (g_pGroupTreeDlg) g_pGroupTreeDlg->ReloadGroups();
    };

    // The plan and schedule editors work on the main frame's maps, found at each call so a
    // frame that is gone is never reached.
    PlanMapHooks& plans = GetPlanMapHooks();
    plans.getAlarmLinkage = [](int id, _ALARM_LINKAGE& plan) {
        CMainFrame* frame = App().GetMainWnd();
        return frame ? frame->GetAlarmLinkage(id, plan) : 0;
    };
    plans.setAlarmLinkage = [](int id, const _ALARM_LINKAGE& plan) {
        CMainFrame* frame = App().GetMainWnd();
        return frame ? frame->SetAlarmLinkage(id, plan) : 0;
    };
    plans.getSchedule = [](int id, _UNIT_SCHEDULE& schedule) {
        CMainFrame* frame = App().GetMainWnd();
        return frame ? frame->GetSchedule(id, schedule) : 0;
    };
    plans.setSchedule = [](int id, const _UNIT_SCHEDULE& schedule) {
        CMainFrame* frame = App().GetMainWnd();
        return frame ? frame->SetSchedule(id, schedule) : 0;
    };
    plans.scheduleName = [](int id) {
        CMainFrame* frame = App().GetMainWnd();
        return frame ? frame->GetScheduleName(id) : QString();
    };
}
