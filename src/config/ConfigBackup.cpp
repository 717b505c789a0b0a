#include "config/ConfigBackup.h"

#include "config/ConfigDatabaseImport.h"

#include "foundation/Database.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/XmlDoc.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace configbackup {

namespace {


const char kSettingsFile[] = "Systemcfg.xml";
const char kDatabaseFile[] = "SysConfig.mdb";
constexpr int kPagesPerStep = 1024;

// Every table and column the program reads: those of the schema the shipped creation scripts are
// built from, read once from the copy built into the program.
struct TableColumns {
    QString table;
    QStringList columns;
};

QStringList ColumnsOf(sqlite3* db, const QString& table) {
    QStringList columns;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?)", -1, &statement, nullptr) != SQLITE_OK)
        return columns;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return columns;
}

std::vector<TableColumns> ReadProgramSchema() {
    QFile file(QStringLiteral(":/schema/template.sql.in"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    QStringList tables;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("CREATE TABLE ")) continue;
        if (sqlite3_exec(db, line.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            tables << QString::fromUtf8(line.mid(13, line.indexOf(' ', 13) - 13));
    }
    std::vector<TableColumns> schema;
    for (const QString& table : tables) schema.push_back({table, ColumnsOf(db, table)});
    sqlite3_close(db);
    return schema;
}

const std::vector<TableColumns>& ProgramSchema() {
    static const std::vector<TableColumns> schema = ReadProgramSchema();
    return schema;
}

// The first table or column of the program's schema the database lacks; empty when it has all.
QString MissingFromSchema(sqlite3* db) {
    const std::vector<TableColumns>& schema = ProgramSchema();
    if (schema.empty()) return QStringLiteral("the program's schema");  // never taken unchecked
    for (const TableColumns& wanted : schema) {
        const QStringList present = ColumnsOf(db, wanted.table);
        if (present.isEmpty()) return QStringLiteral("the table %1").arg(wanted.table);
        for (const QString& column : wanted.columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("the column %1.%2").arg(wanted.table, column);
    }
    return {};
}

// A staged copy is a step on the way to the archive, which is flushed to the disk as a whole: the
// copy itself is not (a sync per map picture made a backup of many maps take seconds). The source
// is opened as itself, without blocking: only a regular file is copied, never what a link names.
bool ReplaceWithCopy(const QString& source, const QString& target) {
    QFile::remove(target);
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    const int out = ::fstat(in, &info) == 0 && S_ISREG(info.st_mode)
                        ? ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                        : -1;
    off_t copied = 0;
    // The kernel copies within one file system; between two (a tmpfs and a disk) it refuses, and
    // the bytes go through a buffer.
    bool byKernel = true;
    std::vector<char> buffer;
    while (out >= 0 && copied < info.st_size) {
        ssize_t n = byKernel ? ::copy_file_range(in, nullptr, out, nullptr, size_t(info.st_size - copied), 0) : -1;
        if (n < 0 && byKernel && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            byKernel = false;
            buffer.resize(1 << 20);
        }
        if (!byKernel) {
            n = ::read(in, buffer.data(), buffer.size());
            if (n > 0 && ::write(out, buffer.data(), size_t(n)) != n) n = -1;
        }
        if (n <= 0) break;
        copied += n;
    }
    const bool whole = out >= 0 && copied == info.st_size && ::close(out) == 0;
    if (out >= 0 && !whole) QFile::remove(target);
    ::close(in);
    return whole;
}

void CopyOrNote(const QString& source, const QString& target, StageReport& report) {
    if (ReplaceWithCopy(source, target)) return;
    VTRACE("backup: %s not copied", qUtf8Printable(source));
    report.failedCopies << source;
}

// Every map picture that exists, in MapID order, so that of two with one file name the later wins.
void StageMapPictures(Database& database, const QString& stagingFolder, StageReport& report) {
    const QString mapFolder = stagingFolder + QStringLiteral("Map/");
    QDir().mkpath(mapFolder);
    Recordset maps;
    if (!database.Query(QStringLiteral("SELECT * FROM [MapMng] order by MapID asc"), {}, &maps, &report.mapListError))
        return;
    int staged = 0;
    for (; !maps.IsEOF(); maps.MoveNext()) {
        ++staged;
        const QString path = MapPicturePath(maps.Field(QStringLiteral("MapPath")).toString());
        const QString name = MapPictureFileName(path);
        // A link in the map folder would carry off whatever it names; a sub-folder gives no path.
        if (name.isEmpty() || !IsRegularMapFile(path)) continue;
        CopyOrNote(path, mapFolder + name, report);
    }
    if (staged == 0) QDir(mapFolder).removeRecursively();
}

bool Fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

QString QuickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "pragma quick_check", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QString answer = sqlite3_step(statement) == SQLITE_ROW
                         ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                         : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return answer;
}

// A backup of this program always holds the database and the settings; the next start would put
// a part of an archive over the installation's own files, so a part is refused.
bool CheckUnpacked(const QString& folder, const SettingsCheck& settingsCheck, QString* why) {
    if (!QFileInfo(folder + kDatabaseFile).isFile()) return Fail(why, QStringLiteral("the archive holds no database"));
    if (!QFileInfo(folder + kSettingsFile).isFile()) return Fail(why, QStringLiteral("the archive holds no settings"));
    if (!IsConfigurationDatabase(folder + kDatabaseFile, why)) return false;
    return settingsCheck ? settingsCheck(folder + kSettingsFile, why) : IsSettingsFile(folder + kSettingsFile, why);
}

// The unpacked database gives way to the copy of its rows: what waits for the next start holds
// nothing the archive brought beyond them.
bool RebuildUnpackedDatabase(const QString& folder, const QString& scriptPath, QString* why, RestoreRefusal& side) {
    const QString unpacked = folder + kDatabaseFile;
    const QString rebuilt = unpacked + QStringLiteral(".rows");
    ImportFailure failure = ImportFailure::None;
    if (!ImportConfigurationDatabase(unpacked, scriptPath, rebuilt, why, &failure)) {
        side = failure == ImportFailure::Target ? RestoreRefusal::FolderRefused : RestoreRefusal::DatabaseRefused;
        return false;
    }
    if (std::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(unpacked).constData()) == 0) return true;
    QFile::remove(rebuilt);
    side = RestoreRefusal::FolderRefused;
    return Fail(why, QStringLiteral("the checked database cannot take the unpacked one's place"));
}

// A database entry that is no SQLite file is told before a byte of it is unpacked, however large
// it claims to be.
bool DatabaseEntryLooksRight(const QString& archivePath, const kaspo::ArchiveListing& listing, QString* why) {
    static const QByteArray kHeader("SQLite format 3", 16);  // with its terminating zero
    const QString name = QString::fromLatin1(kStagingName) + '/' + kDatabaseFile;
    if (!listing.names.contains(name)) return Fail(why, QStringLiteral("the archive holds no database"));
    if (kaspo::ReadEntryStart(archivePath, name, int(kHeader.size())) != kHeader)
        return Fail(why, QStringLiteral("the archive's database is no SQLite file"));
    return true;
}

// Bytes free in the folder's file system beyond keepFree.
quint64 RoomAbove(const QString& folder, quint64 keepFree) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) return 0;
    const quint64 free = quint64(disk.f_bavail) * quint64(disk.f_frsize);
    return free > keepFree ? free - keepFree : 0;
}

