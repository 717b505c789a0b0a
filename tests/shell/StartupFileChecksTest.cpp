// The checks of the files the program starts from: which registry line is the first one the reader
// passes over (and so the next write loses), the folder blocker found along a path, and notice
// texts that keep a file name whole whatever it holds.
#include "common/TempDir.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "shell/startup/StartupFileChecks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(StartupFileChecks, FirstUnreadableRegistryLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"", 0},
        {"[Software\\Vantrel]\nLANG=1033\n", 0},
        {"; note\n\n[A]\r\nLANG=1033\r\n  \n", 0},
        {"[A]\nLANG=\n", 0},               // an empty value reads
        {"[A]\nLANG=10=33\n", 0},          // the value is all after the first '='
        {"LANG=1033\n[A]\n", 1},           // a value before any key
        {"[A]\nAutoStart 1\n", 2},         // no '='
        {"[A]\n=1\n", 2},                  // no name
        {"[A]\n   =1\n", 2},
        {"[A\nLANG=1\n", 1},               // a key without its ']'
        {"[A]\nLANG=1\n# note\n", 3},      // '#' is no comment to the reader
        {"[A]\nLANG=\xff\xfe\n", 2},       // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(FirstUnreadableIniLine(QByteArray(c.text)), c.line) << c.text;
}

// A file standing where a folder or one of its parents should be is named; a missing part of the
// path that nothing blocks is no notice.
TEST(StartupFileChecks, TheFileBlockingAFolderIsNamed) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("C/VOV")));
    QFile file(dir.file("D"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::optional<StartupNotice> blocked = FolderBlockedByFile(dir.file("D/VOV/Record/Normal"));
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->args, (QStringList{dir.file("D/VOV/Record/Normal"), dir.file("D")}));
    EXPECT_FALSE(FolderBlockedByFile(dir.file("C/VOV/Record/Normal")));
    EXPECT_FALSE(FolderBlockedByFile(dir.file("C/VOV")));
}

// A "%2" or "%1" inside a file name put in for %1 stays as it is.
TEST(StartupFileChecks, NoticeTextKeepsPercentSignsOfTheFileName) {
    TempProgramDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), dir.file("LanTable.xml")));
    ASSERT_GT(g_UiTextTable.Load(), 0);
    SetUiLanguage(1);  // English
    const QString name = QStringLiteral("/data/100%2 %1 full/Registry.ini");
    const QString text = StartupNoticeText(StartupNotice{12305, {name, QStringLiteral("7"), QStringLiteral("copy")}});
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%3"))) << text.toStdString();
}
