/*
 * Passes a notice to the main frame's info dialog and drops it when application, frame or dialog
 * is missing.
 */
#include "shell/frame/FrameNotice.h"

#include "shell/dialogs/CDlgInfo.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

void ShowFrameNotice(int kind, const QString& text, const QString& extra) {
    CMainFrame* frame = RunningApp() ? RunningApp()->GetMainWnd() : nullptr;
    if (frame && frame->DlgInfo()) frame->DlgInfo()->ShowInfo(kind, text, extra);
}
