// A record start's look at whether each record disk is there: its folder, and not the empty mount
// point of a disk that fstab mounts. Ours: DriveFolderPresent, with fstab and the mount table kept
// until they change (a stat of each, and for a disk that fstab names a poll of the mount table).
// Baseline, in the same run: the look as it was, reading fstab at every look, and the mount table
// for a disk that fstab names. Four record disks, one of them an archive disk that a machine-like
// fstab names (not mounted, so both tables count for it).
//   build/bench/bench_disk_look [starts, default 20000]
#include "platform/Drives.h"
#include "platform/MountTable.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const QList<QChar> kDisks = {'C', 'D', 'E', 'F'};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// The look as the program made it before: both tables read at each look.
bool ThereReadingBothTables(QChar letter, const QString& fstabPath) {
    const QString folder = DriveFolder(letter);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const QByteArray fstab = ReadAll(fstabPath);
    const QString cleaned = QDir::cleanPath(folder);
    bool named = false;
    for (const QString& point : FstabMountPoints(fstab))
        named = named || cleaned == point || cleaned.startsWith(point + QLatin1Char('/'));
    if (!named) return true;
    return UnmountedMountPointOver(folder, fstab, ReadAll(QStringLiteral("/proc/self/mountinfo"))).isEmpty();
}

// Microseconds per record start, each start looking at every disk; `present` counts what it found.
template <class Look>
double MicrosecondsPerStart(int starts, Look look, int& present) {
    present = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < starts; ++i)
        for (QChar letter : kDisks) present += look(letter);
    return double(timer.nsecsElapsed()) / 1000.0 / starts;
}

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    const QString root = home.path() + QLatin1Char('/');
    QFile ini(root + QStringLiteral("Drives.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("[Drives]\n");
    for (QChar letter : kDisks) {
        const QString folder = root + QStringLiteral("disk") + letter;
        QDir().mkpath(folder);
        ini.write(QStringLiteral("%1=%2\n").arg(letter).arg(folder).toUtf8());
    }
    ini.close();
    const QString fstabPath = root + QStringLiteral("fstab");
    QFile fstab(fstabPath);
    if (!fstab.open(QIODevice::WriteOnly)) return 1;
    fstab.write("# /etc/fstab: static file system information.\n"
                "# <file system> <mount point>   <type>  <options>       <dump>  <pass>\n"
                "UUID=0a1b2c3d-1111 /               ext4    errors=remount-ro 0       1\n"
                "UUID=0a1b2c3d-2222 /boot/efi       vfat    umask=0077      0       1\n"
                "UUID=0a1b2c3d-3333 /home           ext4    defaults        0       2\n"
                "UUID=0a1b2c3d-4444 none            swap    sw              0       0\n"
                "/dev/sr0        /media/cdrom0   udf,iso9660 user,noauto 0       0\n"
                "LABEL=archive " + QFile::encodeName(root + QStringLiteral("diskF")) + " ext4 noauto,nofail 0 2\n");
    fstab.close();
    // A machine's fstab was written long before: one written within the file system's clock step of
    // a look is read again at each look until it is older than that.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    SetProgramDirOverride(root);
    ReloadDriveMap();
    SetFstabPath(fstabPath);

    int oursPresent = 0, basePresent = 0;
    MicrosecondsPerStart(starts / 10 + 1, DriveFolderPresent, oursPresent);  // warm both
    const double base = MicrosecondsPerStart(
        starts, [&](QChar letter) { return ThereReadingBothTables(letter, fstabPath); }, basePresent);
    const double ours = MicrosecondsPerStart(starts, DriveFolderPresent, oursPresent);
    if (oursPresent != basePresent) {
        std::fprintf(stderr, "the two looks disagree: %d and %d disks there\n", oursPresent, basePresent);
        return 1;
    }
    std::printf("record starts %d, %d disks each, %d of them there\n", starts, int(kDisks.size()),
                oursPresent / starts);
    std::printf("look kept until the tables change:  %.2f us a start\n", ours);
    std::printf("look reading the tables each time:  %.2f us a start\n", base);
    std::printf("ratio kept / read each time %.3f\n", ours / base);
    SetFstabPath({});
    return 0;
}
