#include "shell/frame/ConfigPageHookSetup.h"

#include "config/ConfigPageHooks.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

void InstallConfigPageHooks() {
    ConfigPageHooks& hooks = GetConfigPageHooks();
    hooks.notify = [](int kind, const QString& text, const QString& extra) {
        CMainFrame* frame = App().GetMainWnd();
        if (frame && frame->DlgInfo()) frame->DlgInfo()->ShowInfo(kind, text, extra);
    };
    hooks.isInSchedule = [](int scheduleId) {
        CMainFrame* frame = App().GetMainWnd();
        return frame && frame->IsInSchedule(scheduleId);
    };
}
