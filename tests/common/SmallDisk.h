#pragma once
// A small file system of its own (tmpfs) mounted over a folder for the life of the object, so
// free space and full-disk write errors are the kernel's own. Mounting needs root: tests skip
// when mounted() is false.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <string>
#include <sys/mount.h>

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

private:
    static std::string Options(const char* size) { return std::string("size=") + size; }
    QByteArray m_folder;
    bool m_mounted = false;
};
