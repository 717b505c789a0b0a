#include "platform/AutoStart.h"

#include "platform/AtomicFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

QString configHome() {
    // The XDG rules: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// The Exec key's quoting: the path in double quotes, with ", `, $ and \ escaped by a backslash.
QString quotedExec(const QString& path) {
    QString quoted;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // Inside a desktop file the backslash itself is escaped once more.
    quoted.replace('\\', QStringLiteral("\\\\"));
    quoted.replace('%', QStringLiteral("%%"));  // "%" starts a field code
    return '"' + quoted + '"';
}

}  // namespace

QString AutoStartEntryPath() { return configHome() + QStringLiteral("/autostart/QuillmoraVOV.desktop"); }

bool WriteAutoStartEntry(const QString& programPath) {
    if (programPath.isEmpty() || programPath.contains('\n') || programPath.contains('\r')) return false;
    const QString path = AutoStartEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=QuillmoraVOV\n"
                             "Exec=%1\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedExec(programPath));
    return WriteFileAtomically(path, text.toUtf8());
}

bool RemoveAutoStartEntry() {
    const QString path = AutoStartEntryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

bool HasAutoStartEntry() { return QFile::exists(AutoStartEntryPath()); }
