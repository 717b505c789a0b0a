/*
 * Fixes how CIniFile reads values: first the static helpers that pick one field out of a
 * comma-separated text, then GetString on a real file in a temporary folder. SetFile chooses file
 * and section and must succeed before GetString can find anything. It does not require the file to
 * exist; that shows only when a key is read.
 */
#include "foundation/IniFile.h"

#include "common/TempDir.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Fields count from 0. An empty field, an index past the end and a negative index all give an
// empty string, so the caller cannot tell them apart.
TEST(IniFile, FieldsOfADelimitedValue) {
    struct Case {
        const char* text;
        int index;
        const char* field;
    };
    const Case cases[] = {
        {"20,10,200,30", 0, "20"}, {"20,10,200,30", 3, "30"}, {"20,10,200,30", 4, ""},
        {"20,,200,30", 1, ""},     {"7", 0, "7"},             {"7", 1, ""},
        {",5", 0, ""},             {",5", 1, "5"},            {"", 0, ""},
        {"a,b", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIniFile::GetField(QString::fromLatin1(c.text), c.index), QString::fromLatin1(c.field))
            << c.text << " " << c.index;
}

// Leading spaces and a sign are accepted and reading stops at the first other character, so
// "-12px" gives -12, while "- 3" has no digit after its sign and fails. A number too large for int
// becomes 2147483647 and still counts as read.
TEST(IniFile, IntegerFieldsReadLikeScanf) {
    struct Case {
        const char* text;
        int index;
        int result;
        int value;
    };
    const Case cases[] = {
        {"20,10,200,30", 2, 1, 200}, {"20,,200,30", 1, 0, 0}, {" 7", 0, 1, 7},   {"x", 0, 0, 0},
        {"-12px", 0, 1, -12},        {"+3", 0, 1, 3},         {"- 3", 0, 0, 0},  {"", 0, 0, 0},
        {"99999999999", 0, 1, 2147483647},
    };
    for (const Case& c : cases) {
        // Starts at -1, so the expected 0 in the failing rows proves that a failure writes to the
        // value.
        int value = -1;
        EXPECT_EQ(CIniFile::GetFieldInt(QString::fromLatin1(c.text), c.index, value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(IniFile, ReadsOneSectionOfALayoutFile) {
    TempDir dir;
    {
        // The inner block closes the file, so its content is on disk before CIniFile reads it.
        QFile f(dir.file("Login_config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A byte order mark comes first, and [SCREEN] holds the same key with other numbers, so
        // ignoring the section would return "1,1,1,1".
        f.write("\xEF\xBB\xBF; layout of the login dialog\r\n[SCREEN]\r\nBTN_LOGIN=1,1,1,1\r\n"
                "[WND_POSTION]\r\n  btn_login = 10,20,300,40 \r\nSTATIC_TITLE=\"5,6,7,8\"\r\nEMPTY=\r\n");
    }
    CIniFile ini;
    ASSERT_EQ(ini.SetFile(dir.file("Login_config.ini"), QStringLiteral("WND_POSTION")), 1);
    QString value;
    // Found although the file writes "btn_login": case is ignored, and the spaces around name and
    // value are dropped.
    EXPECT_EQ(ini.GetString("BTN_LOGIN", value), 1);
    EXPECT_EQ(value, QStringLiteral("10,20,300,40"));  // one value, commas and all
    EXPECT_EQ(ini.GetString("STATIC_TITLE", value), 1);
    EXPECT_EQ(value, QStringLiteral("5,6,7,8"));
    // An empty value and a missing key both return 0, and the text left from the previous read is
    // cleared.
    EXPECT_EQ(ini.GetString("EMPTY", value), 0);
    EXPECT_EQ(ini.GetString("MISSING", value), 0);
    EXPECT_TRUE(value.isEmpty());

    CIniFile missingFile;
    ASSERT_EQ(missingFile.SetFile(dir.file("none.ini"), QStringLiteral("WND_POSTION")), 1);
    EXPECT_EQ(missingFile.GetString("BTN_LOGIN", value), 0);

    // Without a section nothing is read and the value stays as it was.
    CIniFile invalid;
    EXPECT_EQ(invalid.SetFile(dir.file("Login_config.ini"), QString()), 0);
    value = QStringLiteral("kept");
    EXPECT_EQ(invalid.GetString("BTN_LOGIN", value), 0);
    EXPECT_EQ(value, QStringLiteral("kept"));
    // A path of 300 characters is refused by SetFile itself, even with a valid section.
    EXPECT_EQ(invalid.SetFile(QString(300, 'a'), QStringLiteral("S")), 0);

    CIniFile defaults;  // checkback.ini beside the program, no section yet
    value = QStringLiteral("x");
    EXPECT_EQ(defaults.GetString("BTN_LOGIN", value), 0);
    EXPECT_TRUE(CIniFile::GetModuleFolder().endsWith('/'));
}
