/*
 * Checks that the autostart entry is created, read back and deleted under XDG_CONFIG_HOME, and
 * that the program path is escaped in its Exec line.
 */
#include "common/TempDir.h"
#include "platform/AutoStart.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {
// Points XDG_CONFIG_HOME at a temporary folder for one test.
class ConfigHomeScope : public TempDir {
public:
    ConfigHomeScope() : m_old(qgetenv("XDG_CONFIG_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", path().toUtf8());
    }
    // An unset variable and an empty one both read back as an empty array, so the flag decides
    // between restoring and unsetting.
    ~ConfigHomeScope() {
        if (m_hadOld) qputenv("XDG_CONFIG_HOME", m_old);
        else qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};
}  // namespace

TEST(AutoStart, EntryIsWrittenAndRemovedInTheXdgFolder) {
    ConfigHomeScope home;
    EXPECT_EQ(AutoStartEntryPath(), home.path() + "autostart/QuillmoraVOV.desktop");
    EXPECT_FALSE(HasAutoStartEntry());
    EXPECT_TRUE(RemoveAutoStartEntry());  // nothing there is fine
    ASSERT_TRUE(WriteAutoStartEntry("/opt/vantrel/vantrel"));
    EXPECT_TRUE(HasAutoStartEntry());
    QFile f(AutoStartEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/vantrel/vantrel\"\n"));
    f.close();
    EXPECT_TRUE(RemoveAutoStartEntry());
    EXPECT_FALSE(HasAutoStartEntry());
}

TEST(AutoStart, ProgramPathIsQuotedForTheExecKey) {
    ConfigHomeScope home;
    ASSERT_TRUE(WriteAutoStartEntry("/home/a b/$x`y\"z\\w%1/vantrel"));
    QFile f(AutoStartEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Escaping happens twice: quoting turns $ into \$ and one backslash into two, then the string
    // rules of desktop files double the backslashes, so the file holds \\$ and four backslashes.
    // Percent is doubled because Exec uses it for field codes.
    EXPECT_TRUE(f.readAll().contains("\nExec=\"/home/a b/\\\\$x\\\\`y\\\\\"z\\\\\\\\w%%1/vantrel\"\n"));
    EXPECT_FALSE(WriteAutoStartEntry("/x\nExec=/bin/evil"));
}
