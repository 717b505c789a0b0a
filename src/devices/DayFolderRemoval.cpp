/*
 * Deletes one day folder by walking down from the drive folder with open descriptors, one name at
 * a time, then emptying the last folder and removing it. The path strings built on the way serve
 * only the in-use check and the trace; deletions go through a parent descriptor and a single name.
 * For a real folder the final rmdir decides the result, since it refuses one that still holds
 * anything.
 */
#include "devices/DayFolderRemoval.h"

#include "platform/FilesInUse.h"
#include "platform/Trace.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Swapping hands the old descriptor to the source, whose destructor closes it; in the walk
    // down, the former parent closes at the end of each step.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

int OpenFolderAt(int parent, const QByteArray& name) {
    // O_NOFOLLOW covers only the last part of a path, so name must be a single folder name.
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<QByteArray> EntryNames(int folder) {
    std::vector<QByteArray> names;
    // closedir also closes the descriptor it reads from, so it gets a duplicate and the caller's
    // stays open for the deletions.
    const int copy = ::dup(folder);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Deletes the folder's contents depth first through its descriptor; a link inside goes as a link.
// True when the folder is empty afterwards. path names it for the in-use check and the trace.
bool RemoveContentsAt(int folder, const QString& path) {
    bool empty = true;
    // The names are listed in full before the first delete, so removals cannot disturb the
    // listing. A failed listing looks like an empty folder here; the caller's rmdir still refuses
    // a folder with contents.
    for (const QByteArray& name : EntryNames(folder)) {
        const QString entryPath = path + '/' + QFile::decodeName(name);
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const Fd sub(OpenFolderAt(folder, name));
            // A folder the recorder made read-only is still the server's to empty.
            if (sub.valid()) ::fchmod(sub.get(), (info.st_mode & 07777) | S_IRWXU);
            // A folder of mode 0555 has become 0755 by now, so its owner can delete inside it.
            if (sub.valid() && RemoveContentsAt(sub.get(), entryPath) &&
                ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0) {
                VTRACE("DiskServer::CleanupDirectory[%s]\n", qPrintable(entryPath));
                continue;
            }
            empty = false;
        } else if (!S_ISLNK(info.st_mode) && IsFileInUse(entryPath)) {
            VTRACE("CleanupDirectory: %s is being written, kept\n", qPrintable(entryPath));
            empty = false;
        } else if (::unlinkat(folder, name.constData(), 0) == 0) {
            VTRACE("DiskServer::CleanupDirectory<%s>\n", qPrintable(entryPath));
        } else {
            VTRACE("CleanupDirectory: cannot delete %s\n", qPrintable(entryPath));
            empty = false;
        }
    }
    return empty;
}

}  // namespace

DayFolderRemoval RemoveDayFolder(const QString& driveFolder, const QString& below) {
    const QStringList names = below.split('/', Qt::SkipEmptyParts);
    if (names.isEmpty()) return DayFolderRemoval::OutsideDrive;
    // O_NOFOLLOW does not stop "..", which is no link, so such names are turned down before
    // anything is opened.
    for (const QString& name : names)
        if (name == QLatin1String(".") || name == QLatin1String("..")) return DayFolderRemoval::OutsideDrive;
    // The drive folder itself is the operator's mapping and may be a link; nothing below it may.
    Fd parent(::open(QFile::encodeName(driveFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return DayFolderRemoval::Missing;
    QString path = driveFolder;
    // The last name is left out: for A/B/C the loop opens A and B, and C is removed through B.
    for (int i = 0; i + 1 < names.size(); ++i) {
        Fd next(OpenFolderAt(parent.get(), QFile::encodeName(names[i])));
        // A link or a plain file fails with an error other than ENOENT and so ends as
        // OutsideDrive.
        if (!next.valid()) return errno == ENOENT ? DayFolderRemoval::Missing : DayFolderRemoval::OutsideDrive;
        parent = std::move(next);
        path += '/' + names[i];
    }
    const QByteArray day = QFile::encodeName(names.last());
    path += '/' + names.last();
    struct stat info {};
    if (::fstatat(parent.get(), day.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return DayFolderRemoval::Missing;
    // A day folder that is a link leads out of the record folders: the link goes, its target stays.
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent.get(), day.constData(), 0) == 0 ? DayFolderRemoval::Removed : DayFolderRemoval::Kept;
    {
        const Fd folder(OpenFolderAt(parent.get(), day));
        if (!folder.valid()) return DayFolderRemoval::Kept;
        ::fchmod(folder.get(), (info.st_mode & 07777) | S_IRWXU);
        // The result is not needed, as the rmdir below finds out for itself; the block closes this
        // descriptor first.
        RemoveContentsAt(folder.get(), path);
    }
    return ::unlinkat(parent.get(), day.constData(), AT_REMOVEDIR) == 0 ? DayFolderRemoval::Removed
                                                                         : DayFolderRemoval::Kept;
}
