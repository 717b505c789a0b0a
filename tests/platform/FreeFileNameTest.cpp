/*
 * Tests how a file gets a name that no other file holds: by numbering it, by claiming it on disk,
 * and by moving a finished download to it. A claim creates the file, so the name stays taken for
 * later callers and for other threads.
 */
#include "platform/FreeFileName.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Counts 0 and 1 leave the path as it is, so the first numbered name ends in _2. Only a dot inside
// the last path component, and not at its start, begins an extension.
TEST(FreeFileName, TheCounterGoesBeforeTheExtensionOfTheFileName) {
    const struct {
        const char* path;
        int n;
        const char* numbered;
    } cases[] = {
        {"/clips/Local/2026_12_14/Gate_CH01_10_00_00.avi", 0, "/clips/Local/2026_12_14/Gate_CH01_10_00_00.avi"},
        {"/clips/Local/2026_12_14/Gate_CH01_10_00_00.avi", 1, "/clips/Local/2026_12_14/Gate_CH01_10_00_00.avi"},
        {"/clips/Local/2026_12_14/Gate_CH01_10_00_00.avi", 2, "/clips/Local/2026_12_14/Gate_CH01_10_00_00_2.avi"},
        {"/clips/Local/2026-12-14_10_00_00.avi", 12, "/clips/Local/2026-12-14_10_00_00_12.avi"},
        {"/clips/192.168.1.20/a", 3, "/clips/192.168.1.20/a_3"},  // a dot in a folder is no extension
        {"/clips/.avi", 2, "/clips/.avi_2"},                      // nor the dot of a hidden name
        {"/clips/a.b.avi", 2, "/clips/a.b_2.avi"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberedFileName(c.path, c.n), QString(c.numbered)) << c.path << " " << c.n;
}

TEST(FreeFileName, AClaimNeverTakesAnExistingFileAndTwoAtOnceGetTwoNames) {
    TempDir dir;
    const QString first = dir.file("Gate_CH01_10_00_00.avi");
    EXPECT_EQ(ClaimFreeFileName(first), first);
    QFile earlier(first);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the first clip");
    earlier.close();
    EXPECT_EQ(ClaimFreeFileName(first), dir.file("Gate_CH01_10_00_00_2.avi"));
    // The previous claim left a file at _2 although nobody wrote to it, so the next free number is
    // 3.
    EXPECT_EQ(ClaimFreeFileName(first), dir.file("Gate_CH01_10_00_00_3.avi"));
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the first clip");

    // Writers starting together each get a name of their own.
    std::vector<QString> claimed(8);
    // The vector has its full size before the threads start, so each writes its own element
    // without any reallocation, and the names are read only after the joins.
    std::vector<std::thread> writers;
    for (size_t i = 0; i < claimed.size(); ++i)
        writers.emplace_back([&, i] { claimed[i] = ClaimFreeFileName(dir.file("same.avi")); });
    for (std::thread& writer : writers) writer.join();
    QStringList names;
    for (const QString& name : claimed) names << name;
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 8);
    // One failed claim would give an empty name that still counts as distinct, so eight different
    // names alone don't prove eight successes.
    EXPECT_FALSE(names.contains(QString()));

    // No folder to create it in: no name.
    EXPECT_EQ(ClaimFreeFileName(dir.file("missing/clip.avi")), QString());
}

TEST(FreeFileName, AFinishedFileTakesTheFirstFreeNameAndLeavesAFileThereAlone) {
    TempDir dir;
    // The ASSERT ends only this lambda, not the test.
    const auto write = [&](const QString& name, const QByteArray& bytes) { ASSERT_TRUE(WriteFile(dir.file(name), bytes)); };
    const auto read = [&](const QString& name) { return ReadAll(dir.file(name)); };
    write("cam_1.avi.part", "first download");
    EXPECT_EQ(PublishUnderFreeName(dir.file("cam_1.avi.part"), dir.file("cam_1.avi")), dir.file("cam_1.avi"));
    write("cam_1.avi.part", "second download");
    // The first download now holds cam_1.avi, so the second lands on _2, and the reads below show
    // that neither overwrote the other.
    EXPECT_EQ(PublishUnderFreeName(dir.file("cam_1.avi.part"), dir.file("cam_1.avi")), dir.file("cam_1_2.avi"));
    EXPECT_EQ(read("cam_1.avi"), "first download");
    EXPECT_EQ(read("cam_1_2.avi"), "second download");
    EXPECT_FALSE(QFile::exists(dir.file("cam_1.avi.part")));
}
