#include "platform/AtomicFile.h"

#include "platform/Trace.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name's bytes kept in the hidden name of its copy beside, so that copy's name stays within
// what a folder takes.
constexpr int kMostNameBytesBeside = 200;

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// A new file beside target under a hidden name of its own, created exclusively; -1 with errno.
int CreateBeside(const QByteArray& target, mode_t mode, QByteArray* created) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray stem = target.left(slash + 1) + '.' + target.mid(slash + 1).left(kMostNameBytesBeside) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *created = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int WriteAllTo(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        if (done == 0) return ENOSPC;
        data += done;
        size -= done;
    }
    return 0;
}

int SyncWithLength(int fd, qint64 size) {
    // Buffers that reach the disk only now may still find it full.
    if (::fsync(fd) != 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    return info.st_size == size ? 0 : EIO;
}

namespace {

// A rename is on disk only once its folder is; a folder that cannot be synced still holds it.
void SyncFolderOf(const QByteArray& path) {
    const int fd = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The bytes go to a new file beside path, are synced and their length checked against the disk,
// and only then is it renamed over path: 0, or the error that stopped it (nothing left beside).
int ReplaceWhole(const QString& path, const QByteArray& bytes, mode_t createMode, std::optional<mode_t> mode) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray beside;
    const int fd = CreateBeside(target, createMode, &beside);
    if (fd < 0) return errno;
    int error = 0;
    if (mode && ::fchmod(fd, *mode) != 0) error = errno;  // before the first byte
    if (!error) error = WriteAllTo(fd, bytes.constData(), bytes.size());
    if (!error) error = SyncWithLength(fd, bytes.size());
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(beside.constData(), target.constData()) != 0) error = errno;
    if (error) {
        ::unlink(beside.constData());
        return error;
    }
    SyncFolderOf(target);
    return 0;
}

}  // namespace

int CopyFileSynced(const QString& source, const QString& target) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const QByteArray name = QFile::encodeName(target);
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    std::vector<char> buffer(1 << 20);
    qint64 copied = 0;
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        if ((error = WriteAllTo(out, buffer.data(), got)) != 0) break;
        copied += got;
    }
    if (!error) error = SyncWithLength(out, copied);
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    if (error) ::unlink(name.constData());
    return error;
}

int RenameSynced(const QString& from, const QString& to) {
    const QByteArray target = QFile::encodeName(to);
    if (::rename(QFile::encodeName(from).constData(), target.constData()) != 0) return errno;
    SyncFolderOf(target);
    return 0;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, FileReaders readers) {
    std::optional<mode_t> mode;
    struct stat old {};
    if (readers == FileReaders::OwnerOnly)
        mode = 0600;  // never readable by others, not even the copy beside
    else if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        mode = old.st_mode & 07777;
    const int failed = ReplaceWhole(path, bytes, readers == FileReaders::OwnerOnly ? 0600 : 0666, mode);
    if (failed && error) *error = SystemErrorText(failed);
    return failed == 0;
}

int WriteOperatorFile(const QString& path, const QByteArray& bytes) {
    struct stat existing {};
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 &&
        (!S_ISREG(existing.st_mode) || existing.st_size > 0))
        return EEXIST;  // not a claimed name: the operator's file stays
    return ReplaceWhole(path, bytes, 0666, std::nullopt);
}

FileFault FileFaultOf(int error) {
    switch (error) {
    case 0: return FileFault::None;
    case ENOSPC:
    case EDQUOT: return FileFault::DiskFull;
    case ENOENT:
    case ENOTDIR: return FileFault::FolderMissing;
    case EROFS: return FileFault::ReadOnly;
    case EACCES:
    case EPERM: return FileFault::NotPermitted;
    default: return FileFault::Other;
    }
}

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString DatedSiblingName(const QString& path) {
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString stem = info.path() + '/' + info.completeBaseName() + '_' + stamp;
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(name); ++n) name = stem + '_' + QString::number(n) + suffix;
    return name;
}

QString SetAsideUnreadableFile(const QString& path, const QString& reason) {
    const QString aside = DatedSiblingName(path);
    if (!QFile::rename(path, aside)) {
        VTRACE("%s cannot be read (%s) and could not be set aside", qPrintable(path), qPrintable(reason));
        return QString();
    }
    VTRACE("%s cannot be read (%s); kept as %s, defaults used", qPrintable(path), qPrintable(reason), qPrintable(aside));
    return aside;
}
