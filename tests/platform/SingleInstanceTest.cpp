#include "platform/SingleInstance.h"

#include "common/TempDir.h"
#include "common/WaitFor.h"

#include <QtCore/QFile>

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {
QString uniqueName() { return "VantrelInstanceTest-" + QUuid::createUuid().toString(QUuid::Id128); }
}  // namespace

TEST(SingleInstance, SecondInstanceBringsTheFirstToFrontMaximised) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.Claim());
    QWidget window;
    first.SetWindow(&window);
    bool asked = false;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { asked = true; });

    SingleInstance second(name);
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.IsClaimed());
    ASSERT_TRUE(WaitFor([&] { return asked; }));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());
}

TEST(SingleInstance, ReleaseLetsTheNextInstanceStart) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.Claim());
    first.Release();
    SingleInstance next(name);
    EXPECT_TRUE(next.Claim());
    EXPECT_TRUE(next.IsClaimed());
}

TEST(SingleInstance, EachProgramFolderHasItsOwnInstance) {
    TempDir a, b;
    const QString nameA = SingleInstance::NameForProgramFolder(a.path());
    EXPECT_EQ(SingleInstance::NameForProgramFolder(a.path().chopped(1)), nameA);
    ASSERT_TRUE(QFile::link(a.path(), b.file("link")));
    EXPECT_EQ(SingleInstance::NameForProgramFolder(b.file("link")), nameA);

    SingleInstance first(nameA);
    ASSERT_TRUE(first.Claim());
    SingleInstance other(SingleInstance::NameForProgramFolder(b.path()));
    EXPECT_TRUE(other.Claim());  // a second installation starts beside the first
    SingleInstance same(SingleInstance::NameForProgramFolder(a.path() + "."));
    EXPECT_FALSE(same.Claim());
}
