#include "shell/frame/LocalPlaybackWindow.h"

#include "localplay/LocalPlayHooks.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

void InstallLocalPlayHooks() {
    LocalPlayHooks& hooks = GetLocalPlayHooks();
    hooks.captureFolder = [] { return App().m_sysConfig.Picture; };
    hooks.clipFolder = [] { return App().m_sysConfig.RecordCut; };
    hooks.notify = [](int kind, const QString& text, const QString& extra) {
        CMainFrame* frame = App().GetMainWnd();
        if (frame && frame->DlgInfo()) frame->DlgInfo()->ShowInfo(kind, text, extra);
    };
    hooks.mainWindow = []() -> QObject* { return App().GetMainWnd(); };
}

QWidget* CreateLocalPlaybackWindow(QWidget* bar) {
    InstallLocalPlayHooks();
    return new TLocalPlayMngDlg(bar);
}
