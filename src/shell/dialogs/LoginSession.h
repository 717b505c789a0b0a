#pragma once
// The operator who is logged in, and the few things the login and user dialogs ask of the
// application around them (closing the main window, starting the program again). The
// application object fills the hooks at start-up; until then they do the plain thing, and
// tests replace them.
#include <QtCore/QString>
#include <functional>

class QWidget;

struct LoggedInUser {
    QString name;
    int userId = -1;
    int userLevel = 0;
    unsigned userRight = 0;
};

// The one logged-in operator of this run.
LoggedInUser& CurrentUser();

struct ShellHooks {
    // Closes the main window at once, without the exit confirmation.
    std::function<void()> closeMainWindowWithoutConfirm;
    // Starts a new instance of the program; false when it could not be started.
    std::function<bool()> startNewInstance;
    // This instance must not write "Systemcfg.xml" at exit (the password change restarts it).
    std::function<void()> skipSettingsSaveAtExit;
    // 1 while an unlock-mode login dialog is open: the screen-lock hooks and alarm pop-ups wait.
    std::function<void(bool open)> setLoginDialogOpen;
};

ShellHooks& GetShellHooks();

// Restores the default hooks (tests).
void ResetShellHooks();

// Whether an unlock-mode login dialog is open now.
bool IsLoginDialogOpen();

// The program's message box with a message and a caption from the UI-text table (OK only).
void ShowTextMessage(QWidget* parent, int messageId, int captionId);
