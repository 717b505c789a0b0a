/*
 * Searches the record folders of the mapped drives and keeps a table from the stems it hands out
 * to the real paths, so that a later request can get back to a file by name. search runs one
 * TSearchFile per record kind, and its callback names, lists and reports each result. resolve
 * looks the stem up and then checks the path on disk again. The table is guarded by m_mutex, since
 * listing and resolving may happen on different threads.
 */
#include "sdk/ferrimo/RecordCatalog.h"

#include "devices/TSearchFile.h"
#include "platform/Drives.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

namespace ferrimo {

namespace {

// A long-running server lists without end; past this many names the oldest listing is dropped
// (a client then searches again).
constexpr int kMaxListed = 200000;

// Travels through the search callback as an integer. Its report function refers to locals of
// search, so it must not be called once that loop pass has ended.
struct SearchRun {
    const SearchAsk* ask;
    std::uint32_t recordType;
    RecordCatalog* catalog;
    std::function<void(const SearchFileResult&)> report;
};

void OnFound(const SearchFileResult* result, quintptr user) {
    reinterpret_cast<SearchRun*>(user)->report(*result);
}

QString AllDriveLetters() {
    QString letters;
    for (const QString& root : GetMappedDriveRoots()) letters.append(root.at(0));
    return letters;
}

}  // namespace

QString RecordCatalog::ListedName(const QString& fileName, const QString& fullPath) {
    // The recorder's ending "CHnn_hh_mm_ss.avi" keeps the name readable; the hash tells apart
    // the same ending of different devices and days.
    QString ending = fileName.right(17);
    // CH01_10_20_30.avi is reduced to CH01_10_20_30 here, leaving no dot before the final ending,
    // where StemOf will cut.
    ending.chop(4);
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(fullPath), QCryptographicHash::Sha1).toHex();
    return ending + '_' + QString::fromLatin1(hash.left(16)) + QStringLiteral(".avi");
}

QString RecordCatalog::StemOf(const QString& name) {
    QString stem = name.mid(name.lastIndexOf('\\') + 1);
    const int dot = stem.indexOf('.');
    if (dot >= 0) stem.truncate(dot);
    return stem;
}

bool RecordCatalog::BelowRecordFolders(const QString& path) {
    // The canonical path has links and ".." resolved and is empty for a missing file, so both
    // sides of the comparison below are real locations.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return false;
    for (const QString& root : GetMappedDriveRoots()) {
        for (const char* kind : {"Normal", "Alarm"}) {
            const QString folder = ToNativePath(root + QStringLiteral("VOV\\Record\\") + QLatin1String(kind));
            const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
            // The added slash keeps a sibling such as "Normal2" from matching "Normal".
            if (!canonicalFolder.isEmpty() && canonical.startsWith(canonicalFolder + '/')) return true;
        }
    }
    return false;
}

void RecordCatalog::list(const QString& stem, const QString& path) {
    std::lock_guard lock(m_mutex);
    // The whole table is emptied, so names handed out before this moment no longer resolve, even
    // those of a search still running.
    if (m_pathByStem.size() >= kMaxListed) m_pathByStem.clear();
    m_pathByStem.insert(stem, path);
}

std::optional<QString> RecordCatalog::resolve(const QString& name) const {
    QString path;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_pathByStem.constFind(StemOf(name));
        if (found == m_pathByStem.cend()) return std::nullopt;
        path = *found;
    }
    // Checked after the lock is released, so slow disk access does not hold up list. A file
    // deleted since it was listed gives nothing.
    if (!BelowRecordFolders(path)) return std::nullopt;
    return path;
}

void RecordCatalog::search(const SearchAsk& ask, const std::function<void(const nvr::RemoteFileEntry&)>& found,
                           const std::function<bool()>& cancelled) {
    std::vector<std::pair<int, std::uint32_t>> kinds;  // search kind, type listed
    if (ask.recordType == 19 || ask.recordType == 5) kinds.emplace_back(RECORD_NORMAL, 5);
    if (ask.recordType == 19 || ask.recordType == 2) kinds.emplace_back(RECORD_ALARM, 2);
    for (const auto& kindAndType : kinds) {
        const int kind = kindAndType.first;
        const std::uint32_t listedType = kindAndType.second;  // captured below: no structured binding
        SearchRun run{&ask, listedType, this, {}};
        run.report = [&](const SearchFileResult& result) {
            const QString name = ListedName(result.FileName, result.FullPath);
            // The folder two levels above the file: for dev/2020_01_02/CH01_10_20_30.avi this is
            // "dev".
            const QString deviceFolder = QFileInfo(QFileInfo(result.FullPath).path()).dir().dirName();
            list(StemOf(name), result.FullPath);
            nvr::RemoteFileEntry entry;
            entry.displayName = deviceFolder + '\\' + result.FileName;
            entry.fileName = name;
            entry.recordType = listedType;
            entry.sourceKind = nvr::kPcNvr;
            entry.channel = ask.channel;
            entry.start = result.StartTime;
            entry.end = result.EndTime;
            entry.size = result.Size;
            found(entry);
        };
        SearchCondition condition;
        condition.RecordKind = kind;
        condition.Channel = static_cast<int>(ask.channel);
        condition.Day = ask.day;
        condition.Drives = AllDriveLetters();
        TSearchFile searcher;
        searcher.SetSearchCB(&OnFound, reinterpret_cast<quintptr>(&run));
        // A kind whose search does not start is skipped, and the next one still gets its turn.
        if (searcher.DoSearch(&condition) != 0) continue;
        while (searcher.IsRunning()) {
            if (cancelled()) {
                // The searcher is stopped before run goes out of scope, because its callback holds
                // a raw pointer to run. Returning also skips a kind not yet searched.
                searcher.CancelSearch();
                return;
            }
            QThread::msleep(10);
        }
        searcher.CancelSearch();  // joins the finished thread
    }
}

}  // namespace ferrimo
