// Every road that writes the configuration database or a copy of it (they hold the device logins
// and the users' password hashes) leaves a file only its owner may read, and a folder that holds
// only such files closed to others, whatever the umask and whatever modes an archive carries.
#include "shell/ArchiveFixtures.h"
#include "common/FileBytes.h"
#include "common/TempDir.h"

#include "config/ConfigBackup.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTestFixture.h"
#include "platform/RegistryFile.h"
#include "sdk/kaspo/Kaspo.h"
#include "shell/startup/LanguageDatabase.h"
#include "shell/startup/StagedImport.h"
#include "shell/startup/StartupFileChecks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

QString SourceData(const char* name) { return QStringLiteral(VANTREL_SOURCE_DIR "/data/") + QLatin1String(name); }

// The permission bits as stat reads them; -1 for a path that is not there.
int ModeOf(const QString& path) {
    // The mask keeps the set-user-id, set-group-id and sticky bits too, so a file with one of them
    // set does not pass as 0600.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// chmod is not subject to the umask, so the file gets exactly this mode in both rounds of the
// test.
void SetMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// The one file beside `path` that the pattern names (a dated copy); empty when there is not exactly one.
QString OnlySibling(const QString& folder, const QString& pattern) {
    // The name is appended directly, so the folder must end in a slash. An empty result is caught
    // later, where the test asserts that no expected path is empty.
    const QStringList found = QDir(folder).entryList({pattern}, QDir::Files);
    return found.size() == 1 ? folder + found[0] : QString();
}

// The umask belongs to the whole process. The destructor puts the old one back even when a failed
// assertion leaves the test early.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

using Expected = std::vector<std::pair<QString, int>>;

struct Road {
    const char* what;
    // Runs the road in a fresh program folder (the English and Russian scripts beside a built
    // English database) and says which paths must have which mode.
    std::function<void(TempProgramDir& dir, Expected& expected)> run;
};

// Uses EXPECT because ASSERT needs a function that returns void. After a failed build the path is
// still returned and the road goes on.
QString BuildDatabase(TempProgramDir& dir, const QString& path) {
    EXPECT_EQ(BuildConfigDatabase(path, dir.file("SysConfig_ENU.sql"), QStringLiteral("192.0.2.1")), ConfigDbBuild::Created);
    return path;
}

// An ASSERT inside a road leaves only its lambda. Since each road fills the expected list as its
// last step, such a failure leaves the list empty, which the test then treats as fatal.
std::vector<Road> Roads() {
    return {
        {"a restore unpacks an archive whose entries are open to all",
         [](TempProgramDir& dir, Expected& expected) {
             const QString database = BuildDatabase(dir, dir.file("source.mdb"));
             const QString root = QStringLiteral("SystempConfig/");
             const QString archive = dir.file("backup.conf");
             // Each entry carries an open mode, 0777 for folders and 0666 for files, so a restore
             // that took over the archive's modes would miss the 0700 and 0600 expected below.
             ASSERT_TRUE(WriteArchive(archive, {{root, {}, true, S_IFDIR | 0777},
                                                {root + "Systemcfg.xml", ReadAll(SourceData("Systemcfg.xml")), false, S_IFREG | 0666},
                                                {root + "SysConfig.mdb", ReadAll(database), false, S_IFREG | 0666},
                                                {root + "Map/", {}, true, S_IFDIR | 0777},
                                                {root + "Map/plan.png", "png", false, S_IFREG | 0666}}));
             QString why;
             ASSERT_TRUE(configbackup::RestoreConfiguration(archive, dir.path(), kEnglishScript, {}, &why)) << why.toStdString();
             expected = {{dir.file("SystempConfig"), 0700},
                         {dir.file("SystempConfig/SysConfig.mdb"), 0600},
                         {dir.file("SystempConfig/Systemcfg.xml"), 0600},
                         {dir.file("SystempConfig/Map"), 0700},
                         {dir.file("SystempConfig/Map/plan.png"), 0600}};
         }},
        {"the next start imports a staged database over one an earlier restore left readable",
         [](TempProgramDir& dir, Expected& expected) {
             const QString working = BuildDatabase(dir, dir.file("SysConfig.mdb"));
             // Opens the working database to others, and the staged one below as well, so neither
             // a mode kept from the replaced file nor one carried over from the staged file would
             // pass.
             SetMode(working, 0644);
             const QString staged = BuildDatabase(dir, dir.file("staged.mdb"));
             ASSERT_TRUE(WriteFile(dir.file("SystempConfig/SysConfig.mdb"), ReadAll(staged)));
             SetMode(dir.file("SystempConfig/SysConfig.mdb"), 0644);
             ASSERT_EQ(ApplyStagedImport(dir.path(), {"C:\\"}, kEnglishScript), StagedImportResult::Applied);
             // Checks both the database now in use and the dated copy of the one it replaced.
             expected = {{working, 0600}, {OnlySibling(dir.path(), "SysConfig_20*.mdb"), 0600}};
         }},
        {"a language change keeps the old database beside the new one",
         [](TempProgramDir& dir, Expected& expected) {
             const QString path = BuildDatabase(dir, dir.file("SysConfig.mdb"));
             SetMode(path, 0644);
             QString error;
             // Returns the path of the kept database, or an empty string with the reason in error.
             const QString backup = RebuildDatabaseInLanguage(path, dir.file("SysConfig_RU.sql"), dir.file("SysConfig_ENU.sql"),
                                                              QStringLiteral("192.0.2.1"), &error);
             ASSERT_FALSE(backup.isEmpty()) << error.toStdString();
             expected = {{path, 0600}, {backup, 0600}};
         }},
        {"an empty database is set aside and a new one built",
         [](TempProgramDir& dir, Expected& expected) {
             const QString path = dir.file("SysConfig.mdb");
             // The file exists but has no bytes. The build must still report Created and give the
             // path of the file it moved away, which had mode 0666.
             ASSERT_TRUE(WriteFile(path, {}));
             SetMode(path, 0666);
             QString aside;
             ASSERT_EQ(BuildConfigDatabase(path, dir.file("SysConfig_ENU.sql"), QStringLiteral("192.0.2.1"), &aside),
                       ConfigDbBuild::Created);
             expected = {{path, 0600}, {aside, 0600}};
         }},
        {"a backup copies the open database and packs it",
         [](TempProgramDir& dir, Expected& expected) {
             Database database;
             // The database stays open while CopyDatabase runs, so the copy is made from a live
             // connection.
             ASSERT_TRUE(database.Open(BuildDatabase(dir, dir.file("SysConfig.mdb"))));
             const QString staging = dir.file("staging/SystempConfig/");
             ASSERT_TRUE(QDir().mkpath(staging));
             QString error;
             ASSERT_TRUE(configbackup::CopyDatabase(database, staging + "SysConfig.mdb", &error)) << error.toStdString();
             // The archive holds the same logins as the database, so it must be as private as the
             // staged copy.
             ASSERT_TRUE(kaspo::zipDir(staging, dir.file("backup.conf")));
             expected = {{staging + "SysConfig.mdb", 0600}, {dir.file("backup.conf"), 0600}};
         }},
        {"a device login goes into a Registry.ini that was readable by others, and a damaged one is copied",
         [](TempProgramDir& dir, Expected& expected) {
             const QString path = dir.file("Registry.ini");
             ASSERT_TRUE(WriteFile(path, "[HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client]\nLANG=1033\n"));
             SetMode(path, 0644);
             // No path is passed here. The check on Registry.ini in the program folder covers the
             // write too: had it gone elsewhere, that file would still be 0644.
             ASSERT_TRUE(RegistryFile().WriteString(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\DefaultDevice"),
                                                    QStringLiteral("Password"), QStringLiteral("secret")));
             const QString damaged = dir.file("damaged/Registry.ini");
             // The last line has no equals sign, which is the damage the check should report.
             ASSERT_TRUE(WriteFile(damaged, "[Key]\nPassword=secret\nbroken line\n"));
             SetMode(damaged, 0644);
             const std::optional<StartupNotice> notice = CheckRegistryFile(damaged);
             ASSERT_TRUE(notice.has_value());
             // The third argument of the notice is the path of the copy; value(2) gives an empty
             // string if there is none, and the test then fails on the empty path.
             expected = {{path, 0600}, {notice->args.value(2), 0600}};
         }},
    };
}

TEST(PrivateFileModesTest, EveryRoadLeavesTheConfigurationToItsOwnerWhateverTheUmask) {
    // A file created with the usual 0666 would end as 0644 under umask 022 and stay 0666 under 0,
    // so neither mask yields 0600 by itself.
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        for (const Road& road : Roads()) {
            SCOPED_TRACE(QStringLiteral("%1, umask %2").arg(QLatin1String(road.what)).arg(mask, 3, 8, QLatin1Char('0')).toStdString());
            // Set before the folder is made, so everything a road creates falls under this mask.
            // Destruction runs in reverse: the folder goes first, then the old umask returns.
            UmaskScope umask(mask);
            TempProgramDir dir;
            for (const char* script : {"SysConfig_ENU.sql", "SysConfig_RU.sql"})
                ASSERT_TRUE(QFile::copy(SourceData(script), dir.file(script)));
            Expected expected;
            road.run(dir, expected);
            ASSERT_FALSE(expected.empty());
            for (const auto& [path, mode] : expected) {
                ASSERT_FALSE(path.isEmpty()) << "a file the road should have made is missing";
                // Compared as octal text so that a failure reads as "644" against "600" and not in
                // decimal.
                EXPECT_EQ(QString::number(ModeOf(path), 8), QString::number(mode, 8)) << path.toStdString();
            }
        }
    }
}

}  // namespace
