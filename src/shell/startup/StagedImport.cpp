#include "shell/startup/StagedImport.h"

#include "config/ConfigBackup.h"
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
#include <cstdio>
#include <sys/stat.h>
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
    // They go to the one folder maps read their pictures from.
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

StagedFileOutcome& OutcomeOf(const StagedFile& file, StagedImportReport& report) {
    return file.kind == Kind::Database ? report.database : report.settings;
}

// Refused files leave the list, to be set aside once the rest is in place.
void CheckStagedFiles(std::vector<StagedFile>& files, StagedImportReport& report) {
    for (auto it = files.begin(); it != files.end();) {
        if (it->kind == Kind::MapPicture) {
            ++it;
            continue;
        }
        StagedFileOutcome& outcome = OutcomeOf(*it, report);
        outcome.stagedPath = it->source;
        if (PassesRestoreCheck(*it, &outcome.refusal)) {
            ++it;
            continue;
        }
        outcome.outcome = StagedFileOutcome::Outcome::Refused;
        it = files.erase(it);
    }
}

// The database holds the logins: its copy is the owner's alone from the first byte on.
bool CopyBeside(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file.destination).path());
    return file.kind == Kind::Database ? CopyFilePrivately(file.source, part) : QFile::copy(file.source, part);
}

void RemoveParts(const std::vector<StagedFile>& files) {
    for (const StagedFile& file : files) QFile::remove(file.destination + kPartSuffix);
}

// Renames a complete copy over its destination in one step, so the destination is never missing.
// The database's WAL side files belong to the database being replaced; left behind they would be
// applied to the imported one.
bool MoveIntoPlace(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    if (file.kind == Kind::Database) {
        QFile::remove(file.destination + "-wal");
        QFile::remove(file.destination + "-shm");
    }
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file.destination).constData()) == 0;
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
                                     StagedImportReport* given) {
    const QString staging = programDir + kStagingFolder;
    if (!QFileInfo(staging).isDir()) return StagedImportResult::NothingStaged;

    StagedImportReport ignored;
    StagedImportReport& report = given ? *given : ignored;
    report = {};
    std::vector<StagedFile> files = CollectStagedFiles(staging, programDir);
    CheckStagedFiles(files, report);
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
    else
        QDir(staging).removeRecursively();
    return result;
}
