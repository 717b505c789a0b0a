/*
 * Exercises the file helpers on real temporary folders reached through Windows-style paths. The
 * fixture writes a Drives.ini that maps D to a scratch folder and reloads the drive map; the tests
 * then pass D: paths to the helpers and inspect the same folder by its native path. The later
 * tests need no mapped D: they cover day folder names and the playing time read from hand-built
 * AVI headers.
 */
#include "common/TempDir.h"
#include "foundation/global.h"
#include "platform/Drives.h"
#include "platform/FilesInUse.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {
// A program folder whose Drives.ini maps D to a second temporary folder.
class GlobalFilesOnDrives : public ::testing::Test {
protected:
    void SetUp() override {
        QFile ini(program.file("Drives.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Drives]\nD=" + disk.path().toUtf8() + "\n");
        ini.close();
        // The ini file must be written and closed before this call, or the map could be read from
        // an incomplete file.
        ReloadDriveMap();
    }
    void TearDown() override { ReloadDriveMap(); }

    // Creates missing parent folders first, since opening a file for writing does not. A failed
    // ASSERT leaves only this helper; the calling test records the failure and carries on.
    void writeFile(const QString& path, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // No separator is added, so the path of the scratch folder has to end in a slash.
    bool exists(const QString& relative) const { return QFileInfo::exists(disk.path() + relative); }

    TempProgramDir program;
    TempDir disk;
};

// Builds just enough of an AVI file for the length reader: the two signatures, the stream tag, the
// rate 24 bytes after the tag and the frame count 32 bytes after it. Numbers are stored low byte
// first, so 1500 becomes DC 05 00 00. Bytes that would fall past the size are dropped: with the
// tag at 100 the count occupies 132 to 135, so a size of 130 loses it and 136 just holds it.
QByteArray aviHead(int vidsAt, uint32_t rate, uint32_t frames, int size) {
    QByteArray bytes(size, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 4, "AVI ");
    bytes.replace(vidsAt, 4, "vids");
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4 && at + i < size; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    put(vidsAt + 24, rate);
    put(vidsAt + 32, frames);
    return bytes.left(size);
}
}  // namespace

TEST_F(GlobalFilesOnDrives, FixedDrivesAreTheMappedLetters) {
    QStringList roots{"stale"};
    EXPECT_TRUE(GetFixedDrives(roots));
    // The stale entry is gone, so the list is replaced rather than extended. C is reported
    // although the ini names only D.
    EXPECT_EQ(roots, (QStringList{"C:\\", "D:\\"}));
}

TEST_F(GlobalFilesOnDrives, FolderCreationThroughTheDriveMap) {
    CreateAllDirectories("D:\\a\\b\\c\\");
    EXPECT_TRUE(exists("a/b/c"));
    // Without a trailing backslash the last part is taken as a file name and not created, unlike
    // in CreateDirectoryPath, which creates the last part either way.
    CreateAllDirectories("D:\\x\\y\\z");
    EXPECT_TRUE(exists("x/y"));
    EXPECT_FALSE(exists("x/y/z"));
    EXPECT_TRUE(CreateDirectoryPath("D:\\p\\q\\r"));
    EXPECT_TRUE(CreateDirectoryPath("D:\\s\\t\\"));
    EXPECT_TRUE(exists("p/q/r"));
    EXPECT_TRUE(exists("s/t"));
    EXPECT_TRUE(CreateDirectoryPath("D:\\VOV\\Record\\Normal"));
    EXPECT_TRUE(QFileInfo(disk.path() + "VOV/Record/Normal").isDir());

    struct Case { std::string path; bool exists; } cases[] = {
        {"D:\\p\\q", true}, {"D:\\p\\q\\", true}, {"D:\\", true}, {"D:\\nothing", false}, {"F:\\p", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
    writeFile(disk.path() + "file.txt");
    EXPECT_FALSE(DirectoryExists("D:\\file.txt"));

    // An unmapped letter creates nothing anywhere.
    EXPECT_FALSE(CreateDirectoryPath("F:\\VOV"));
    CreateAllDirectories("F:\\VOV\\");
    EXPECT_FALSE(QFileInfo::exists("VOV"));
}

TEST_F(GlobalFilesOnDrives, CleanupEmptiesTheFolderButKeepsItAndFilesBeingWritten) {
    const QString day = disk.path() + "VOV/Record/Normal/cam(10.0.0.5_554)/2014_03_09/";
    writeFile(day + "10.0.0.5_554_CH01_10_00_00.avi");
    writeFile(day + "readonly.avi");
    QFile::setPermissions(day + "readonly.avi", QFile::ReadOwner);
    writeFile(day + ".hidden/inner.avi");
    writeFile(day + "locked/inner.avi");
    // An ordinary user cannot delete the contents of a folder without write permission, so the
    // cleanup has to get past that before the inner file can go.
    QFile::setPermissions(day + "locked", QFile::ReadOwner | QFile::ExeOwner);
    TempDir outside;
    writeFile(outside.file("keep.avi"));
    ASSERT_TRUE(QFile::link(outside.path(), day + "link"));

    CleanupDirectory("D:\\VOV\\Record\\Normal\\cam(10.0.0.5_554)\\2014_03_09");
    EXPECT_TRUE(QFileInfo(day).isDir());
    EXPECT_TRUE(QDir(day).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_TRUE(QFile::exists(outside.file("keep.avi")));  // a link is removed, never followed

    writeFile(day + "a/recording.avi");
    writeFile(day + "a/old.avi");
    writeFile(day + "b/old.avi");
    {
        // The inner block limits the mark to this one cleanup call.
        FileInUseGuard recording(day + "a/recording.avi");
        CleanupDirectory("D:\\VOV\\Record\\Normal\\cam(10.0.0.5_554)\\2014_03_09\\");
    }
    EXPECT_TRUE(QFile::exists(day + "a/recording.avi"));
    EXPECT_FALSE(QFile::exists(day + "a/old.avi"));
    // Folder b held nothing in use and goes completely, while a stays because the marked recording
    // is still inside it.
    EXPECT_FALSE(QFileInfo::exists(day + "b"));

    // The guard is out of scope by now, so the recording survives only if an empty path and an
    // unmapped letter clean nothing.
    CleanupDirectory("");
    CleanupDirectory("F:\\VOV");
    EXPECT_TRUE(QFile::exists(day + "a/recording.avi"));
}

TEST_F(GlobalFilesOnDrives, DeleteDirectoryTreeClearsAWorkingFolder) {
    const QString work = disk.path() + "SystempConfig/";
    writeFile(work + "Systemcfg.xml");
    writeFile(work + "sub/deeper/SysConfig.mdb");
    DeleteDirectoryTree("D:\\SystempConfig");
    // Despite the name, the top folder itself remains; its files and subfolders are gone.
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    DeleteDirectoryTree("D:\\missing");  // nothing to list: left alone
}

TEST(GlobalFiles, DayFolderNames) {
    struct Case { const char* name; int value; } cases[] = {
        {"2014_03_09", 20140309}, {"2005_04_28", 20050428}, {"2014-03-09", 20140309},
        {"2014_03_0", 0}, {"2014_03_099", 0}, {"", 0}, {"2014_ab_09", 2014}, {"abcd_ef_gh", 0},
    };
    // Names that are not ten characters long give 0. With the separators left out, reading stops
    // at the first non-digit, so 2014_ab_09 yields 2014, which is neither zero nor a full date.
    for (const auto& c : cases) EXPECT_EQ(ParseDateFolderName(c.name), c.value) << c.name;
}

TEST(GlobalFiles, AviLengthFromTheStreamHeader) {
    TempProgramDir program;
    // Reloading makes the map follow this program folder instead of an ini from an earlier test.
    // The last part of the test relies on C: leading to the folder C in it.
    ReloadDriveMap();
    // The seconds are frames divided by frames per second, and the rate is in millionths: 50000000
    // means 50 fps, so 1500 frames last 30 seconds.
    struct Case { const char* what; QByteArray bytes; bool ok; int seconds; } cases[] = {
        {"25 fps from the rate", aviHead(108, 25000000, 1500, 2048), true, 60},
        {"rate below one million means 25 fps", aviHead(108, 999999, 1500, 2048), true, 60},
        {"50 fps", aviHead(108, 50000000, 1500, 400), true, 30},
        {"no frames", aviHead(108, 25000000, 0, 400), false, 0},
        {"no stream header", QByteArray(2048, 'a'), false, 0},
        {"header beyond the first 1020 bytes", aviHead(1020, 25000000, 1500, 2048), false, 0},
        {"file ends inside the header", aviHead(100, 25000000, 1500, 130), false, 0},
        {"file ends right after the length", aviHead(100, 25000000, 1500, 136), true, 60},
        {"empty file", QByteArray(), false, 0},
    };
    for (const auto& c : cases) {
        QFile f(program.file("rec.avi"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Starting at -1 shows that a failed read sets the result to 0 rather than leaving it
        // alone.
        int seconds = -1;
        EXPECT_EQ(GetReocrdFileTotalTime(program.file("rec.avi"), seconds), c.ok) << c.what;
        EXPECT_EQ(seconds, c.seconds) << c.what;
    }
    int seconds = -1;
    EXPECT_FALSE(GetReocrdFileTotalTime(program.file("missing.avi"), seconds));
    EXPECT_EQ(seconds, 0);
    // Drive-letter paths are read through the drive map.
    QDir().mkpath(program.file("C/VOV"));
    QFile f(program.file("C/VOV/a.avi"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aviHead(108, 25000000, 250, 512));
    f.close();
    EXPECT_TRUE(GetReocrdFileTotalTime("C:\\VOV\\a.avi", seconds));
    EXPECT_EQ(seconds, 10);
}
