#pragma once
// Sizes of the record disks as the local settings page shows them, and where it gets them from:
// the file system of each drive letter's folder unless a test sets its own provider.
#include <QtCore/QChar>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

struct DriveSize {
    int64_t totalBytes = -1;  // -1: unknown
    int64_t freeBytes = -1;
};

using DriveSizeProvider = std::function<DriveSize(QChar letter)>;

// An empty function restores the file system's own figures.
void SetDriveSizeProvider(DriveSizeProvider provider);
DriveSize QueryDriveSize(QChar letter);

// "%.2f GB" in units of 2^30 bytes; below 1 GB "%.2f M" in units of 2^20 bytes. Unknown (< 0) is
// shown as 0.
QString FormatDriveSize(int64_t bytes);

// Whole megabytes of a byte count (0 for unknown).
uint64_t WholeMegabytes(int64_t bytes);
