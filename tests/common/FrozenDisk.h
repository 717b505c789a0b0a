#pragma once
// A file system of its own (ext4 on a loop device over a sparse image) mounted over a folder for
// the life of the object, which can be frozen: every write to it then waits in the kernel until it
// is thawed, as on a disk that stalls. Mounting needs root and a loop device: tests skip when
// mounted() is false. The destructor thaws it first, so nothing stays waiting on it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class FrozenDisk {
public:
    explicit FrozenDisk(const QString& folder) : m_folder(folder), m_image(folder + ".img") {
        QFile image(m_image);
        if (::geteuid() != 0 || !image.open(QIODevice::WriteOnly) || !image.resize(qint64(256) << 20)) return;
        image.close();
        if (QProcess::execute("mkfs.ext4", {"-q", "-F", m_image}) != 0) return;
        QDir().mkpath(m_folder);
        m_mounted = QProcess::execute("mount", {"-o", "loop", m_image, m_folder}) == 0;
    }
    ~FrozenDisk() {
        SetFrozen(false);
        if (m_mounted) QProcess::execute("umount", {m_folder});
        QFile::remove(m_image);
    }
    FrozenDisk(const FrozenDisk&) = delete;
    FrozenDisk& operator=(const FrozenDisk&) = delete;

    bool mounted() const { return m_mounted; }
    bool SetFrozen(bool frozen) {
        if (!m_mounted) return false;
        if (frozen == m_frozen) return true;
        const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool done = ::ioctl(fd, frozen ? FIFREEZE : FITHAW, 0) == 0;
        ::close(fd);
        if (done) m_frozen = frozen;
        return done;
    }

private:
    QString m_folder, m_image;
    bool m_mounted = false;
    bool m_frozen = false;
};
