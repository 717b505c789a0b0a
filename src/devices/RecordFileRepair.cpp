#include "devices/RecordFileRepair.h"

#include "platform/FilesInUse.h"
#include "sdk/media/AviChunkScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QDateTime g_processStart = QDateTime::currentDateTimeUtc();

// A recording the power went out on before its first picture reached the disk: nothing at all,
// or a record file's headers and no picture. No player opens it and nothing is lost with it.
// Bytes that are no record file are not the program's to judge and stay.
bool HoldsNoPicture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool none = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (info.st_size == 0) {
            none = true;
        } else {
            const media::AviLayout layout = media::ScanAviFile(fd);
            none = layout.valid && layout.chunks.empty();
        }
    }
    ::close(fd);
    return none;
}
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
    if (HoldsNoPicture(path))
        return QFile::remove(nativePath) ? media::AviRepairResult::HeldNothing : media::AviRepairResult::Failed;
    return media::RepairAviFile(path, options);
}
