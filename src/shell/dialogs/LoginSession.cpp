/*
 * Holds the login state shared by the whole process: the current user, the shell hooks and the
 * flag for an open unlock dialog. GetShellHooks hands out a mutable reference, so single hooks can
 * be swapped in place. ResetShellHooks puts the defaults back but leaves the user and the flag
 * alone.
 */
#include "shell/dialogs/LoginSession.h"

#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "shell/startup/ProgramRestart.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

namespace {
bool g_loginDialogOpen = false;

ShellHooks DefaultHooks() {
    ShellHooks hooks;
    hooks.closeMainWindowWithoutConfirm = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w)) w->close();
    };
    hooks.startNewInstance = StartThisProgramAgain;
    hooks.skipSettingsSaveAtExit = [] {};
    // Only this default hook writes the flag; a replacement that does not call it leaves
    // IsLoginDialogOpen at its last value.
    hooks.setLoginDialogOpen = [](bool open) { g_loginDialogOpen = open; };
    return hooks;
}

ShellHooks& hooksStorage() {
    static ShellHooks hooks = DefaultHooks();
    return hooks;
}
}  // namespace

LoggedInUser& CurrentUser() {
    static LoggedInUser user;
    return user;
}

ShellHooks& GetShellHooks() { return hooksStorage(); }

void ResetShellHooks() { hooksStorage() = DefaultHooks(); }

bool IsLoginDialogOpen() { return g_loginDialogOpen; }

void ShowTextMessage(QWidget* parent, int messageId, int captionId) {
    MyMessageBox(GetLangText(messageId), GetLangText(captionId), MB_OK, parent).DoModal();
}
