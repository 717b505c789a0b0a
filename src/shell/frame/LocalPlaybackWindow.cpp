/*
 * Connects the local playback screen to the application's folders, notices and main frame, then
 * builds it.
 */
#include "shell/frame/LocalPlaybackWindow.h"

#include "localplay/LocalPlayHooks.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/FrameNotice.h"
#include "shell/startup/CVantrelApp.h"

void InstallLocalPlayHooks() {
    LocalPlayHooks& hooks = GetLocalPlayHooks();
    // The folder is read at each call, so a changed setting counts without installing the hooks
    // again.
    hooks.captureFolder = [] { return App().m_sysConfig.Picture; };
    hooks.clipFolder = [] { return App().m_sysConfig.RecordCut; };
    hooks.notify = ShowFrameNotice;
    hooks.mainWindow = []() -> QObject* { return App().GetMainWnd(); };
}

QWidget* CreateLocalPlaybackWindow(QWidget* bar) {
    InstallLocalPlayHooks();
    return new TLocalPlayMngDlg(bar);
}
