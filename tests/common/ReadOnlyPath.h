#pragma once
// Makes a file or folder refuse writing for the life of the object, as a read-only file system
// does: for root (whom permissions do not stop) a read-only bind mount of the path over itself,
// for anyone else its write bits taken away. Tests skip when refused() is false.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path) : m_path(QFile::encodeName(path)) {
        struct stat info {};
        if (::stat(m_path.constData(), &info) != 0) return;
        m_mode = info.st_mode & 07777;
        if (::geteuid() == 0) {
            m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                Release();
        } else {
            m_chmodded = ::chmod(m_path.constData(), m_mode & ~0222) == 0;
        }
        m_refused = ::access(m_path.constData(), W_OK) != 0;
    }
    ~ReadOnlyPath() { Release(); }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    // True while writing the path is refused.
    bool refused() const { return m_refused; }

private:
    void Release() {
        if (m_mounted) ::umount2(m_path.constData(), MNT_DETACH);
        if (m_chmodded) ::chmod(m_path.constData(), m_mode);
        m_mounted = m_chmodded = m_refused = false;
    }

    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_mounted = false;
    bool m_chmodded = false;
    bool m_refused = false;
};
