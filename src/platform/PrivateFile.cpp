#include "platform/PrivateFile.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreatePrivateFile(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    // The umask may only take bits away; fchmod makes the mode exact.
    if (fd >= 0 && ::fchmod(fd, 0600) == 0) return ::close(fd) == 0;
    if (error) *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0) {
        ::close(fd);
        QFile::remove(path);
    }
    return false;
}

namespace {

// The mode of the entry itself: a link put in place of a file must not lend its target our mode
// change (a link has no mode of its own, so changing one fails).
bool SetOwnMode(const QString& path, mode_t mode) {
    return ::fchmodat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool MakeFilePrivate(const QString& path) { return SetOwnMode(path, 0600); }

bool MakeFolderPrivate(const QString& path) { return SetOwnMode(path, 0700); }

bool GiveOwnerFullRights(const QString& path) {
    struct stat own {};
    if (::lstat(QFile::encodeName(path).constData(), &own) != 0 || S_ISLNK(own.st_mode)) return false;
    return SetOwnMode(path, (own.st_mode & 07777) | S_IRWXU);
}

bool CopyFilePrivately(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !CreatePrivateFile(target)) return false;
    QFile out(target);
    bool copied = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    while (copied && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        copied = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    copied = copied && out.flush();
    out.close();
    if (!copied) QFile::remove(target);
    return copied;
}
