// Writing a backup archive: what it may carry is checked first, the copies are made beside the
// archive, and the archive is named only once it is whole on the disk and reads back.
#include "config/ConfigBackup.h"

#include "config/ConfigDatabaseImport.h"
#include "foundation/Database.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/Recordset.h"
#include "platform/AtomicFile.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace configbackup {

namespace {

// ui-text-ids: 12542 12543 12544 12545
constexpr int kTooManyMaps = 12542;
constexpr int kMapPictureNotCarried = 12543;
constexpr int kDatabaseNotCarried = 12544;
constexpr int kDiskFull = 12545;

const char kWorkPrefix[] = ".SysConfig-backup-";
// In the program folder, one for each backup at work: the folder it works in.
const char kJournalPrefix[] = ".backup-work-";
const char kRestorePrefix[] = ".restore-";  // the restore's unpacking folder (RestoreConfiguration)
// Below this the disk holding the archive is told as full rather than the backup as failed.
constexpr quint64 kRoomToWrite = quint64(1) << 20;

bool Refuse(BackupRefusal* refusal, int textId, const QStringList& args, const QString& detail) {
    if (refusal) *refusal = {textId, args, detail};
    VTRACE("backup refused: %s", qUtf8Printable(detail));
    return false;
}

qint64 SizeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

bool EntryExists(const QString& path) { return SizeOf(path) >= 0; }

// A failure on a disk with less room than the step needed (what was written is freed again by the
// failure, so the room left is no measure) is told as a full disk; a folder that is not there, or
// cannot be asked, is no full disk.
bool RefuseAsFullOr(BackupRefusal* refusal, const QString& folder, const QString& detail, quint64 neededBytes = 0) {
    struct statvfs disk {};
    const bool full = ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
                      quint64(disk.f_bavail) * quint64(disk.f_frsize) < std::max(kRoomToWrite, neededBytes);
    return full ? Refuse(refusal, kDiskFull, {folder}, detail) : Refuse(refusal, 0, {}, detail);
}

// The bytes of the files directly in a folder and in its sub-folders one level down.
quint64 BytesIn(const QString& folder) {
    quint64 bytes = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        bytes += info.isDir() ? BytesIn(info.filePath()) : quint64(info.size());
    return bytes;
}

// The folder of the work in progress, named in the program folder until it ends.
class WorkJournal {
public:
    WorkJournal(const QString& programDir, const QString& workFolder)
        : m_path(programDir + kJournalPrefix + QFileInfo(workFolder).fileName().mid(int(std::strlen(kWorkPrefix)))) {
        m_kept = WriteFileAtomically(m_path, QFile::encodeName(workFolder) + '\n');
    }
    ~WorkJournal() {
        if (m_kept) QFile::remove(m_path);
    }
    bool Kept() const { return m_kept; }

private:
    QString m_path;
    bool m_kept = false;
};

// The archive's bytes reach the disk and read back as the archive staged: every entry is there.
bool ArchiveIsWhole(const QString& archive, int stagedEntries, QString* why) {
    if (!SyncPath(archive, O_RDONLY)) {
        *why = QStringLiteral("the archive could not be flushed to the disk");
        return false;
    }
    kaspo::UnzipLimits limits;
    limits.maxEntries = kMaxArchiveEntries;
    limits.maxTotalBytes = kMaxArchiveBytes;
    const kaspo::ArchiveListing listing = kaspo::ListArchive(archive, limits);
    if (!listing.refusal.isEmpty() || listing.names.size() != stagedEntries) {
        *why = QStringLiteral("the archive does not read back whole: %1").arg(listing.refusal);
        return false;
    }
    return true;
}

int CountEntries(const QString& folder) {
    int entries = 1;  // the folder itself
    const QDir root(folder);
    for (const QFileInfo& info : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        ++entries;
        if (info.isDir()) entries += int(QDir(info.filePath()).entryList(QDir::Files | QDir::Hidden).size());
    }
    return entries;
}

// Share of the whole progress: the database copy, the copy of its rows, the packing.
kaspo::Progress Part(const kaspo::Progress& whole, double from, double to) {
    if (!whole) return {};
    return [whole, from, to](double done) { return whole(from + (to - from) * done); };
}

}  // namespace

bool CheckBackupCarries(const QString& programDir, Database& database, BackupRefusal* refusal, QString* mapListError) {
    if (SizeOf(programDir + QStringLiteral("Systemcfg.xml")) > qint64(kMaxSettingsBytes))
        return Refuse(refusal, kDatabaseNotCarried, {QStringLiteral("Systemcfg.xml")}, QStringLiteral("settings too large"));
    if (SizeOf(programDir + QStringLiteral("SysConfig.mdb")) > qint64(kMaxDatabaseBytes))
        return Refuse(refusal, kDatabaseNotCarried, {QStringLiteral("SysConfig.mdb")}, QStringLiteral("database too large"));
    Recordset maps;
    QString error;
    if (!database.Query(QStringLiteral("SELECT MapName, MapPath FROM [MapMng] order by MapID asc"), {}, &maps, &error)) {
        if (mapListError) *mapListError = error;
        return true;
    }
    int count = 0;
    for (; !maps.IsEOF(); maps.MoveNext()) {
        ++count;
        const QString stored = maps.Field(QStringLiteral("MapPath")).toString();
        if (stored.isEmpty()) continue;
        const QString name = maps.Field(QStringLiteral("MapName")).toString();
        const QString path = MapPicturePath(stored);
        const QString megabytes = QString::number(kMaxMapPictureBytes >> 20);
        // A row naming a sub-folder gives no path; a missing picture is left out, as always.
        if (path.isEmpty() && !MapPictureFileName(stored).isEmpty())
            return Refuse(refusal, kMapPictureNotCarried, {name, megabytes}, QStringLiteral("%1: sub-folder").arg(stored));
        if (path.isEmpty() || !EntryExists(path)) continue;
        if (!IsRegularMapFile(path))
            return Refuse(refusal, kMapPictureNotCarried, {name, megabytes}, QStringLiteral("%1: no regular file").arg(path));
        if (SizeOf(path) > qint64(kMaxMapPictureBytes))
            return Refuse(refusal, kMapPictureNotCarried, {name, megabytes}, QStringLiteral("%1: too large").arg(path));
    }
    if (count > kMaxMaps)
        return Refuse(refusal, kTooManyMaps, {QString::number(kMaxMaps), QString::number(count)},
                      QStringLiteral("%1 maps").arg(count));
    return true;
}

