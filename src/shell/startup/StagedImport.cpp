#include "shell/startup/StagedImport.h"

#include "config/ConfigBackup.h"
#include "config/ConfigDatabaseImport.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/XmlDoc.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"
#include "shell/startup/DiskLetters.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kStagingFolder[] = "SystempConfig/";
const char kPartSuffix[] = ".import-part";
const char kSettingsName[] = "Systemcfg.xml";
const char kDatabaseName[] = "SysConfig.mdb";

enum class Kind { Settings, Database, MapPicture };

struct StagedFile {
    QString source;
    QString destination;
    Kind kind = Kind::MapPicture;  // a map picture may bear the database's name
};

using configbackup::IsRegularFile;

// How deep the staging folder's own sub-folders are removed; nothing the program stages is deeper.
constexpr int kMaxRemovalDepth = 16;

// A folder of the staging area, opened as itself: a link in its place (to whatever it names) is
// not opened, so nothing is read, copied or deleted through it.
enum class FolderState { Missing, Folder, NotAFolder };
FolderState StateOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return FolderState::Folder;
    }
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? FolderState::NotAFolder : FolderState::Missing;
}

// Removes the entry `name` of the folder open at parentFd: a folder with what it holds, anything else
// (a link included) as the entry itself. Every step is relative to a folder opened without
// following links, so a link met on the way is removed and what it names stays.
bool RemoveEntryAt(int parentFd, const char* name, int depth) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return false;
    }
    bool removed = depth < kMaxRemovalDepth;
    while (removed) {
        const dirent* entry = ::readdir(folder);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        removed = RemoveEntryAt(::dirfd(folder), entry->d_name, depth + 1);
    }
    ::closedir(folder);
    return removed && ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

