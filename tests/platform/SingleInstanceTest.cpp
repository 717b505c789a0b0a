#include "platform/SingleInstance.h"

#include "common/TempDir.h"
#include "common/WaitFor.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(SingleInstance, SecondInstanceBringsTheFirstToFrontMaximised) {
    TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.Claim());
    QWidget window;
    first.SetWindow(&window);
    bool asked = false;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { asked = true; });

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.IsClaimed());
    ASSERT_TRUE(WaitFor([&] { return asked; }));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());
}

TEST(SingleInstance, ReleaseLetsTheNextInstanceStart) {
    TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.Claim());
    first.Release();
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.Claim());
    EXPECT_TRUE(next.IsClaimed());
}

TEST(SingleInstance, EachProgramFolderHasItsOwnInstance) {
    TempDir a, b;
    ASSERT_TRUE(QFile::link(a.path(), b.file("link")));
    SingleInstance first(a.path());
    ASSERT_TRUE(first.Claim());
    SingleInstance other(b.path());
    EXPECT_TRUE(other.Claim());  // a second installation starts beside the first
    for (const QString& spelling : {a.path().chopped(1), a.path() + ".", b.file("link")}) {
        SingleInstance same(spelling);
        EXPECT_FALSE(same.Claim()) << spelling.toStdString();
    }
}

// A desktop session and a shell differ in their runtime folder; both starts of one program folder
// must meet one lock, and it lies in that folder, writable by its owner alone.
TEST(SingleInstance, TheLockIsInTheProgramFolderWhateverTheEnvironment) {
    TempDir folder, runtimeA, runtimeB;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeA.path().toUtf8());
    SingleInstance desktop(folder.path());
    ASSERT_TRUE(desktop.Claim());
    qputenv("XDG_RUNTIME_DIR", runtimeB.path().toUtf8());
    SingleInstance shell(folder.path());
    EXPECT_FALSE(shell.Claim());
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstance plain(folder.path());
    EXPECT_FALSE(plain.Claim());
    if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", saved);

    const QString lock = SingleInstance::LockPathForProgramFolder(folder.path());
    EXPECT_EQ(QFileInfo(lock).canonicalPath(), QFileInfo(folder.path()).canonicalFilePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
