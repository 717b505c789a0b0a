#pragma once
// Files that are being written (recordings, downloads). Windows refuses to delete an open file;
// Linux would unlink it and the recording would be lost, so writers mark their files here and
// every clean-up leaves marked files alone. Paths are native paths.
#include <QtCore/QString>

void MarkFileInUse(const QString& path);
void ReleaseFileInUse(const QString& path);
bool IsFileInUse(const QString& path);
// Whether any marked file lies below the folder (a native path).
bool AnyFileInUseUnder(const QString& folder);

// Marks a file for the lifetime of the object.
class FileInUseGuard {
public:
    explicit FileInUseGuard(QString path) : m_path(std::move(path)) { MarkFileInUse(m_path); }
    ~FileInUseGuard() { ReleaseFileInUse(m_path); }
    FileInUseGuard(const FileInUseGuard&) = delete;
    FileInUseGuard& operator=(const FileInUseGuard&) = delete;

private:
    QString m_path;
};
