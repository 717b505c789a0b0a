#pragma once
// What local playback asks of the application around it: the capture and clip folders of the
// local settings, the notification window, the main window that opens captured pictures, and
// the desktop's file manager. Local playback is built below the application, so the application
// fills these when its main frame is created; tests replace them.
#include <QtCore/QString>
#include <functional>

class QObject;

struct LocalPlayHooks {
    std::function<QString()> captureFolder;
    std::function<QString()> clipFolder;
    // The notification window (kind 0: an operation's result).
    std::function<void(int kind, const QString& text, const QString& extra)> notify;
    // The window that takes WM_DEV_SHOT_FINISHED for a local capture.
    std::function<QObject*()> mainWindow;
    // Shows a finished clip in the desktop's file manager.
    std::function<void(const QString& path)> showInFileManager;
};

LocalPlayHooks& GetLocalPlayHooks();
void ResetLocalPlayHooks();

// Shorthands that answer a default when a hook is empty: the program folder's "Capture" and
// "Clip" folders, no notification, no main window, the freedesktop file manager.
QString LocalPlayCaptureFolder();
QString LocalPlayClipFolder();
void LocalPlayNotify(int kind, const QString& text, const QString& extra);
QObject* LocalPlayMainWindow();
void LocalPlayShowInFileManager(const QString& path);

// The desktop file manager, told over D-Bus to show the file selected; its folder opened by the
// desktop's default handler when no file manager answers.
void ShowFileInDesktopFileManager(const QString& path);
