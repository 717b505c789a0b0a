#pragma once
// A small file system of its own (tmpfs) mounted over a folder for the life of the object, so
// free space and full-disk write errors are the kernel's own. Mounting needs root: tests skip
// when mounted() is false.
#include <QtCore/QByteArray>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder)) {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, Options(size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Gives the file system a new size, keeping its files.
    bool resize(const char* size) {
        return m_mounted && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT, Options(size).c_str()) == 0;
    }
    // Leaves the file system with no free byte, as an operator's full disk is: a hidden file
    // takes all that is left. True once a write was refused for want of room.
    bool fill() {
        if (!m_mounted) return false;
        const QByteArray filler = m_folder + "/.filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const char block[4096] = {};
        ssize_t wrote = 0;
        while ((wrote = ::write(fd, block, sizeof block)) > 0) {
        }
        const bool full = wrote < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    static std::string Options(const char* size) { return std::string("size=") + size; }
    QByteArray m_folder;
    bool m_mounted = false;
};

// Every file below a folder, hidden ones too (a writer's copy beside its target), but for the
// filler that makes a small disk full.
inline QStringList FilesLeftBelow(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString file = it.next(); !file.endsWith(QLatin1String("/.filler"))) files << file;
    return files;
}
