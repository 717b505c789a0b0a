#include "devices/RecordFileRepair.h"

#include "platform/FilesInUse.h"
#include "sdk/media/AviChunkScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
const QDateTime g_processStart = QDateTime::currentDateTimeUtc();
}  // namespace

const QDateTime& ProcessStartTime() { return g_processStart; }

media::AviRepairResult RepairRecordFileLeftCut(const QString& nativePath, const QDateTime& since,
                                               const media::AviRepairOptions& options) {
    // A file gone meanwhile (its day deleted by a disk check) has nothing to repair.
    const QFileInfo info(nativePath);
    if (!info.exists() || IsFileInUse(nativePath) || info.lastModified() >= since)
        return media::AviRepairResult::AlreadyWhole;
    const std::string path = QFile::encodeName(nativePath).toStdString();
    if (media::AviFileIsWhole(path)) return media::AviRepairResult::AlreadyWhole;
    return media::RepairAviFile(path, options);
}
