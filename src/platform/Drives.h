#pragma once
// Drive letters stay in every file format ("D:\VOV\Record\Normal", "C:\VOV_LOG\").
// Drives.ini beside the program maps each letter to a folder:
//   [Drives]
//   C=/var/lib/vantrel/C
// Without an entry for C, C maps to <program folder>/C. Only mapped letters are "fixed drives".
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// The folder a letter maps to, ending in "/"; empty when the letter is not mapped.
QString DriveFolder(QChar letter);

// The mapped letters in order, as roots "C:\", "D:\" ...
QStringList GetMappedDriveRoots();

// A drive root as the operator is shown it: the letter means nothing on this system, so the
// folder it maps to stands beside it ("C:\  /var/lib/vantrel/C"); the root alone when unmapped.
QString DriveRootWithFolder(const QString& root);

// Turns a drive-letter path, as the files and settings keep it, into a native one: "X:\a\b" -> <folder of X>/a/b.
// Paths without a drive letter only get their backslashes turned into slashes.
// A path on an unmapped letter stays recognisable but unusable (returned empty).
QString ToNativePath(const QString& path);

// Whether the letter's folder is there to keep recordings: mapped, an existing folder, and not on
// a disk that /etc/fstab mounts but that is not mounted now (an archive disk's empty mount point).
// The program never makes such a folder: what it wrote there would land on the disk below.
bool DriveFolderPresent(QChar letter);
// The one letter folder the program makes when it is missing: C beside the program, as shipped.
bool IsShippedDriveFolder(QChar letter);
// The mapped letter whose folder holds a native path (the longest such folder); null when none.
QChar DriveLetterOf(const QString& nativePath);

// Free bytes of the file system that holds the letter's folder; -1 when unknown.
int64_t DriveFreeBytes(QChar letter);
int64_t DriveTotalBytes(QChar letter);

// Re-reads Drives.ini (tests change the program folder).
void ReloadDriveMap();
