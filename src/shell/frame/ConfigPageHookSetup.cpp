#include "shell/frame/ConfigPageHookSetup.h"

#include "config/ConfigPageHooks.h"
#include "config/TDeviceMngDlg.h"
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
}
