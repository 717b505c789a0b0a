/*
 * Covers how drive letters become folders, how text is converted to and from UTF-8, and how a
 * folder under an unmounted mount point is recognised. The drive tests work in a temporary program
 * folder and reload the drive map after each change of folder or Drives.ini, before they look
 * anything up. The mount tests first pass the table texts in directly, then point the lookup at a
 * temporary fstab and change it between calls. Steps that need a real mount are left out where
 * mounting fails.
 */
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/MountTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <optional>

namespace {
// Writes the whole ini and reloads the map, so lookups after the call see the new body. A failed
// ASSERT here only leaves this helper; the calling test goes on.
void writeDrivesIni(const TempProgramDir& dir, const QByteArray& body) {
    QFile f(dir.file("Drives.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    ReloadDriveMap();
}
}  // namespace

TEST(Drives, DefaultMapsOnlyCBesideTheProgram) {
    TempProgramDir dir;
    // Without a reload, a map loaded by an earlier test for another program folder could still
    // answer.
    ReloadDriveMap();
    EXPECT_EQ(DriveFolder('C'), dir.path() + "C/");
    EXPECT_EQ(DriveFolder('c'), dir.path() + "C/");
    EXPECT_TRUE(DriveFolder('D').isEmpty());
    EXPECT_EQ(GetMappedDriveRoots(), QStringList{"C:\\"});
}

TEST(Drives, PathsOfTheWindowsFormBecomeNative) {
    TempProgramDir dir;
    TempDir disk;
    // D is absolute, E is relative and resolves against the program folder, and the comma in G
    // must stay part of the path instead of splitting the value into a list.
    writeDrivesIni(dir, "[Drives]\nD=" + disk.path().toUtf8() + "\nE=rel/e\nG=/mnt/a,b\n");
    // The ini has no C entry, so C keeps its default folder. The expected folders end in a slash,
    // which lets the cases append the rest directly.
    const QString c = dir.path() + "C/";
    const QString d = disk.path();
    const QString e = dir.path() + "rel/e/";
    struct Case { QString in, out; } cases[] = {
        {"D:\\VOV\\Record\\Normal", d + "VOV/Record/Normal"},
        {"D:\\VOV\\Record\\Normal\\", d + "VOV/Record/Normal/"},
        {"d:/VOV/Record/Alarm", d + "VOV/Record/Alarm"},
        {"c:\\DiskServerLog", c + "DiskServerLog"},
        {"C:\\VOV_LOG\\", c + "VOV_LOG/"},
        {"C:\\", c},
        {"C:", c},
        {"E:\\x", e + "x"},
        {"D:\\VOV\\.\\Record\\..\\Alarm\\", d + "VOV/Alarm/"},
        {"D:\\..\\..\\etc\\passwd", d + "etc/passwd"},  // ".." at a drive's root stays there
        {"D:\\VOV\\\\Record", d + "VOV/Record"},
        {"G:\\x", "/mnt/a,b/x"},
        {"F:\\VOV\\Record", QString()},  // unmapped letter: unusable
        {"Skin\\vista\\Login_config.ini", "Skin/vista/Login_config.ini"},
        {"/tmp/a", "/tmp/a"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNativePath(c.in), c.out) << c.in.toStdString();
    // F is missing because only mapped letters are listed, and the default C is listed along with
    // those from the ini.
    EXPECT_EQ(GetMappedDriveRoots(), (QStringList{"C:\\", "D:\\", "E:\\", "G:\\"}));

    // What the operator is shown for a root: its folder beside the letter.
    const struct { QString root, shown; } shown[] = {
        {"C:\\", "C:\\  " + dir.path() + "C"},
        {"G:\\", "G:\\  /mnt/a,b"},
        {"F:\\", "F:\\"},  // unmapped: the letter alone
        {"", ""},
    };
    for (const auto& c : shown) EXPECT_EQ(DriveRootWithFolder(c.root), c.shown) << c.root.toStdString();
}

TEST(Drives, ExplicitCEntryReplacesTheDefault) {
    TempProgramDir dir;
    TempDir disk;
    // The keys 9 and AB are not single letters, so they add no drive: the roots below still hold C
    // alone.
    writeDrivesIni(dir, "[Drives]\nC=" + disk.path().toUtf8() + "\n9=/x\nAB=/y\n");
    EXPECT_EQ(DriveFolder('C'), disk.path());
    EXPECT_EQ(GetMappedDriveRoots(), QStringList{"C:\\"});
}

TEST(Drives, SpaceComesFromTheMappedFileSystem) {
    TempProgramDir dir;
    ReloadDriveMap();
    // A mapped letter without a folder gives -1, the same answer as the unmapped Q below, so
    // callers can tell "unknown" from a full disk's 0.
    EXPECT_EQ(DriveFreeBytes('C'), -1);  // the folder does not exist yet
    ASSERT_TRUE(QDir().mkpath(DriveFolder('C')));
    const int64_t total = DriveTotalBytes('C');
    const int64_t free = DriveFreeBytes('C');
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    EXPECT_EQ(DriveFreeBytes('Q'), -1);
}

TEST(CodePage, ConversionsAreUtf8RoundTrips) {
    const QString text = QString::fromUtf8("Kamera Süd 北门 שער");
    const std::string bytes = WideToAnsi(text);
    // The literal is split after \xbc because a hex escape takes as many hex digits as follow, and
    // the d of "Süd" would be read as one of them.
    EXPECT_EQ(bytes, std::string("Kamera S\xc3\xbc" "d \xe5\x8c\x97\xe9\x97\xa8 \xd7\xa9\xd7\xa2\xd7\xa8"));
    EXPECT_EQ(AnsiToWide(bytes), text);
    EXPECT_EQ(AnsiToWide(bytes.c_str()), text);
    EXPECT_EQ(Utf8ToCString(bytes.c_str()), text);
    EXPECT_TRUE(AnsiToWide(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_TRUE(Utf8ToCString(nullptr).isEmpty());
    // The byte 0xff can't occur in UTF-8, so it decodes to the replacement character U+FFFD, whose
    // UTF-8 form is ef bf bd.
    EXPECT_EQ(AnsiToWide(std::string("a\xff")), QString::fromUtf8("a\xef\xbf\xbd"));
}

// The folder is matched against whole path components of the mount points in fstab, and the
// mounted table decides whether the disk is there. With /mnt/archive mounted, /mnt/archive/inner/x
// still names /mnt/archive/inner, because that nested disk is missing.
TEST(MountTableTest, AFolderOnAnFstabMountPointThatIsNotMountedIsNamed) {
    // The text mixes what a parser has to cope with: a comment, a swap line without a mount point,
    // leading blanks and tabs between fields, and a space in a path written as the octal escape
    // \040.
    const QByteArray fstab = "# comment /mnt/commented\n"
                             "UUID=1 / ext4 defaults 0 1\n"
                             "UUID=2 none swap sw 0 0\n"
                             "\t LABEL=archive  /mnt/archive  ext4  noauto  0  2\n"
                             "LABEL=spaced /mnt/my\\040disk ext4 noauto 0 2\n"
                             "LABEL=nested /mnt/archive/inner ext4 noauto 0 2\n";
    // These lines have the layout of /proc/self/mountinfo: the fourth field is the root inside the
    // file system and the fifth is the mount point, which carries the same \040 escape.
    const QByteArray none = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    const QByteArray archive = none + "90 22 8:17 / /mnt/archive rw,relatime shared:40 - ext4 /dev/sdb1 rw\n";
    const QByteArray spaced = none + "91 22 8:33 / /mnt/my\\040disk rw shared:41 - ext4 /dev/sdc1 rw\n";
    const struct {
        const char* folder;
        const QByteArray& mounted;
        const char* unmounted;
    } cases[] = {
        {"/mnt/archive", none, "/mnt/archive"},           // the empty mount point itself
        {"/mnt/archive/vantrel/", none, "/mnt/archive"},  // a folder on the disk
        {"/mnt/archive/vantrel", archive, ""},            // mounted
        {"/mnt/archive/inner/x", archive, "/mnt/archive/inner"},
        {"/mnt/archived", none, ""},                      // a neighbour, not below it
        {"/srv/vantrel", none, ""},                       // only the root above it
        {"/mnt/commented/x", none, ""},
        {"/mnt/my disk/x", none, "/mnt/my disk"},
        {"/mnt/my disk/x", spaced, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnmountedMountPointOver(c.folder, fstab, c.mounted), QString(c.unmounted)) << c.folder;
}

// This machine's tables are kept between asks and read again only once they changed: whatever
// happens between two asks is seen at the second. fstab gains or loses the disk's line, is edited
// in place at once to a text of the same length (within one step of the file system's clock), is
// replaced by a new file or removed; the disk is mounted and unmounted.
TEST(MountTableTest, WhatChangesBetweenTwoAsksIsSeenAtTheSecond) {
    TempDir dir;
    const QString folder = dir.file("archive");
    // The equal length makes the two fstab texts equally long, so a size comparison alone can't
    // reveal the edit.
    const QString neighbour = dir.file("archivf");  // a name of the same length
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fstab = dir.file("fstab");
    const QByteArray root = "UUID=0a1b2c3d / ext4 errors=remount-ro 0 1\n";
    const auto line = [](const QString& point) {
        return "LABEL=archive " + QFile::encodeName(point) + " ext4 noauto,nofail 0 2\n";
    };
    // Truncates and rewrites the same file, so its inode stays; the rename in the next helper puts
    // a different file under the name.
    const auto writeInPlace = [&](const QByteArray& text) {
        QFile file(fstab);
        return file.open(QIODevice::ReadWrite) && file.resize(0) && file.write(text) == text.size();
    };
    const auto replace = [&](const QByteArray& text) {
        QFile file(fstab + ".new");
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
        file.close();
        return std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(fstab).constData()) == 0;
    };
    std::optional<SmallDisk> disk;
    const auto mount = [&] {
        disk.emplace(folder, "1m");
        return disk->mounted();
    };
    ASSERT_TRUE(writeInPlace(root));
    SetFstabPath(fstab);
    // A failed ASSERT returns from the test early, and the destructor still resets the path so
    // that later tests don't read this temporary fstab.
    struct Restore {
        ~Restore() { SetFstabPath({}); }
    } restore;
    // This first ask loads the tables, so the steps below test whether a kept copy is noticed to
    // be out of date.
    EXPECT_EQ(UnmountedMountPointOver(folder), QString());
    // Tries a mount once to learn whether this machine allows it, then unmounts so the steps start
    // with no disk.
    const bool canMount = mount();
    disk.reset();
    // The steps build on each other, so their order matters. Both mounting steps can be left out
    // together, because the disk is unmounted again before the next edit and fstab is the same
    // either way.
    const struct {
        const char* name;
        std::function<bool()> change;
        QString unmounted;
        bool mounts;
    } steps[] = {
        {"the disk's line added", [&] { return writeInPlace(root + line(folder)); }, folder, false},
        {"the disk mounted", mount, QString(), true},
        {"the disk unmounted", [&] { disk.reset(); return true; }, folder, true},
        {"the line edited in place to name another folder", [&] { return writeInPlace(root + line(neighbour)); },
         QString(), false},
        {"edited back in place", [&] { return writeInPlace(root + line(folder)); }, folder, false},
        {"a new file without the line put in its place", [&] { return replace(root); }, QString(), false},
        {"a new file with it", [&] { return replace(root + line(folder)); }, folder, false},
        {"removed", [&] { return QFile::remove(fstab); }, QString(), false},
    };
    for (const auto& step : steps) {
        if (step.mounts && !canMount) continue;  // mounting needs root
        ASSERT_TRUE(step.change()) << step.name;
        EXPECT_EQ(UnmountedMountPointOver(folder), step.unmounted) << step.name;
        // Nothing changed since the line above, so this ask must give the same answer, here for a
        // folder below the mount point.
        EXPECT_EQ(UnmountedMountPointOver(folder + "/day"), step.unmounted) << step.name << ", asked again";
    }
}

TEST(Drives, TheLetterOfAFileAndWhetherItsFolderIsThere) {
    TempProgramDir dir;
    TempDir disk;
    ASSERT_TRUE(QDir().mkdir(disk.path() + "e"));
    // E lies inside D's folder, so a file under e/ matches both letters, while F points to a
    // folder that is never created.
    writeDrivesIni(dir, "[Drives]\nD=" + disk.path().toUtf8() + "\nE=" + disk.path().toUtf8() + "e\nF=" +
                            dir.path().toUtf8() + "archive/vantrel\n");
    EXPECT_EQ(DriveLetterOf(disk.path() + "VOV/x.avi"), QChar('D'));
    EXPECT_EQ(DriveLetterOf(disk.path() + "e/VOV/x.avi"), QChar('E'));  // the folder nearest the file
    // "eve" starts with "e" but is another folder, so E must not match and the file falls to D.
    EXPECT_EQ(DriveLetterOf(disk.path() + "eve/x.avi"), QChar('D'));
    EXPECT_TRUE(DriveLetterOf("/elsewhere/x.avi").isNull());
    EXPECT_TRUE(DriveFolderPresent('D'));
    EXPECT_TRUE(DriveFolderPresent('e'));
    EXPECT_FALSE(DriveFolderPresent('F'));  // missing: never made by the program
    EXPECT_FALSE(DriveFolderPresent('G'));  // not mapped
    EXPECT_FALSE(DriveFolderPresent('C'));  // the shipped C is made at the first start
    EXPECT_TRUE(IsShippedDriveFolder('C'));
    EXPECT_FALSE(IsShippedDriveFolder('F'));
    ReloadDriveMap();
}
