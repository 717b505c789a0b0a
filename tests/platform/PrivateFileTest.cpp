#include "platform/PrivateFile.h"

#include "common/TempDir.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

unsigned ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

void MakeFile(const QString& path, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

}  // namespace

// A link put where the program expects its own file (a staged database, the working one) must not
// make the program change the mode of whatever it points to.
TEST(PrivateFile, ModeChangesNeverFollowALink) {
    TempDir dir;
    MakeFile(dir.file("own"), 0644);
    MakeFile(dir.file("elsewhere"), 0644);
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("link")));
    ASSERT_EQ(::mkdir(QFile::encodeName(dir.file("folder")).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(dir.file("folder"), dir.file("folder-link")));

    EXPECT_TRUE(MakeFilePrivate(dir.file("own")));
    EXPECT_EQ(ModeOf(dir.file("own")), 0600u);
    EXPECT_FALSE(MakeFilePrivate(dir.file("link")));
    EXPECT_FALSE(MakeFolderPrivate(dir.file("folder-link")));
    EXPECT_FALSE(GiveOwnerFullRights(dir.file("link")));
    EXPECT_FALSE(GiveOwnerFullRights(dir.file("folder-link")));
    EXPECT_EQ(ModeOf(dir.file("elsewhere")), 0644u);
    EXPECT_EQ(ModeOf(dir.file("folder")), 0755u);
    // The entry itself gains the owner's rights and keeps its other bits.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file("folder")).constData(), 0055), 0);
    EXPECT_TRUE(GiveOwnerFullRights(dir.file("folder")));
    EXPECT_EQ(ModeOf(dir.file("folder")), 0755u);
}
