#include "platform/SingleInstance.h"

#include "common/ReadOnlyPath.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"

#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// What a power cut or another version leaves as the lock file does not keep the program from
// starting: only a running process's flock does. A lock that cannot be made at all stops the
// start with the system's reason, for a second copy would then run on the same files.
TEST(SingleInstance, OnlyALiveHolderOrAnUnmakeableLockKeepsTheProgramFromStarting) {
    enum class Expect { Starts, OtherInstance, CannotLock };
    struct Case {
        const char* state;
        std::function<void(const QString& lock)> prepare;
        Expect expect;
    };
    QProcess holder;
    const Case cases[] = {
        {"empty file", [](const QString& lock) { QFile(lock).open(QIODevice::WriteOnly); }, Expect::Starts},
        {"garbage",
         [](const QString& lock) {
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("\xff\x00\x13garbage", 10));
         },
         Expect::Starts},
        {"a live foreign process's id",
         [](const QString& lock) {
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray::number(qint64(::getppid())) + "\nvantrel\nthis-host\n");
         },
         Expect::Starts},
        {"held by a live process",
         [&holder](const QString& lock) {
             holder.start("flock", {"--exclusive", "--no-fork", lock, "-c", "echo held; exec sleep 30"});
             ASSERT_TRUE(holder.waitForReadyRead(5000));
         },
         Expect::OtherInstance},
        {"a folder in its place", [](const QString& lock) { QDir().mkpath(lock); }, Expect::CannotLock},
        {"a link in its place",
         [](const QString& lock) { QFile::link(QFileInfo(lock).path() + "/elsewhere", lock); }, Expect::CannotLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TempDir folder;
        const QString lock = SingleInstance::LockPathForProgramFolder(folder.path());
        c.prepare(lock);
        SingleInstance instance(folder.path());
        const bool claimed = instance.Claim();
        EXPECT_EQ(claimed, c.expect == Expect::Starts);
        EXPECT_EQ(instance.LockError().isEmpty(), c.expect != Expect::CannotLock);
        if (claimed) {
            // Held now by this process: a second claim of the folder finds it held.
            SingleInstance second(folder.path());
            EXPECT_FALSE(second.Claim());
            EXPECT_TRUE(second.LockError().isEmpty());
        }
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
            // The holder gone, the same file is taken over.
            EXPECT_TRUE(instance.Claim());
        }
    }
}

// A program folder that cannot be written (a read-only file system) gives no lock: the start
// is refused with the reason rather than run beside another copy.
TEST(SingleInstance, AFolderThatCannotBeWrittenRefusesTheStart) {
    TempDir folder;
    ReadOnlyPath readOnly(folder.path());
    if (!readOnly.refused()) GTEST_SKIP() << "the folder could not be made read-only";
    SingleInstance instance(folder.path());
    EXPECT_FALSE(instance.Claim());
    EXPECT_FALSE(instance.LockError().isEmpty());
    EXPECT_FALSE(instance.IsClaimed());
}
