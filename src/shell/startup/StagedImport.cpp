#include "shell/startup/StagedImport.h"

#include "config/ConfigBackup.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/XmlDoc.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"
#include "shell/startup/DiskLetters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kStagingFolder[] = "SystempConfig/";
const char kPartSuffix[] = ".import-part";
const char kDatabaseName[] = "SysConfig.mdb";
const char kRefusedName[] = "SysConfig-staged.mdb";

struct StagedFile {
    QString source;
    QString destination;
    bool database = false;  // the configuration database (a map picture may bear its name)
};

std::vector<StagedFile> CollectStagedFiles(const QString& staging, const QString& programDir) {
    std::vector<StagedFile> files;
    for (const char* name : {"Systemcfg.xml", kDatabaseName})
        if (QFileInfo(staging + name).isFile())
            files.push_back({staging + name, programDir + name, std::strcmp(name, kDatabaseName) == 0});
    // Only files directly in Map/; sub-folders and links to folders are not part of the import.
    // They go to the one folder maps read their pictures from.
    const QDir map(staging + "Map");
    for (const QFileInfo& entry : map.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        files.push_back({entry.filePath(), programDir + kMapFolderName + entry.fileName()});
    return files;
}

bool IsDatabase(const StagedFile& file) { return file.database; }

// The database holds the logins: its copy is the owner's alone from the first byte on.
bool CopyBeside(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file.destination).path());
    return IsDatabase(file) ? CopyFilePrivately(file.source, part) : QFile::copy(file.source, part);
}

void RemoveParts(const std::vector<StagedFile>& files) {
    for (const StagedFile& file : files) QFile::remove(file.destination + kPartSuffix);
}

// Renames a complete copy over its destination in one step, so the destination is never missing.
// The database's WAL side files belong to the database being replaced; left behind they would be
// applied to the imported one.
bool MoveIntoPlace(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    if (IsDatabase(file)) {
        QFile::remove(file.destination + "-wal");
        QFile::remove(file.destination + "-shm");
    }
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file.destination).constData()) == 0;
}

// A staged database is taken only when it is a configuration of this program, as a restore
// checks it; one that is not leaves the list, to be set aside once the rest is in place.
void CheckStagedDatabase(std::vector<StagedFile>& files, StagedDatabase& database) {
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!IsDatabase(*it)) continue;
        database.stagedPath = it->source;
        if (!configbackup::IsConfigurationDatabase(it->source, &database.refusal)) {
            database.outcome = StagedDatabase::Outcome::Refused;
            files.erase(it);
        }
        return;
    }
}

// The working database under a dated name, with what its write-ahead log still holds, before
// anything replaces it; empty when there is none, false when the copy failed.
bool KeepWorkingDatabase(const QString& working, QString* keptAs) {
    if (!QFileInfo(working).isFile()) return true;
    const QString dated = DatedSiblingName(working);
    if (!CopyFilePrivately(working, dated)) return false;
    if (QFileInfo(working + "-wal").isFile() && !CopyFilePrivately(working + "-wal", dated + "-wal")) {
        QFile::remove(dated);
        return false;
    }
    *keptAs = dated;
    return true;
}

// A refused staged database may still be all the operator has of a configuration: it leaves the
// staging folder, which is removed, for a dated name beside the program's own.
bool SetAsideRefusedDatabase(const QString& programDir, StagedDatabase& database) {
    const QString aside = DatedSiblingName(programDir + kRefusedName);
    if (std::rename(QFile::encodeName(database.stagedPath).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    MakeFilePrivate(aside);
    database.keptAs = aside;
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

}  // namespace

StagedImportResult ApplyStagedImport(const QString& programDir, const QStringList& fixedRoots, QString* failedPath,
                                     StagedDatabase* stagedDatabase) {
    const QString staging = programDir + kStagingFolder;
    if (!QFileInfo(staging).isDir()) return StagedImportResult::NothingStaged;

    std::vector<StagedFile> files = CollectStagedFiles(staging, programDir);
    StagedDatabase ignored;
    StagedDatabase& database = stagedDatabase ? *stagedDatabase : ignored;
    database = {};
    CheckStagedDatabase(files, database);
    for (const StagedFile& file : files) {
        if (!CopyBeside(file)) {
            VTRACE("Import CopyFile %s failed\n", qPrintable(file.source));
            RemoveParts(files);
            if (failedPath) *failedPath = file.source;
            return StagedImportResult::CopyFailed;
        }
    }
    const QString working = programDir + kDatabaseName;
    if (!database.stagedPath.isEmpty() && !KeepWorkingDatabase(working, &database.previousKeptAs)) {
        VTRACE("Import: %s could not be kept under a dated name\n", qPrintable(working));
        RemoveParts(files);
        if (failedPath) *failedPath = working;
        return StagedImportResult::CopyFailed;
    }
    bool settingsImported = false;
    StagedImportResult result = StagedImportResult::Applied;
    for (const StagedFile& file : files) {
        if (!MoveIntoPlace(file)) {
            VTRACE("Import rename %s failed\n", qPrintable(file.destination));
            if (failedPath) *failedPath = file.source;
            result = StagedImportResult::MoveFailed;
            break;
        }
        if (file.destination == programDir + "Systemcfg.xml") settingsImported = true;
        if (IsDatabase(file)) database.outcome = StagedDatabase::Outcome::Taken;
    }
    if (settingsImported) AdaptRecordDisks(programDir + "Systemcfg.xml", fixedRoots);
    if (result == StagedImportResult::Applied && database.outcome == StagedDatabase::Outcome::Refused &&
        !SetAsideRefusedDatabase(programDir, database)) {
        VTRACE("Import: refused %s could not be set aside\n", qPrintable(database.stagedPath));
        if (failedPath) *failedPath = database.stagedPath;
        result = StagedImportResult::MoveFailed;
    }
    // On any failure the staging folder stays whole, so the next start imports it again.
    if (result == StagedImportResult::MoveFailed)
        RemoveParts(files);
    else
        QDir(staging).removeRecursively();
    return result;
}
