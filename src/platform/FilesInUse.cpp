/*
 * Counts the writers of each file in one map, keyed by cleaned absolute path and guarded by one
 * mutex, so marks and queries may come from different threads.
 */
#include "platform/FilesInUse.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <map>
#include <mutex>

namespace {
std::mutex g_inUseMutex;
std::map<QString, int> g_inUse;  // path -> how many writers hold it

// One spelling per file, so "a//b" and "a/b" meet.
QString key(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

void MarkFileInUse(const QString& path) {
    std::lock_guard lock(g_inUseMutex);
    ++g_inUse[key(path)];
}

void ReleaseFileInUse(const QString& path) {
    std::lock_guard lock(g_inUseMutex);
    const auto it = g_inUse.find(key(path));
    // Two marks and one release leave the count at 1 and the file in use; releasing an unmarked
    // path does nothing.
    if (it != g_inUse.end() && --it->second <= 0) g_inUse.erase(it);
}

bool IsFileInUse(const QString& path) {
    std::lock_guard lock(g_inUseMutex);
    return g_inUse.count(key(path)) > 0;
}

bool AnyFileInUseUnder(const QString& folder) {
    // The slash keeps "/rec/a" from matching "/rec/ab/x".
    const QString prefix = key(folder) + QLatin1Char('/');
    std::lock_guard lock(g_inUseMutex);
    // Keys are sorted, so when the first key not below the prefix does not start with it, no key
    // does.
    const auto first = g_inUse.lower_bound(prefix);
    return first != g_inUse.end() && first->first.startsWith(prefix);
}
