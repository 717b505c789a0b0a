/*
 * Tests TLog on real files with the clock held still, so that file names and time stamps can be
 * compared literally. A fixture gives each test a temporary program folder whose C drive stands
 * behind the "C:\" paths passed to Open. Open makes a day folder and a file named after the
 * current second, and Write then appends to that file. The later tests cover what an entry must
 * survive: excess length, two threads writing at once, and a size bound that moves older entries
 * to a second file.
 */
#include "foundation/Log.h"

#include "common/TempDir.h"
#include "platform/Drives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

// std::tm counts years from 1900 and months from 0, so 2026 and 12 are stored as 126 and 11.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies; a fixed 0 or 1 could shift the hour
    // in some time zones.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which several tests
    // expect.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The program folder's C drive, with the base folder "C:\DiskServerLog" present.
struct LogFixture : ::testing::Test {
    TempProgramDir dir;
    QString base;
    TLog log;
    void SetUp() override {
        // The temporary folder already exists here, because members are built before SetUp runs.
        // Drives must be reloaded before DriveFolder is asked, or the path could belong to an
        // earlier folder.
        ReloadDriveMap();
        base = DriveFolder('C') + "DiskServerLog";
        ASSERT_TRUE(QDir().mkpath(base));
        // A fixed moment also makes two calls of Open fall within the same second.
        log.SetClock([] { return LocalMoment(2026, 12, 14, 8, 15, 3); });
    }
    void TearDown() override { ReloadDriveMap(); }
};

}  // namespace

TEST_F(LogFixture, OpenCreatesDayFolderAndEmptyFileOfTheSecond) {
    std::string folder = "C:\\DiskServerLog";
    ASSERT_EQ(log.Open(folder), 1);
    // Open changes the caller's string: it adds the closing separator if there is none.
    EXPECT_EQ(folder, "C:\\DiskServerLog\\");
    EXPECT_EQ(log.FolderPath(), "C:\\DiskServerLog\\2026-12-14\\");
    const QString file = base + "/2026-12-14/20261214081503.txt";
    EXPECT_EQ(QFile::decodeName(log.FilePath().c_str()), file);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(ReadAll(file), QByteArray());

    log.Write(2, "free %d MB", 1500);
    log.Write(0, "%s", "second");
    // An entry is the stamp, the number directly after the bracket, a space, the text and two line
    // ends.
    EXPECT_EQ(ReadAll(file), QByteArray("[2026-12-14 08:15:03]2 free 1500 MB\r\n\r\n"
                                        "[2026-12-14 08:15:03]0 second\r\n\r\n"));

    // A second open within the same second names the same file and empties it.
    ASSERT_EQ(log.Open(folder), 1);
    EXPECT_EQ(ReadAll(file), QByteArray());
}

// Open creates the day folder but never the base folder, so a missing base or a drive without a
// folder is a failure.
TEST_F(LogFixture, OpenFailsWithoutBaseFolderAndCreatesNothing) {
    std::string missing = "C:\\NoSuchLog\\";
    EXPECT_EQ(log.Open(missing), 0);
    EXPECT_FALSE(QDir(DriveFolder('C') + "NoSuchLog").exists());
    std::string unmapped = "Q:\\Log";
    EXPECT_EQ(log.Open(unmapped), 0);
    log.Write(1, "goes nowhere");  // no file yet: nothing happens
    EXPECT_TRUE(log.FilePath().empty());
}

TEST_F(LogFixture, LongEntryIsCutButKeepsItsLineEnd) {
    std::string folder = "C:/DiskServerLog/";
    ASSERT_EQ(log.Open(folder), 1);
    EXPECT_EQ(folder, "C:/DiskServerLog/");
    log.Write(3, "%s", std::string(5000, 'x').c_str());
    const QByteArray content = ReadAll(QFile::decodeName(log.FilePath().c_str()));
    // The 1046 bytes are 21 of stamp, 2 for "3 ", 1019 letters and the 4 of the two line ends: the
    // cut takes text and leaves the end of the entry whole.
    EXPECT_EQ(content.size(), 21 + 1023 + 2);
    EXPECT_TRUE(content.endsWith("xx\r\n\r\n"));

    // Lines written together read as the same entries written one by one.
    log.WriteLines(1, {"short", std::string(5000, 'y'), "last"});
    log.Write(1, "%s", "short");
    log.Write(1, "%s", std::string(5000, 'y').c_str());
    log.Write(1, "%s", "last");
    const QByteArray after = ReadAll(QFile::decodeName(log.FilePath().c_str())).mid(content.size());
    // With the clock fixed, both ways of writing produce the same stamps, so the new part must
    // consist of two equal halves.
    const qsizetype half = after.size() / 2;
    EXPECT_EQ(after.left(half), after.mid(half));
    EXPECT_TRUE(after.endsWith("]1 last\r\n\r\n"));
}

TEST_F(LogFixture, EntriesFromTwoThreadsStayWhole) {
    std::string folder = "C:\\DiskServerLog";
    ASSERT_EQ(log.Open(folder), 1);
    auto writer = [this](int id) {
        for (int i = 0; i < 200; ++i) log.Write(id, "thread %d entry %d of a longer text", id, i);
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    const QString content = QString::fromUtf8(ReadAll(QFile::decodeName(log.FilePath().c_str())));
    const QStringList entries = content.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 400);
    // The \1 ties the number after the stamp to the one inside the text, so an entry mixed from
    // both threads fails even if its shape is right.
    const QRegularExpression whole(QStringLiteral("^\\[[-0-9: ]{19}\\]([12]) thread \\1 entry \\d+ of a longer text$"));
    for (const QString& entry : entries) EXPECT_TRUE(whole.match(entry).hasMatch()) << entry.toStdString();
}

// A bounded trace keeps its latest entries: the file and its one earlier part stay within the
// bound each, whole entries only, the newest entry always in the file.
TEST_F(LogFixture, ABoundedFileKeepsItsLatestEntriesWithinTheBound) {
    std::string folder = "C:\\DiskServerLog";
    ASSERT_EQ(log.Open(folder), 1);
    constexpr int kBound = 2000;
    log.SetMaxBytes(kBound);
    // Each entry takes 72 bytes, so a file holds 27 of them (1944 bytes) and a 28th would pass
    // 2000. The 500 entries make 36000 bytes and force many changes of file.
    for (int i = 0; i < 500; ++i) log.Write(2, "entry %03d of a trace that would fill the disk", i);
    const QString file = QFile::decodeName(log.FilePath().c_str());
    const QByteArray current = ReadAll(file), earlier = ReadAll(file + ".1");
    EXPECT_LE(current.size(), kBound);
    EXPECT_LE(earlier.size(), kBound);
    // The earlier part must be more than half full, so a log that changes files too soon fails
    // here.
    EXPECT_GT(earlier.size(), kBound / 2);
    EXPECT_TRUE(current.endsWith("entry 499 of a trace that would fill the disk\r\n\r\n"));
    EXPECT_TRUE(current.startsWith("[2026-12-14 08:15:03]2 entry"));
    EXPECT_TRUE(earlier.startsWith("[2026-12-14 08:15:03]2 entry"));
    // Two files after so many changes mean that each new earlier part replaces the one before it.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 2);
}
