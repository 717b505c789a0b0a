#include "devices/RecordFileRepair.h"

#include "platform/FilesInUse.h"
#include "sdk/media/AviChunkScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

media::AviRepairResult RepairRecordFileLeftCut(const QString& nativePath, const QDateTime& since,
                                               const media::AviRepairOptions& options) {
    // A file gone meanwhile (its day deleted by a disk check) has nothing to repair.
    const QFileInfo info(nativePath);
    if (!info.exists() || IsFileInUse(nativePath) || info.lastModified() >= since)
        return media::AviRepairResult::AlreadyWhole;
    const std::string path = QFile::encodeName(nativePath).toStdString();
    // Nearly every file met is whole: told from its list sizes alone, with no wait for a repair.
    if (media::AviFileIsWhole(path)) return media::AviRepairResult::AlreadyWhole;
    // A recording of the program's own cut before its first picture goes.
    media::AviRepairOptions ownRecording = options;
    ownRecording.removeWhenNoPicture = true;
    return media::RepairAviFile(path, ownRecording);
}