bool RemoveStagingFolder(const QString& programDir) {
    const int parent = ::open(QFile::encodeName(programDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    const bool removed = RemoveEntryAt(parent, "SystempConfig", 0);
    ::close(parent);
    return removed;
}

bool EntryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::vector<StagedFile> CollectStagedFiles(const QString& staging, const QString& programDir) {
    std::vector<StagedFile> files;
    if (EntryExists(staging + kSettingsName))
        files.push_back({staging + kSettingsName, programDir + kSettingsName, Kind::Settings});
    if (EntryExists(staging + kDatabaseName))
        files.push_back({staging + kDatabaseName, programDir + kDatabaseName, Kind::Database});
    // Only files directly in Map/; sub-folders and links are not part of the import.
    // They go to the one folder maps read their pictures from. A Map that is a link is not read.
    if (StateOf(staging + "Map") != FolderState::Folder) return files;
    const QDir map(staging + "Map");
    for (const QFileInfo& entry : map.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (IsRegularFile(entry.filePath()))
            files.push_back({entry.filePath(), programDir + kMapFolderName + entry.fileName()});
    return files;
}

// The check a restore makes of the same file, so that what a restore accepted is taken here and
// what a restore would refuse is refused here.
bool PassesRestoreCheck(const StagedFile& file, QString* why) {
    if (!IsRegularFile(file.source)) {
        *why = QStringLiteral("it is not a regular file");
        return false;
    }
    if (file.kind == Kind::Database) return configbackup::IsConfigurationDatabase(file.source, why);
    return IsProgramSettingsFile(file.source, why);
}

// The staged database is never taken as a file: its rows go into a new database beside the
// working one, built from the program's script. A refusal is the staged file's; a copy that could
// not be written is the folder's, and stops the import as a failed copy does.
enum class DatabaseCopy { Made, Refused, Failed };
DatabaseCopy CopyDatabaseRows(const StagedFile& file, const QString& scriptPath, QString* why) {
    const QString part = file.destination + kPartSuffix;
    QFile::remove(part);
    configbackup::ImportFailure failure = configbackup::ImportFailure::None;
    if (configbackup::ImportConfigurationDatabase(file.source, scriptPath, part, why, &failure)) return DatabaseCopy::Made;
    return failure == configbackup::ImportFailure::Target ? DatabaseCopy::Failed : DatabaseCopy::Refused;
}

StagedFileOutcome& OutcomeOf(const StagedFile& file, StagedImportReport& report) {
    return file.kind == Kind::Database ? report.database : report.settings;
}

// Refused files leave the list, to be set aside once the rest is in place. The database's copy of
// its rows is made here; false when it could not be written (*failedPath names it).
bool CheckStagedFiles(std::vector<StagedFile>& files, const QString& scriptPath, StagedImportReport& report) {
    for (auto it = files.begin(); it != files.end();) {
        if (it->kind == Kind::MapPicture) {
            ++it;
            continue;
        }
        StagedFileOutcome& outcome = OutcomeOf(*it, report);
        outcome.stagedPath = it->source;
        bool passes = PassesRestoreCheck(*it, &outcome.refusal);
        if (passes && it->kind == Kind::Database) {
            const DatabaseCopy copy = CopyDatabaseRows(*it, scriptPath, &outcome.refusal);
            if (copy == DatabaseCopy::Failed) {
                VTRACE("Import: the rows of %s could not be written: %s\n", qPrintable(it->source),
                       qUtf8Printable(outcome.refusal));
                outcome.refusal.clear();
                report.failedPath = it->source;
                return false;
            }
            passes = copy == DatabaseCopy::Made;
        }
        if (passes) {
            ++it;
            continue;
        }
        outcome.outcome = StagedFileOutcome::Outcome::Refused;
        it = files.erase(it);
    }
    return true;
}

// Each copy is on the disk whole before any takes its destination's name. The database's copy is
// made by the check (above).
bool CopyBeside(const StagedFile& file) {
    if (file.kind == Kind::Database) return true;
    const QString part = file.destination + kPartSuffix;
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file.destination).path());
    return CopyFileSynced(file.source, part) == 0;
}

void RemoveParts(const std::vector<StagedFile>& files) {
    for (const StagedFile& file : files) QFile::remove(file.destination + kPartSuffix);
}

// Renames a complete copy over its destination in one step, so the destination is never missing,
// and syncs the folder, so the new name holds after a power cut.
// The database's WAL side files belong to the database being replaced; left behind they would be
// applied to the imported one.
bool MoveIntoPlace(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    if (file.kind == Kind::Database) {
        QFile::remove(file.destination + "-wal");
        QFile::remove(file.destination + "-shm");
    }
    return RenameSynced(part, file.destination) == 0;
}

// A working file under a dated name, the database with what its write-ahead log still holds,
// before anything replaces it; keptAs stays empty when there is none, false when the copy failed.
bool KeepWorkingFile(const QString& working, bool database, QString* keptAs) {
    if (!QFileInfo(working).isFile()) return true;
    const QString dated = DatedSiblingName(working);
    if (!database) {
        if (!QFile::copy(working, dated)) return false;
        *keptAs = dated;
        return true;
    }
    if (!CopyFilePrivately(working, dated)) return false;
    if (QFileInfo(working + "-wal").isFile() && !CopyFilePrivately(working + "-wal", dated + "-wal")) {
        QFile::remove(dated);
        return false;
    }
    *keptAs = dated;
    return true;
}

// The working settings and database whenever one is staged (taken or refused), and every map
// picture about to be replaced. On failure *failedPath names the working file.
bool KeepEveryReplacedFile(const QString& programDir, const std::vector<StagedFile>& files,
                           StagedImportReport& report, QString* failedPath) {
    struct Working {
        StagedFileOutcome& outcome;
        QString path;
        bool database;
    } workingFiles[] = {{report.settings, programDir + kSettingsName, false},
                        {report.database, programDir + kDatabaseName, true}};
    for (Working& working : workingFiles) {
        // Refused settings replace nothing; a refused database's working one is kept all the same,
        // as the notice names both.
        const bool replaces = working.database || working.outcome.outcome != StagedFileOutcome::Outcome::Refused;
        if (working.outcome.stagedPath.isEmpty() || !replaces) continue;
        if (!KeepWorkingFile(working.path, working.database, &working.outcome.previousKeptAs)) {
            *failedPath = working.path;
            return false;
        }
    }
    for (const StagedFile& file : files) {
        QString kept;
        if (file.kind == Kind::MapPicture && !KeepWorkingFile(file.destination, false, &kept)) {
            *failedPath = file.destination;
            return false;
        }
    }
    return true;
}

// A refused staged file may still be all the operator has of a configuration: it leaves the
// staging folder, which is removed, for a dated name beside the program's own.
bool SetAsideRefused(const QString& programDir, const QString& refusedName, StagedFileOutcome& outcome) {
    if (outcome.outcome != StagedFileOutcome::Outcome::Refused) return true;
    const QString aside = DatedSiblingName(programDir + refusedName);
    if (std::rename(QFile::encodeName(outcome.stagedPath).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    MakeFilePrivate(aside);
    outcome.keptAs = aside;
    return true;
}

// The record-disk list of imported settings names the other PC's drives; keep this PC's.
void AdaptRecordDisks(const QString& settingsPath, const QStringList& fixedRoots) {
    TXmlDoc doc;
    if (!doc.LoadFile(settingsPath.toStdString())) return;
    const char* path[] = {"Config", "Path", "RecordConfig", "Disk"};
    for (const char* name : path) {
        if (!doc.FindElement(name)) return;
        if (std::string(name) != "Disk") doc.EnterElement();
    }
    const QString disks = QString::fromUtf8(doc.GetText());
    if (disks.isEmpty()) return;
    const QString adapted = RemoveMissingDriveLetters(disks, fixedRoots);
    if (adapted == disks) return;
    if (doc.SetTextAt(doc.GetElementIndex(), adapted.toStdString())) doc.SaveFile(settingsPath.toStdString());
}

StagedImportResult PutInPlace(const QString& programDir, const QStringList& fixedRoots,
                              const std::vector<StagedFile>& files, StagedImportReport& report) {
    for (const StagedFile& file : files) {
        if (!MoveIntoPlace(file)) {
            VTRACE("Import rename %s failed\n", qPrintable(file.destination));
            report.failedPath = file.source;
            return StagedImportResult::MoveFailed;
        }
        if (file.kind == Kind::Settings) {
            report.settings.outcome = StagedFileOutcome::Outcome::Taken;
            AdaptRecordDisks(file.destination, fixedRoots);
        }
        if (file.kind == Kind::Database) report.database.outcome = StagedFileOutcome::Outcome::Taken;
    }
    const std::pair<StagedFileOutcome*, const char*> refusable[] = {{&report.settings, "Systemcfg-staged.xml"},
                                                                    {&report.database, "SysConfig-staged.mdb"}};
    for (const auto& [outcome, refusedName] : refusable) {
        if (SetAsideRefused(programDir, refusedName, *outcome)) continue;
        VTRACE("Import: refused %s could not be set aside\n", qPrintable(outcome->stagedPath));
        report.failedPath = outcome->stagedPath;
        return StagedImportResult::MoveFailed;
    }
    return StagedImportResult::Applied;
}

}  // namespace

StagedImportResult ApplyStagedImport(const QString& programDir, const QStringList& fixedRoots,
                                     const QString& scriptPath, StagedImportReport* given) {
    const QString staging = programDir + kStagingFolder;
    StagedImportReport ignored;
    StagedImportReport& report = given ? *given : ignored;
    report = {};
    const QString stagingFolder = programDir + QString::fromLatin1(kStagingFolder).chopped(1);
    switch (StateOf(stagingFolder)) {
    case FolderState::Missing: return StagedImportResult::NothingStaged;
    case FolderState::NotAFolder:
        // A link (or a file) in the staging folder's place: nothing is imported from what it names,
        // and nothing is deleted through it.
        report.refusedLink = stagingFolder;
        return StagedImportResult::LinkRefused;
    case FolderState::Folder: break;
    }
    if (StateOf(staging + "Map") == FolderState::NotAFolder) report.refusedLink = staging + "Map";
    std::vector<StagedFile> files = CollectStagedFiles(staging, programDir);
    if (!CheckStagedFiles(files, scriptPath, report)) {
        RemoveParts(files);
        QFile::remove(programDir + kDatabaseName + kPartSuffix);
        return StagedImportResult::CopyFailed;
    }
    for (const StagedFile& file : files) {
        if (!CopyBeside(file)) {
            VTRACE("Import CopyFile %s failed\n", qPrintable(file.source));
            RemoveParts(files);
            report.failedPath = file.source;
            return StagedImportResult::CopyFailed;
        }
    }
    if (!KeepEveryReplacedFile(programDir, files, report, &report.failedPath)) {
        VTRACE("Import: %s could not be kept under a dated name\n", qPrintable(report.failedPath));
        RemoveParts(files);
        return StagedImportResult::CopyFailed;
    }
    const StagedImportResult result = PutInPlace(programDir, fixedRoots, files, report);
    // On any failure the staging folder stays whole, so the next start imports it again.
    if (result == StagedImportResult::MoveFailed)
        RemoveParts(files);
    else if (!RemoveStagingFolder(programDir))
        VTRACE("Import: the staging folder %s could not be removed whole\n", qPrintable(staging));
    return result;
}
