#include "platform/MountTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <mutex>

namespace {

std::mutex g_fstabLock;
QString g_fstabPath = QStringLiteral("/etc/fstab");

// Both tables write a space, tab, newline or backslash in a path as a three-digit octal escape.
QString Unescaped(const QByteArray& field) {
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QDir::cleanPath(QFile::decodeName(out));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // Both are small; a bound keeps a strange file from costing more than a glance.
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

bool IsAtOrBelow(const QString& folder, const QString& mountPoint) {
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}

}  // namespace

QStringList FstabMountPoints(const QByteArray& fstab) {
    QStringList points;
    for (const QByteArray& line : fstab.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 3 || fields[2] == "swap" || !fields[1].startsWith('/')) continue;
        const QString point = Unescaped(fields[1]);
        if (point != QLatin1String("/")) points << point;
    }
    return points;
}

QStringList MountedPoints(const QByteArray& mountinfo) {
    QStringList points;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[4].startsWith('/')) points << Unescaped(fields[4]);
    }
    return points;
}

QString UnmountedMountPointOver(const QString& folder, const QByteArray& fstab, const QByteArray& mountinfo) {
    const QString cleaned = QDir::cleanPath(folder);
    const QStringList mounted = MountedPoints(mountinfo);
    for (const QString& point : FstabMountPoints(fstab))
        if (IsAtOrBelow(cleaned, point) && !mounted.contains(point)) return point;
    return {};
}

QString UnmountedMountPointOver(const QString& folder) {
    QString fstabPath;
    {
        std::lock_guard lock(g_fstabLock);
        fstabPath = g_fstabPath;
    }
    const QByteArray fstab = ReadAll(fstabPath);
    // Most folders lie under no mount point of fstab but the root: the second table is not read.
    const QString cleaned = QDir::cleanPath(folder);
    bool named = false;
    for (const QString& point : FstabMountPoints(fstab)) named = named || IsAtOrBelow(cleaned, point);
    if (!named) return {};
    return UnmountedMountPointOver(folder, fstab, ReadAll(QStringLiteral("/proc/self/mountinfo")));
}

void SetFstabPath(const QString& path) {
    std::lock_guard lock(g_fstabLock);
    g_fstabPath = path.isEmpty() ? QStringLiteral("/etc/fstab") : path;
}
