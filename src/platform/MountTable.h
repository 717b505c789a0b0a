#pragma once
// Whether a folder lies on a disk that the machine mounts at a fixed place (/etc/fstab) but that is
// not mounted now. Such a folder, or the empty mount point itself, is a folder of the disk below:
// what is written there lands on the wrong disk and hides once the right one is mounted over it.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The mount points an fstab text names (comments, swap and the root left out), unescaped.
QStringList FstabMountPoints(const QByteArray& fstab);
// The mount points of a /proc/<pid>/mountinfo text, unescaped.
QStringList MountedPoints(const QByteArray& mountinfo);
// The mount point at or above the folder that fstab names and mountinfo does not hold; empty when
// every such mount point is mounted. Folder and mount points are absolute paths.
QString UnmountedMountPointOver(const QString& folder, const QByteArray& fstab, const QByteArray& mountinfo);
// The same over this machine's tables. A record start asks it for every record disk, so both are
// kept as last read: fstab is read again when its stat changed, the mount table when the kernel
// marks it changed (poll() on /proc/self/mountinfo). A change is seen at the next ask.
QString UnmountedMountPointOver(const QString& folder);

// Tests read their own fstab in place of /etc/fstab (the machine's configuration); empty restores it.
void SetFstabPath(const QString& path);
