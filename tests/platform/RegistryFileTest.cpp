/*
 * Checks that numbers and strings written through RegistryFile land in an ini-style text file and
 * come back unchanged. The path is given or, by default, lies in the program's folder, so
 * TempProgramDir has to exist before the object is made. Each test has a temporary folder of its
 * own and so starts without stored values.
 */
#include "common/TempDir.h"
#include "platform/RegistryFile.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(RegistryFile, ValuesLiveBesideTheProgramUnderTheirKeyPath) {
    TempProgramDir dir;
    RegistryFile reg;
    EXPECT_EQ(reg.filePath(), dir.file("Registry.ini"));
    EXPECT_EQ(reg.ReadInt(kLanguageRegistryKey, kLanguageRegistryValue, -1), -1);
    ASSERT_TRUE(reg.WriteInt(kLanguageRegistryKey, kLanguageRegistryValue, 1033));
    // Key paths and names compare without case; a trailing backslash names the same key.
    EXPECT_EQ(reg.ReadInt("hkey_local_machine\\SOFTWARE\\Dalvenor\\Surveillance client\\", "lang", -1), 1033);
    QFile f(reg.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client]\nLANG=1033\n\n");
}

TEST(RegistryFile, EveryValueReadsBackAsWritten) {
    TempDir dir;
    RegistryFile reg(dir.file("r.ini"));
    const QString key = "HKEY_CURRENT_USER\\Software\\Vantrel\\Columns";
    // Each string holds something the line format could lose: outer spaces, the name separator,
    // line breaks. "100%0A" is literal text and must not come back as "100" and a newline.
    const QString values[] = {"C:\\Program Files\\vov.exe", "  padded  ", "a=b;c", "100%0A", "two\nlines\r\n", ""};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(reg.WriteString(key, QString("v%1").arg(i), values[i]));
    // A second object on the same path, so the values have to come through the file and not from
    // reg.
    RegistryFile again(dir.file("r.ini"));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again.ReadString(key, QString("v%1").arg(i)), values[i]) << i;
    EXPECT_EQ(again.ReadInt(key, "v1", 7), 7);  // not a number
}

TEST(RegistryFile, DeleteAndRefusedNames) {
    TempDir dir;
    RegistryFile reg(dir.file("r.ini"));
    const QString run = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_TRUE(reg.WriteString(run, "QuillmoraVOV", "/opt/vantrel/vantrel"));
    ASSERT_TRUE(reg.WriteString(run, "Other", "x"));
    EXPECT_TRUE(reg.DeleteValue(run, "quillmoravov"));
    EXPECT_FALSE(reg.ReadString(run, "QuillmoraVOV").has_value());
    EXPECT_EQ(reg.ReadString(run, "Other"), QString("x"));
    EXPECT_TRUE(reg.DeleteValue(run, "Missing"));
    EXPECT_TRUE(reg.DeleteValue("HKEY_NOWHERE", "x"));
    // Names that would break the file's lines are refused, and nothing is written.
    EXPECT_FALSE(reg.WriteString(run, "a=b", "x"));
    EXPECT_FALSE(reg.WriteString(run, "a\nb", "x"));
    EXPECT_FALSE(reg.WriteString("k]\n[x", "a", "x"));
    EXPECT_FALSE(reg.WriteString(run, "", "x"));
    // Written raw, "a=b" would give the line "a=b=x", which reads back as a value named "a".
    EXPECT_FALSE(reg.ReadString(run, "a").has_value());
}
