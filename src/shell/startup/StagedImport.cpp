#include "shell/startup/StagedImport.h"

#include "foundation/MapPictureFiles.h"
#include "foundation/XmlDoc.h"
#include "platform/Trace.h"
#include "shell/startup/DiskLetters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdio>
#include <vector>

namespace {

const char kStagingFolder[] = "SystempConfig/";
const char kPartSuffix[] = ".import-part";

struct StagedFile {
    QString source;
    QString destination;
};

std::vector<StagedFile> CollectStagedFiles(const QString& staging, const QString& programDir) {
    std::vector<StagedFile> files;
    for (const char* name : {"Systemcfg.xml", "SysConfig.mdb"})
        if (QFileInfo(staging + name).isFile()) files.push_back({staging + name, programDir + name});
    // Only files directly in Map/; sub-folders and links to folders are not part of the import.
    // They go to the one folder maps read their pictures from.
    const QDir map(staging + "Map");
    for (const QFileInfo& entry : map.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        files.push_back({entry.filePath(), programDir + kMapFolderName + entry.fileName()});
    return files;
}

bool CopyBeside(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file.destination).path());
    return QFile::copy(file.source, part);
}

void RemoveParts(const std::vector<StagedFile>& files) {
    for (const StagedFile& file : files) QFile::remove(file.destination + kPartSuffix);
}

// Renames a complete copy over its destination in one step, so the destination is never missing.
// The database's WAL side files belong to the database being replaced; left behind they would be
// applied to the imported one.
bool MoveIntoPlace(const StagedFile& file) {
    const QString part = file.destination + kPartSuffix;
    if (file.destination.endsWith("SysConfig.mdb")) {
        QFile::remove(file.destination + "-wal");
        QFile::remove(file.destination + "-shm");
    }
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file.destination).constData()) == 0;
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

StagedImportResult ApplyStagedImport(const QString& programDir, const QStringList& fixedRoots, QString* failedPath) {
    const QString staging = programDir + kStagingFolder;
    if (!QFileInfo(staging).isDir()) return StagedImportResult::NothingStaged;

    const std::vector<StagedFile> files = CollectStagedFiles(staging, programDir);
    for (const StagedFile& file : files) {
        if (!CopyBeside(file)) {
            VTRACE("Import CopyFile %s failed\n", qPrintable(file.source));
            RemoveParts(files);
            if (failedPath) *failedPath = file.source;
            return StagedImportResult::CopyFailed;
        }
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
    }
    if (settingsImported) AdaptRecordDisks(programDir + "Systemcfg.xml", fixedRoots);
    // On any failure the staging folder stays whole, so the next start imports it again.
    if (result == StagedImportResult::MoveFailed)
        RemoveParts(files);
    else
        QDir(staging).removeRecursively();
    return result;
}