bool Rename(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves the unpacked folder in as the waiting one; an older waiting one goes only once the new one
// can take its place, and comes back if it cannot.
bool PutInPlace(const QString& unpacked, const QString& waiting, const QString& asideFolder, QString* why) {
    const QString aside = asideFolder + QStringLiteral("/previous");
    const bool hadWaiting = QFileInfo::exists(waiting);
    if (hadWaiting && !Rename(waiting, aside)) return Fail(why, QStringLiteral("the waiting configuration cannot be moved"));
    if (Rename(unpacked, waiting)) return true;
    if (hadWaiting) Rename(aside, waiting);
    return Fail(why, QStringLiteral("the configuration cannot be put in place"));
}

}  // namespace

bool SyncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool CopyDatabase(Database& database, const QString& targetPath, QString* error, const kaspo::Progress& progress) {
    QFile::remove(targetPath);
    // Made before SQLite opens it, which would create it readable by everybody.
    if (!CreatePrivateFile(targetPath, error)) return false;
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(targetPath).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(target));
        sqlite3_close(target);
        return false;
    }
    // The copy reaches the disk after its last step, with the database free: synced inside that
    // step, a copy of 300 MB held the database a second, and every thread that wanted it waited.
    sqlite3_exec(target, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    int result = SQLITE_ERROR;
    sqlite3_backup* backup = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(database.Mutex());
        backup = database.Handle() ? sqlite3_backup_init(target, "main", database.Handle(), "main") : nullptr;
    }
    bool cancelled = false;
    if (backup) {
        // One step under the lock at a time: a write between two steps through the same connection
        // is carried into the copy by SQLite itself.
        do {
            {
                std::lock_guard<std::recursive_mutex> lock(database.Mutex());
                result = sqlite3_backup_step(backup, kPagesPerStep);
            }
            // A lock taken again at once goes to this thread again and again: a thread waiting for
            // the database gets it between two steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int total = sqlite3_backup_pagecount(backup);
            if (result == SQLITE_OK && progress && total > 0)
                cancelled = !progress(double(total - sqlite3_backup_remaining(backup)) / total);
        } while ((result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED) && !cancelled);
        std::lock_guard<std::recursive_mutex> lock(database.Mutex());
        sqlite3_backup_finish(backup);
    }
    bool copied = result == SQLITE_DONE && !cancelled;
    if (!copied && error) *error = cancelled ? QStringLiteral("cancelled") : QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    if (copied && !SyncPath(targetPath, O_RDONLY)) {
        copied = false;
        if (error) *error = QStringLiteral("the copy cannot be written to disk: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    if (!copied) QFile::remove(targetPath);
    return copied;
}

StageReport StageConfiguration(const QString& programDir, Database& database, const QString& stagingFolder,
                               StagedParts parts) {
    StageReport report;
    CopyOrNote(programDir + kSettingsFile, stagingFolder + kSettingsFile, report);
    QString error;
    if (parts == StagedParts::All && !CopyDatabase(database, stagingFolder + kDatabaseFile, &error)) {
        VTRACE("backup: database not copied: %s", qUtf8Printable(error));
        report.failedCopies << programDir + kDatabaseFile;
    }
    StageMapPictures(database, stagingFolder, report);
    return report;
}

bool IsRestoreEntry(const QString& name) {
    const QString root = QString::fromLatin1(kStagingName) + '/';
    if (name == root || name == root + kSettingsFile || name == root + kDatabaseFile || name == root + "Map/") return true;
    if (!name.startsWith(root + "Map/")) return false;
    const QString picture = name.mid(root.size() + 4);
    return kaspo::IsConfinedEntryName(name) && !picture.isEmpty() && !picture.contains('/');
}

quint64 RestoreEntryLimit(const QString& name) {
    if (name.endsWith(kDatabaseFile)) return kMaxDatabaseBytes;
    if (name.endsWith(kSettingsFile)) return kMaxSettingsBytes;
    return kMaxMapPictureBytes;
}

bool IsConfigurationDatabase(const QString& path, QString* why) {
    // Reading a database kept in WAL mode makes its side files; the check leaves none it made,
    // so nothing of it stays beside a staged file or is taken for another database's later.
    const QStringList sideFiles = {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    QStringList madeHere;
    for (const QString& side : sideFiles)
        if (!QFileInfo::exists(side)) madeHere << side;
    const auto removeMade = [&madeHere] {
        for (const QString& side : madeHere) QFile::remove(side);
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        removeMade();
        return Fail(why, QStringLiteral("the database does not open"));
    }
    const QString check = QuickCheck(db);
    const bool ok = check == QLatin1String("ok");
    const QString missing = ok ? MissingFromSchema(db) : QString();
    sqlite3_close(db);
    removeMade();
    if (!ok) return Fail(why, QStringLiteral("the database is damaged: %1").arg(check));
    if (!missing.isEmpty()) return Fail(why, QStringLiteral("the database lacks %1").arg(missing));
    return true;
}

bool IsRegularFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSettingsFile(const QString& path, QString* why) {
    TXmlDoc doc;
    if (!doc.LoadFile(QFile::encodeName(path).toStdString())) return Fail(why, QStringLiteral("the settings do not parse"));
    return true;
}

bool RestoreConfiguration(const QString& archivePath, const QString& programDir, const QString& scriptPath,
                          const kaspo::Progress& progress, QString* why, const SettingsCheck& settingsCheck, RestoreRefusal* refusal,
                          quint64 keepFreeBytes) {
    RestoreRefusal ignored;
    RestoreRefusal& side = refusal ? *refusal : ignored;
    side = RestoreRefusal::NotAUsableBackup;
    kaspo::UnzipLimits limits;
    limits.maxEntries = kMaxArchiveEntries;
    limits.maxTotalBytes = kMaxArchiveBytes;
    const kaspo::ArchiveListing listing = kaspo::ListArchive(archivePath, limits);
    if (!listing.refusal.isEmpty()) return Fail(why, listing.refusal);
    quint64 unpackedBytes = 0;
    for (int i = 0; i < listing.names.size(); ++i) {
        if (!IsRestoreEntry(listing.names[i]))
            return Fail(why, QStringLiteral("entry \"%1\" is no configuration file").arg(listing.names[i]));
        if (listing.sizes[i] > RestoreEntryLimit(listing.names[i]))
            return Fail(why, QStringLiteral("entry \"%1\" is too large").arg(listing.names[i]));
        unpackedBytes += listing.sizes[i];
    }
    if (!DatabaseEntryLooksRight(archivePath, listing, why)) return false;
    // What is unpacked must fit above the room the record disks keep free: a restore never takes
    // the space a recording needs.
    if (unpackedBytes > RoomAbove(programDir, keepFreeBytes)) {
        side = RestoreRefusal::FolderRefused;
        return Fail(why, QStringLiteral("the program folder has no room for %1 bytes").arg(unpackedBytes));
    }
    // Inside the program folder, so the final rename stays on one file system.
    QTemporaryDir work(programDir + QStringLiteral(".restore-XXXXXX"));
    if (!work.isValid()) {
        side = RestoreRefusal::FolderRefused;
        return Fail(why, QStringLiteral("no room for unpacking in the program folder"));
    }
    // A good backup that finds the folder full must not be called damaged: the operator would
    // throw it away.
    kaspo::UnzipFailure failure = kaspo::UnzipFailure::None;
    if (!kaspo::UnzipDir(archivePath, work.path(), limits, progress, &failure)) {
        if (failure == kaspo::UnzipFailure::Destination) {
            side = RestoreRefusal::FolderRefused;
            return Fail(why, QStringLiteral("the program folder takes no more files"));
        }
        return Fail(why, failure == kaspo::UnzipFailure::Cancelled ? QStringLiteral("the unpacking was cancelled")
                                                                  : QStringLiteral("the archive does not unpack"));
    }
    const QString unpacked = work.filePath(QString::fromLatin1(kStagingName));
    if (!CheckUnpacked(unpacked + '/', settingsCheck, why)) return false;
    if (!RebuildUnpackedDatabase(unpacked + '/', scriptPath, why, side)) return false;
    side = RestoreRefusal::FolderRefused;
    if (!PutInPlace(unpacked, programDir + kStagingName, work.path(), why)) return false;
    side = RestoreRefusal::None;
    return true;
}

}  // namespace configbackup
