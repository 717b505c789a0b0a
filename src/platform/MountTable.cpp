#include "platform/MountTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Both tables are small; a bound keeps a strange file from costing more than a glance.
constexpr qint64 kTableBytes = 1 << 20;
// File systems stamp a change with a clock of coarse steps (a few milliseconds, up to 2 s on some):
// a file read within that of its last change may change again without its stamp moving.
constexpr time_t kStampSteps = 2;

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
    return file.open(QIODevice::ReadOnly) ? file.read(kTableBytes) : QByteArray();
}

// The whole text of a file read from its start again; empty when it cannot be read.
QByteArray ReadAgain(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return {};
    QByteArray text;
    char chunk[16384];
    while (text.size() < kTableBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(chunk, qsizetype(got));
    }
    return text.left(kTableBytes);
}

bool IsAtOrBelow(const QString& folder, const QString& mountPoint) {
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}

// The first mount point of fstab at or above a (cleaned) folder that is not mounted. The mount
// table is asked for only when fstab names one: most folders lie under no mount point of fstab but
// the root.
template <class Mounted>
QString FirstUnmountedOver(const QString& cleaned, const QStringList& fstabPoints, Mounted mounted) {
    QStringList over;
    for (const QString& point : fstabPoints)
        if (IsAtOrBelow(cleaned, point)) over << point;
    if (over.isEmpty()) return {};
    const QStringList& points = mounted();
    for (const QString& point : over)
        if (!points.contains(point)) return point;
    return {};
}

bool SameStamp(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file is the one read before, as it was then.
bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           SameStamp(now.st_mtim, then.st_mtim) && SameStamp(now.st_ctim, then.st_ctim);
}

// fstab's mount points as last read, with the file's stat of that reading. fstab is the machine's
// configuration and rarely changes: it is read again only when its stat changed, or while its last
// change lies too close to the reading for its stamp to tell a next one.
struct FstabSeen {
    QString path = QStringLiteral("/etc/fstab");
    bool read = false;
    struct stat info {};
    time_t readAt = 0;
    QStringList points;

    const QStringList& Now() {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            read = false;  // none names nothing
            points.clear();
            return points;
        }
        const bool settled =
            info.st_mtim.tv_sec + kStampSteps < readAt && info.st_ctim.tv_sec + kStampSteps < readAt;
        if (read && settled && Unchanged(info, this->info)) return points;
        readAt = ::time(nullptr);
        points = FstabMountPoints(ReadAll(path));
        this->info = info;
        read = true;
        return points;
    }
};

// The mount table as last read, over a descriptor on it that poll() marks (POLLPRI) once a mount
// or unmount happened since the last poll: it is read again only then. Without the descriptor it
// is read at each ask.
struct MountsSeen {
    int fd = -1;
    bool read = false;
    QStringList points;

    const QStringList& Now() {
        if (fd < 0) fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ReadByName();
        // The mark is taken by the poll: a change after it marks the descriptor again, and one
        // between the poll and the reading is in what is read.
        pollfd watch{fd, POLLPRI, 0};
        const int marked = ::poll(&watch, 1, 0);
        if (read && marked == 0) return points;
        const QByteArray text = ReadAgain(fd);
        if (text.isEmpty() || (watch.revents & POLLNVAL)) {
            ::close(fd);
            fd = -1;
            return ReadByName();
        }
        points = MountedPoints(text);
        read = true;
        return points;
    }

    // Without a descriptor to watch: read now, and again at the next ask.
    const QStringList& ReadByName() {
        read = false;
        points = MountedPoints(ReadAll(QStringLiteral("/proc/self/mountinfo")));
        return points;
    }
};

std::mutex g_tablesLock;
FstabSeen g_fstab;
MountsSeen g_mounts;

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
    const QStringList mounted = MountedPoints(mountinfo);
    const auto mountedPoints = [&]() -> const QStringList& { return mounted; };
    return FirstUnmountedOver(QDir::cleanPath(folder), FstabMountPoints(fstab), mountedPoints);
}

QString UnmountedMountPointOver(const QString& folder) {
    std::lock_guard lock(g_tablesLock);
    const auto mountedPoints = []() -> const QStringList& { return g_mounts.Now(); };
    return FirstUnmountedOver(QDir::cleanPath(folder), g_fstab.Now(), mountedPoints);
}

void SetFstabPath(const QString& path) {
    std::lock_guard lock(g_tablesLock);
    g_fstab = FstabSeen();
    if (!path.isEmpty()) g_fstab.path = path;
}
