/*
 * Routes local playback's requests to callbacks held in one process-wide LocalPlayHooks object,
 * with a default where a callback is empty. Each request looks its hook up again, so a hook that
 * is set or reset takes effect on the next call. The two folder functions share FolderOr, while
 * showing a file goes to the desktop's file manager over D-Bus unless a hook takes it.
 */
#include "LocalPlayHooks.h"

#include "platform/ProgramDir.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

LocalPlayHooks& GetLocalPlayHooks() {
    static LocalPlayHooks hooks;
    return hooks;
}

// Assigned in place, so references handed out earlier stay valid and see the emptied hooks.
void ResetLocalPlayHooks() { GetLocalPlayHooks() = LocalPlayHooks(); }

namespace {

QString FolderOr(const std::function<QString()>& hook, const char* fallback) {
    const QString folder = hook ? hook() : QString();
    // A hook that answers an empty text counts as unset. The fallback is joined without a
    // separator, so the result relies on GetProgramDir() ending in one.
    return folder.isEmpty() ? GetProgramDir() + QLatin1String(fallback) : folder;
}

}  // namespace

QString LocalPlayCaptureFolder() { return FolderOr(GetLocalPlayHooks().captureFolder, "Capture"); }
QString LocalPlayClipFolder() { return FolderOr(GetLocalPlayHooks().clipFolder, "Clip"); }

void LocalPlayNotify(int kind, const QString& text, const QString& extra) {
    if (const auto& hook = GetLocalPlayHooks().notify) hook(kind, text, extra);
}

QObject* LocalPlayMainWindow() {
    const auto& hook = GetLocalPlayHooks().mainWindow;
    return hook ? hook() : nullptr;
}

void LocalPlayShowInFileManager(const QString& path) {
    const auto& hook = GetLocalPlayHooks().showInFileManager;
    if (hook)
        hook(path);
    else
        ShowFileInDesktopFileManager(path);
}

void ShowFileInDesktopFileManager(const QString& path) {
    // Percent-encoded whole, so a comma in a name cannot split dbus-send's array.
    const QString url = QStringLiteral("file://") +
                        QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"));
    // The arguments go to the program as a list, never through a shell.
    const QStringList arguments = {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                   QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                                   QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                   QStringLiteral("array:string:") + url, QStringLiteral("string:")};
    // Not waited for: the operator's screen must not stall on the session bus.
    if (QProcess::startDetached(QStringLiteral("dbus-send"), arguments)) return;
    // Reached only when dbus-send could not be started; it opens the folder without selecting the
    // file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
