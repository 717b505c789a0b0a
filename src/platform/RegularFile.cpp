/*
 * Reads a whole file into memory, checking its kind and size on the open descriptor, not on the
 * path, so a file swapped in between can't pass with another's answers. ReadRegularFile turns a
 * failed step into an empty result with a reason, and Descriptor closes the file on whichever
 * return is taken.
 */
#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* why) {
    const auto refuse = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (path.isEmpty()) return refuse(QStringLiteral("no file is named"));
    // O_NONBLOCK: opening a FIFO with no writer returns at once; a regular file ignores the flag.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return refuse(SystemError(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return refuse(SystemError(errno));
    if (!S_ISREG(info.st_mode)) return refuse(KindOf(info.st_mode));
    // Checked before the buffer is allocated; a file of exactly maxBytes still passes.
    if (info.st_size > maxBytes) return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qint64 done = 0;
    // One read may return less than was asked for, so the loop goes on from done until the size
    // seen by fstat is reached. Bytes appended meanwhile are left out.
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, size_t(bytes.size() - done));
        // A signal broke in before anything was read; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return refuse(SystemError(errno));
        if (got == 0) break;  // cut shorter while being read: what is there
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}
