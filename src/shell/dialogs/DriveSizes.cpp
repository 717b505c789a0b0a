/*
 * Fetches the total and free bytes of a drive letter, from a replaceable provider or the platform,
 * and formats byte counts for display.
 */
#include "shell/dialogs/DriveSizes.h"

#include "platform/Drives.h"

namespace {

DriveSizeProvider& Provider() {
    static DriveSizeProvider provider;
    return provider;
}

}  // namespace

void SetDriveSizeProvider(DriveSizeProvider provider) { Provider() = std::move(provider); }

DriveSize QueryDriveSize(QChar letter) {
    if (Provider()) return Provider()(letter);
    return {DriveTotalBytes(letter), DriveFreeBytes(letter)};
}

QString FormatDriveSize(int64_t bytes) {
    const double gigabytes = bytes < 0 ? 0.0 : double(bytes) / double(1LL << 30);
    // 536870912 bytes are 0.5 here and print as "512.00 M"; exactly 2^30 bytes print as "1.00 GB".
    if (gigabytes < 1.0) return QString::asprintf("%.2f M", gigabytes * 1024.0);
    return QString::asprintf("%.2f GB", gigabytes);
}

uint64_t WholeMegabytes(int64_t bytes) { return bytes < 0 ? 0 : uint64_t(bytes) >> 20; }
