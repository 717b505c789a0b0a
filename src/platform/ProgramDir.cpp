/*
 * Finds the program folder afresh at each call: the override wins, then VANTREL_HOME, then the
 * executable's own folder, each ending in a slash.
 */
#include "platform/ProgramDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <mutex>

namespace {
std::mutex g_dirMutex;
QString g_override;

QString withSlash(QString dir) {
    dir = QDir::cleanPath(dir);
    // cleanPath drops a trailing slash except on the root, so "/" must not get a second one.
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString executableDir() {
    // Works before a QCoreApplication exists, too.
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // When the link cannot be read its target is empty, and Qt's answer is used instead.
    return exe.symLinkTarget().isEmpty() ? QCoreApplication::applicationDirPath()
                                         : QFileInfo(exe.symLinkTarget()).absolutePath();
}
}  // namespace

void SetProgramDirOverride(const QString& dir) {
    std::lock_guard lock(g_dirMutex);
    g_override = dir.isEmpty() ? QString() : withSlash(dir);
}

QString GetProgramDir() {
    {
        std::lock_guard lock(g_dirMutex);
        if (!g_override.isEmpty()) return g_override;
    }
    const QByteArray home = qgetenv("VANTREL_HOME");
    if (!home.isEmpty()) return withSlash(QString::fromLocal8Bit(home));
    return withSlash(executableDir());
}