bool BackupConfiguration(const QString& programDir, Database& database, const QString& archivePath,
                         const QString& scriptPath, const kaspo::Progress& progress, BackupRefusal* refusal) {
    if (refusal) *refusal = {};
    if (!CheckBackupCarries(programDir, database, refusal)) return false;
    const QFileInfo archive(archivePath);
    const QString folder = archive.absolutePath();
    QTemporaryDir work(folder + '/' + kWorkPrefix + QStringLiteral("XXXXXX"));
    if (!work.isValid()) return RefuseAsFullOr(refusal, folder, QStringLiteral("no work folder beside the archive"));
    const WorkJournal journal(programDir, work.path());
    if (!journal.Kept()) return RefuseAsFullOr(refusal, programDir, QStringLiteral("the work folder cannot be noted"));

    const QString staging = work.filePath(QString::fromLatin1(kStagingName)) + '/';
    const QString liveCopy = work.filePath(QStringLiteral("live.mdb"));
    QDir().mkpath(staging);
    QString error;
    const quint64 databaseBytes = quint64(std::max<qint64>(0, SizeOf(programDir + QStringLiteral("SysConfig.mdb"))));
    if (!CopyDatabase(database, liveCopy, &error, Part(progress, 0.0, 0.4)))
        return error == QLatin1String("cancelled") ? Refuse(refusal, 0, {}, error)
                                                   : RefuseAsFullOr(refusal, folder, error, databaseBytes);
    // The archive holds the database as a restore would take it: what it cannot take is told now.
    ImportFailure failure = ImportFailure::None;
    if (!ImportConfigurationDatabase(liveCopy, scriptPath, staging + QStringLiteral("SysConfig.mdb"), &error, &failure,
                                     Part(progress, 0.4, 0.6))) {
        if (error == QLatin1String("cancelled")) return Refuse(refusal, 0, {}, error);
        if (failure == ImportFailure::Target) return RefuseAsFullOr(refusal, folder, error, databaseBytes);
        return Refuse(refusal, kDatabaseNotCarried, {error}, error);
    }
    QFile::remove(liveCopy);
    if (progress && !progress(0.6)) return Refuse(refusal, 0, {}, QStringLiteral("cancelled"));
    const StageReport report = StageConfiguration(programDir, database, staging, StagedParts::SettingsAndMaps);
    if (!report.failedCopies.isEmpty()) {
        quint64 notCopied = 0;
        for (const QString& path : report.failedCopies) notCopied += quint64(std::max<qint64>(0, SizeOf(path)));
        return RefuseAsFullOr(refusal, folder, QStringLiteral("not copied: %1").arg(report.failedCopies.join(", ")),
                              notCopied);
    }

    // The archive needs at most about what it packs: less room than that left after a failure is a full disk.
    const quint64 stagedBytes = BytesIn(staging);
    const QString packed = work.filePath(QStringLiteral("archive.conf"));
    if (!kaspo::zipDir(staging, packed, Part(progress, 0.6, 1.0)))
        return RefuseAsFullOr(refusal, folder, QStringLiteral("the archive was not written"), stagedBytes);
    if (!ArchiveIsWhole(packed, CountEntries(staging), &error)) return RefuseAsFullOr(refusal, folder, error, stagedBytes);
    if (std::rename(QFile::encodeName(packed).constData(), QFile::encodeName(archive.absoluteFilePath()).constData()) != 0)
        return RefuseAsFullOr(refusal, folder, QStringLiteral("the archive cannot take its name"));
    SyncPath(folder, O_RDONLY | O_DIRECTORY);  // the name itself reaches the disk
    return true;
}

void RemoveLeftoverWork(const QString& programDir) {
    const QDir program(programDir);
    for (const QFileInfo& note : program.entryInfoList({QString::fromLatin1(kJournalPrefix) + '*'},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        QFile journal(note.filePath());
        const QString left = journal.open(QIODevice::ReadOnly) ? QFile::decodeName(journal.readAll().trimmed()) : QString();
        journal.close();
        struct stat info {};
        // Only a folder of ours, never through a link.
        if (QFileInfo(left).fileName().startsWith(QLatin1String(kWorkPrefix)) &&
            ::lstat(QFile::encodeName(left).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            VTRACE("removing what a stopped backup left: %s", qUtf8Printable(left));
            QDir(left).removeRecursively();
        }
        QFile::remove(note.filePath());
    }
    for (const QFileInfo& info : program.entryInfoList({QString::fromLatin1(kRestorePrefix) + '*'},
                                                       QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        VTRACE("removing what a stopped restore left: %s", qUtf8Printable(info.filePath()));
        QDir(info.filePath()).removeRecursively();
    }
}

}  // namespace configbackup
