#include "platform/AtomicFile.h"

#include "common/ReadOnlyPath.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>

namespace {

QByteArray Picture(int bytes) {
    QByteArray picture(bytes, '\0');
    for (int i = 0; i < bytes; ++i) picture[i] = char(i * 7 + i / 251);
    return picture;
}

QStringList EverythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// Each writer of an operator's file meets the disks an operator has: full from the start, full
// midway, a folder that went away, one on a read-only disk, a name an operator's file holds.
// Whatever happens, the name holds the whole bytes or stays as it was, nothing is left beside,
// and the error says which of these it was.
TEST(OperatorFile, TheFileIsWholeOnDiskOrNotThereAndTheFaultIsNamed) {
    const QByteArray picture = Picture(200 * 1024);
    struct Case {
        const char* name;
        // Prepares the folder; false when this machine cannot make the case (then skipped).
        std::function<bool(const QString& folder)> prepare;
        FileFault fault;
    };
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<ReadOnlyPath> readOnly;
    const Case cases[] = {
        {"room enough", [](const QString&) { return true; }, FileFault::None},
        {"disk full before the first byte",
         [&](const QString& folder) {
             disk = std::make_unique<SmallDisk>(folder, "256k");
             return disk->fill();
         },
         FileFault::DiskFull},
        {"disk full midway",
         [&](const QString& folder) {
             disk = std::make_unique<SmallDisk>(folder, "64k");
             return disk->mounted();
         },
         FileFault::DiskFull},
        {"folder gone", [](const QString& folder) { return QDir(folder).removeRecursively(); }, FileFault::FolderMissing},
        {"read-only disk",
         [&](const QString& folder) {
             readOnly = std::make_unique<ReadOnlyPath>(folder);
             return readOnly->refused();
         },
         FileFault::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = dir.file("Capture");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!c.prepare(folder)) {
            std::printf("[ SKIPPED  ] %s: needs root to mount a small or read-only file system\n", c.name);
            continue;
        }
        const QString path = folder + "/101010.jpg";
        const int error = WriteOperatorFile(path, picture);
        EXPECT_EQ(FileFaultOf(error), c.fault) << SystemErrorText(error).toStdString();
        if (c.fault == FileFault::None) {
            EXPECT_EQ(Read(path), picture);
            EXPECT_EQ(EverythingIn(folder), QStringList{"101010.jpg"});
        } else {
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_TRUE(EverythingIn(folder).filter("101010").isEmpty()) << EverythingIn(folder).join(' ').toStdString();
        }
        readOnly.reset();
        disk.reset();
    }
}

TEST(OperatorFile, AClaimedEmptyNameIsFilledAndAnOperatorsFileNeverReplaced) {
    TempDir dir;
    const QString claimed = dir.file("101010.jpg");
    QFile(claimed).open(QIODevice::WriteOnly);  // as ClaimFreeFileName leaves it
    EXPECT_EQ(WriteOperatorFile(claimed, "picture"), 0);
    EXPECT_EQ(Read(claimed), "picture");

    EXPECT_EQ(WriteOperatorFile(claimed, "another picture"), EEXIST);
    EXPECT_EQ(Read(claimed), "picture");
    EXPECT_EQ(EverythingIn(dir.path()), QStringList{"101010.jpg"});
}

// The program's own files go the same road: on a full disk the old settings stay whole.
TEST(OperatorFile, ASettingsFileOnAFullDiskKeepsItsOldBytes) {
    TempDir dir;
    SmallDisk disk(dir.path(), "128k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const QString settings = dir.file("Systemcfg.xml");
    ASSERT_TRUE(WriteFileAtomically(settings, "<old/>"));
    ASSERT_TRUE(disk.fill());
    QString error;
    EXPECT_FALSE(WriteFileAtomically(settings, Picture(64 * 1024), &error));
    EXPECT_EQ(error, SystemErrorText(ENOSPC));
    EXPECT_EQ(Read(settings), "<old/>");
    EXPECT_EQ(EverythingIn(dir.path()), (QStringList{".filler", "Systemcfg.xml"}));
}
