// The staged configuration import: all or nothing, the record-disk list adapted to this PC.
#include "common/TempDir.h"
#include "common/FileBytes.h"
#include "common/SmallDisk.h"
#include "config/ConfigBackup.h"
#include "shell/ArchiveFixtures.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "foundation/Recordset.h"
#include "shell/startup/RegistryLanguage.h"
#include "shell/startup/StagedImport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The shipped settings with the record-disk list `disks`: a settings file an import takes.
QByteArray SettingsWithDisks(const char* disks) {
    return ReadAll(QStringLiteral(VANTREL_SOURCE_DIR "/data/Systemcfg.xml"))
        .replace("<Disk>C</Disk>", QByteArray("<Disk>") + disks + "</Disk>");
}

// A configuration database of this program whose one area is named `area`, as file bytes.
QByteArray Configuration(const char* area) {
    TempDir work;
    const QString path = work.file("SysConfig.mdb");
    if (BuildConfigDatabase(path, QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), "192.0.2.1") !=
        ConfigDbBuild::Created)
        return {};
    {
        Database db;
        if (!db.Open(path) || !db.Execute(QStringLiteral("insert into AreaMng (AreaName) values (?)"), {area}, nullptr))
            return {};
    }  // closed: the log is folded into the file
    return ReadAll(path);
}

// The names of the areas a database holds, in id order: what tells the staged rows from ours.
QString AreasIn(const QString& path) {
    Database db;
    Recordset rows;
    if (!db.Open(path) || !db.Query(QStringLiteral("select AreaName from AreaMng order by AreaID"), {}, &rows, nullptr)) return "?";
    QStringList names;
    for (const QVariant& value : rows.Values()) names << value.toString();
    return names.join(',');
}

int ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class StagedImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ours = Configuration("ours");
        theirs = Configuration("theirs");
    }
    QString Staged(const QString& name) const { return dir.path() + "SystempConfig/" + name; }
    StagedImportResult Apply(StagedImportReport* report = nullptr) {
        return ApplyStagedImport(dir.path(), {"C:\\", "D:\\"}, kScript, report);
    }
    // The files of the program folder whose names the pattern matches.
    QStringList Beside(const QString& pattern) const {
        QStringList found;
        for (const QString& name : QDir(dir.path()).entryList({pattern}, QDir::Files)) found << dir.file(name);
        return found;
    }
    TempDir dir;
    static inline QByteArray ours, theirs;
    static inline const QString kScript = QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql");
};

}  // namespace

TEST_F(StagedImportTest, NothingStagedTouchesNothing) {
    WriteAll(dir.file("Systemcfg.xml"), "own");
    EXPECT_EQ(Apply(), StagedImportResult::NothingStaged);
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), "own");
}

TEST_F(StagedImportTest, EmptyFolderIsRemoved) {
    QDir().mkpath(Staged(""));
    EXPECT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST_F(StagedImportTest, DiskListFollowsThisPc) {
    const std::pair<const char*, const char*> cases[] = {{"DEF", "D"}, {"XY", "C"}, {"cd", "C"}};
    for (auto [staged, kept] : cases) {
        WriteAll(Staged("Systemcfg.xml"), SettingsWithDisks(staged));
        ASSERT_EQ(Apply(), StagedImportResult::Applied);
        EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), SettingsWithDisks(kept)) << staged;
    }
    // Only drives of this PC: the file stays byte for byte as staged.
    const QByteArray own = SettingsWithDisks("DC").replace("<Path>", "<Path >");
    WriteAll(Staged("Systemcfg.xml"), own);
    ASSERT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), own);
}

// The old database's log goes with its dated copy: left beside the new one it would be applied
// to it, and without it the copy would lack what the log still held.
TEST_F(StagedImportTest, DatabaseAndMapPicturesReplaceOursAndTheOldOneIsKeptWithItsLog) {
    WriteAll(dir.file("SysConfig.mdb"), ours);
    WriteAll(dir.file("SysConfig.mdb-wal"), "old wal");
    WriteAll(Staged("SysConfig.mdb"), theirs);
    WriteAll(Staged("Map/a.jpg"), "A");
    WriteAll(Staged("Map/sub/b.jpg"), "B");
    WriteAll(Staged("Map/SysConfig.mdb"), "a picture with the database's name");
    WriteAll(Staged("notes.txt"), "ignored");
    StagedImportReport report;
    ASSERT_EQ(Apply(&report), StagedImportResult::Applied);
    const StagedFileOutcome& database = report.database;
    EXPECT_EQ(AreasIn(dir.file("SysConfig.mdb")), "theirs");
    EXPECT_FALSE(QFile::exists(dir.file("SysConfig.mdb-wal")));
    EXPECT_EQ(database.outcome, StagedFileOutcome::Outcome::Taken);
    EXPECT_EQ(database.stagedPath, Staged("SysConfig.mdb"));
    ASSERT_EQ(Beside("SysConfig_20*.mdb"), QStringList{database.previousKeptAs});
    EXPECT_EQ(ReadAll(database.previousKeptAs), ours);
    EXPECT_EQ(ReadAll(database.previousKeptAs + "-wal"), "old wal");
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), "A");
    EXPECT_EQ(ReadAll(dir.file("MAP/SysConfig.mdb")), "a picture with the database's name");
    EXPECT_FALSE(QFile::exists(dir.file("MAP/sub/b.jpg")));
    EXPECT_FALSE(QFile::exists(dir.file("notes.txt")));
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST_F(StagedImportTest, FailedCopyReplacesNothingAndKeepsTheStage) {
    WriteAll(dir.file("Systemcfg.xml"), "own settings");
    WriteAll(dir.file("SysConfig.mdb"), ours);
    WriteAll(Staged("Systemcfg.xml"), SettingsWithDisks("C"));
    WriteAll(Staged("SysConfig.mdb"), theirs);
    // A folder in the way of the database's copy makes that copy fail, for root too.
    QDir().mkpath(dir.file("SysConfig.mdb.import-part"));
    StagedImportReport report;
    EXPECT_EQ(Apply(&report), StagedImportResult::CopyFailed);
    EXPECT_EQ(report.failedPath, Staged("SysConfig.mdb"));
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), "own settings");
    EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), ours);
    EXPECT_TRUE(QFile::exists(Staged("Systemcfg.xml")));
    EXPECT_FALSE(QFile::exists(dir.file("Systemcfg.xml.import-part")));  // the settings' copy is gone again
}

// The map folder's disk is too small for the staged picture: nothing is replaced and no cut copy is
// left; with room, the picture in place is the staged one whole, the old one kept beside.
TEST_F(StagedImportTest, AFullDiskStopsTheCopyAndWithRoomThePictureIsPlacedWhole) {
    ASSERT_TRUE(QDir().mkpath(dir.file("MAP")));
    SmallDisk disk(dir.file("MAP"), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    WriteAll(dir.file("MAP/a.jpg"), "old picture");
    QByteArray picture(300 * 1024, '\0');
    for (int i = 0; i < picture.size(); ++i) picture[i] = char(i * 7 + i / 251);
    WriteAll(Staged("Map/a.jpg"), picture);

    StagedImportReport report;
    EXPECT_EQ(Apply(&report), StagedImportResult::CopyFailed);
    EXPECT_EQ(report.failedPath, Staged("Map/a.jpg"));
    EXPECT_EQ(FilesLeftBelow(dir.file("MAP")), QStringList{dir.file("MAP/a.jpg")});
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), "old picture");
    EXPECT_EQ(ReadAll(Staged("Map/a.jpg")), picture);

    ASSERT_TRUE(disk.resize("1m"));
    ASSERT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), picture);
    const QStringList kept = QDir(dir.file("MAP")).entryList({"a_20*.jpg"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadAll(dir.file("MAP/" + kept[0])), "old picture");
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST_F(StagedImportTest, FailedRenameKeepsTheStageForTheNextStart) {
    WriteAll(dir.file("SysConfig.mdb"), ours);
    WriteAll(Staged("SysConfig.mdb"), theirs);
    WriteAll(Staged("Map/a.jpg"), "A");
    // A folder with content where the picture goes: no file can be renamed over it.
    WriteAll(dir.file("MAP/a.jpg/keep.txt"), "keep");
    StagedImportReport report;
    EXPECT_EQ(Apply(&report), StagedImportResult::MoveFailed);
    EXPECT_EQ(report.failedPath, Staged("Map/a.jpg"));
    EXPECT_EQ(AreasIn(dir.file("SysConfig.mdb")), "theirs");  // renamed over before the failure
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg/keep.txt")), "keep");
    EXPECT_EQ(ReadAll(Staged("SysConfig.mdb")), theirs);
    EXPECT_EQ(ReadAll(Staged("Map/a.jpg")), "A");
    EXPECT_FALSE(QFile::exists(dir.file("MAP/a.jpg.import-part")));

    // Once the way is clear, the next start imports the kept stage.
    ASSERT_TRUE(QDir(dir.file("MAP/a.jpg")).removeRecursively());
    EXPECT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), "A");
    EXPECT_FALSE(QDir(Staged("")).exists());
}

// A staged file is taken as the configuration only when it is one, as a restore checks it. The
// working database is kept under a dated name either way; a refused file is kept too, for it may be
// all that is left of a configuration. Both copies are the owner's alone.
TEST_F(StagedImportTest, OnlyAConfigurationIsTakenAndTheWorkingDatabaseIsKeptEitherWay) {
    TempDir work;
    {
        Database other;  // another program's database: it opens, but holds none of our tables
        ASSERT_TRUE(QFile(work.file("other.db")).open(QIODevice::WriteOnly));
        ASSERT_TRUE(other.Open(work.file("other.db")));
        ASSERT_TRUE(other.Execute(QStringLiteral("create table Cameras (Name text)"), {}, nullptr));
    }
    const struct {
        const char* what;
        QByteArray staged;
        bool taken;
    } cases[] = {
        {"a text file", "not a database at all\n", false},
        {"an empty file", "", false},
        {"a damaged database", QByteArray("SQLite format 3") + QByteArray(4096, '\x5a'), false},
        {"a configuration cut short", theirs.left(theirs.size() / 2), false},
        {"another program's database", ReadAll(work.file("other.db")), false},
        {"a configuration", theirs, true},
    };
    for (const bool withWorking : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withWorking ? ", over a working database" : ", on a fresh install"));
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
            if (withWorking) WriteAll(dir.file("SysConfig.mdb"), ours);
            WriteAll(Staged("SysConfig.mdb"), c.staged);
            StagedImportReport report;
            ASSERT_EQ(Apply(&report), StagedImportResult::Applied);
            const StagedFileOutcome& database = report.database;
            EXPECT_FALSE(QDir(Staged("")).exists());
            EXPECT_EQ(database.stagedPath, Staged("SysConfig.mdb"));
            const QStringList kept = Beside("SysConfig_20*.mdb");
            if (withWorking) {
                ASSERT_EQ(kept, QStringList{database.previousKeptAs});
                EXPECT_EQ(ReadAll(database.previousKeptAs), ours);
                EXPECT_EQ(ModeOf(database.previousKeptAs), 0600);
            } else {
                EXPECT_TRUE(kept.isEmpty());
                EXPECT_TRUE(database.previousKeptAs.isEmpty());
            }
            if (c.taken) {
                EXPECT_EQ(database.outcome, StagedFileOutcome::Outcome::Taken);
                EXPECT_EQ(AreasIn(dir.file("SysConfig.mdb")), "theirs");
                EXPECT_EQ(ModeOf(dir.file("SysConfig.mdb")), 0600);
                EXPECT_TRUE(Beside("SysConfig-staged_*.mdb").isEmpty());
                continue;
            }
            EXPECT_EQ(database.outcome, StagedFileOutcome::Outcome::Refused);
            EXPECT_FALSE(database.refusal.isEmpty());
            EXPECT_EQ(QFileInfo::exists(dir.file("SysConfig.mdb")), withWorking);
            if (withWorking) {
                EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), ours);
            }
            ASSERT_EQ(Beside("SysConfig-staged_*.mdb"), QStringList{database.keptAs});
            EXPECT_EQ(ReadAll(database.keptAs), c.staged);
            EXPECT_EQ(ModeOf(database.keptAs), 0600);
        }
    }
}

TEST(RegistryLanguageTest, LanguageValueBecomesTheSelectedLanguage) {
    TempProgramDir dir;
    const QString settings = dir.file("Systemcfg.xml");
    const QByteArray original = "<Config>\n<Language cursel=\"1\" count=\"15\"/>\n</Config>\n";
    const std::tuple<const char*, const char*> cases[] = {{"1049", "cursel=\"3\""}, {"1065", "cursel=\"15\""},
                                                          {"9999", "cursel=\"1\""}, {"", "cursel=\"1\""}};
    for (auto [lang, want] : cases) {
        WriteAll(settings, original);
        QFile::remove(dir.file("Registry.ini"));
        if (*lang)
            WriteAll(dir.file("Registry.ini"),
                     QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client]\nLANG=") + lang + "\n");
        ApplyRegistryLanguage(settings);
        QByteArray expected = original;
        expected.replace("cursel=\"1\"", want);
        EXPECT_EQ(ReadAll(settings), expected) << lang;
    }
    EXPECT_EQ(LanguageIndexOfLangId("2052"), 0);
    EXPECT_EQ(LangIdOfLanguageIndex(11), "1031");
}

namespace {

// The configuration `bytes` with one change made to it by SQL, as file bytes.
QByteArray Altered(const QByteArray& bytes, const char* sql) {
    TempDir work;
    const QString path = work.file("altered.mdb");
    WriteAll(path, bytes);
    {
        Database db;
        if (!db.Open(path) || !db.Execute(QString::fromLatin1(sql), {}, nullptr)) return {};
    }
    return ReadAll(path);
}

}  // namespace

// Each staged file is taken only when a restore would take it, and never through a link. A refused
// one is kept under a dated name and named; the working one stays in use. A file that is replaced
// is kept under a dated name first.
TEST_F(StagedImportTest, EachStagedFileIsCheckedAsARestoreChecksItAndNothingIsLost) {
    using Outcome = StagedFileOutcome::Outcome;
    TempDir outside;
    const QByteArray ownSettings = SettingsWithDisks("D");
    const QByteArray theirSettings = SettingsWithDisks("C");
    const struct Case {
        const char* what;
        std::function<void(const QString& staging, const QString& outside)> stage;
        Outcome settings, database;
    } cases[] = {
        {"settings cut off", [&](const QString& s, const QString&) { WriteAll(s + "Systemcfg.xml", theirSettings.left(300)); },
         Outcome::Refused, Outcome::None},
        {"whole settings", [&](const QString& s, const QString&) { WriteAll(s + "Systemcfg.xml", theirSettings); },
         Outcome::Taken, Outcome::None},
        {"a database without UserList.UserPsw",
         [&](const QString& s, const QString&) {
             WriteAll(s + "SysConfig.mdb", Altered(theirs, "alter table UserList drop column UserPsw"));
         },
         Outcome::None, Outcome::Refused},
        {"a database whose DevMng.LoginPsw was renamed",
         [&](const QString& s, const QString&) {
             WriteAll(s + "SysConfig.mdb", Altered(theirs, "alter table DevMng rename column LoginPsw to Psw"));
         },
         Outcome::None, Outcome::Refused},
        {"settings and database as links out of the folder",
         [&](const QString& s, const QString& o) {
             WriteAll(o + "settings.xml", theirSettings);
             WriteAll(o + "db.mdb", theirs);
             ASSERT_TRUE(QFile::link(o + "settings.xml", s + "Systemcfg.xml"));
             ASSERT_TRUE(QFile::link(o + "db.mdb", s + "SysConfig.mdb"));
         },
         Outcome::Refused, Outcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        QDir(outside.path()).removeRecursively();
        QDir().mkpath(Staged(""));
        QDir().mkpath(outside.path());
        WriteAll(dir.file("Systemcfg.xml"), ownSettings);
        WriteAll(dir.file("SysConfig.mdb"), ours);
        c.stage(Staged(""), outside.path());
        const QStringList outsideBefore = QDir(outside.path()).entryList(QDir::Files);
        QList<int> outsideModes;
        for (const QString& name : outsideBefore) outsideModes << ModeOf(outside.file(name));

        StagedImportReport report;
        ASSERT_EQ(Apply(&report), StagedImportResult::Applied);
        EXPECT_FALSE(QDir(Staged("")).exists());
        EXPECT_EQ(report.settings.outcome, c.settings);
        EXPECT_EQ(report.database.outcome, c.database);
        EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), c.settings == Outcome::Taken ? theirSettings : ownSettings);
        if (c.database == Outcome::Taken)
            EXPECT_EQ(AreasIn(dir.file("SysConfig.mdb")), "theirs");
        else
            EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), ours);
        if (c.settings == Outcome::Taken) {
            ASSERT_EQ(Beside("Systemcfg_20*.xml"), QStringList{report.settings.previousKeptAs});
            EXPECT_EQ(ReadAll(report.settings.previousKeptAs), ownSettings);
        }
        for (const StagedFileOutcome* refused : {&report.settings, &report.database}) {
            if (refused->outcome != Outcome::Refused) continue;
            EXPECT_FALSE(refused->refusal.isEmpty());
            EXPECT_TRUE(QFileInfo(refused->keptAs).fileName().contains("-staged_")) << refused->keptAs.toStdString();
            EXPECT_TRUE(QFileInfo(refused->keptAs).exists() || QFileInfo(refused->keptAs).isSymLink());
        }
        // What a link named is as it was: neither taken, nor changed in mode.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), outsideBefore);
        for (int i = 0; i < outsideBefore.size(); ++i)
            EXPECT_EQ(ModeOf(outside.file(outsideBefore[i])), outsideModes[i]) << outsideBefore[i].toStdString();
    }
}

namespace {

// Runs several statements on a database file; false on the first that fails.
bool RunStatements(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// The schema objects of a database (tables, views, triggers, indexes) by kind and name.
QStringList SchemaOf(const QString& path) {
    Database db;
    Recordset rows;
    if (!db.Open(path) || !db.Query(QStringLiteral("select type || ' ' || name from sqlite_master order by 1"), {}, &rows, nullptr))
        return {"?"};
    QStringList objects;
    for (const QVariant& value : rows.Values()) objects << value.toString();
    return objects;
}

}  // namespace

// A database from outside is taken only as its rows, copied into one built from our script, and
// only when the program can hold them: each hostile file of this table is either stripped of what
// it carries beyond its rows or refused whole, naming the table, by the staged import and by a
// restore alike. The working database stays as it was when refused.
TEST_F(StagedImportTest, HostileDatabasesAreTakenOnlyAsTheirRowsOrRefusedWhole) {
    const struct Case {
        const char* what;
        const char* sql;
        const char* refusedTable;  // nullptr: taken, without anything of its own
    } cases[] = {
        {"a trigger that empties the devices after a log row and one that adds an administrator",
         "insert into DevMng (AreaID, ServerName, DevIP) values (1, 'dvr', '192.0.2.7');"
         "create trigger wipe after insert on Log begin delete from DevMng; delete from ChannelMng; end;"
         "create trigger admin after insert on Alarm begin insert into UserList (UserName, UserPsw, UserRight, "
         "UserLevel) values ('x', '', -1, 1); end;",
         nullptr},
        {"tables, views and indexes of its own",
         "create table Evil (x); create view Peek as select * from UserList; create index LogDetail on Log (DETAIL);",
         nullptr},
        {"UserList as a view",
         "create table Users2 as select * from UserList; drop table UserList; "
         "create view UserList as select * from Users2;",
         "UserList"},
        {"two devices with one DevID",
         "create table D2 as select * from DevMng; drop table DevMng; alter table D2 rename to DevMng; "
         "insert into DevMng (DevID, AreaID, ServerName, DevIP) values (5, 1, 'a', '192.0.2.1'), (5, 1, 'b', '192.0.2.2');",
         "DevMng"},
        {"a DevID beyond 32 bits",
         "insert into DevMng (DevID, ServerName, DevIP) values (9223372036854775807, 'big', '192.0.2.3');", "DevMng"},
        {"a port that is no number", "insert into DevMng (ServerName, DevIP, DevPort) values ('p', '192.0.2.4', 'abc');",
         "DevMng"},
        {"two areas inside each other",
         "insert into AreaMng (AreaID, AreaName, ParentAreaID) values (10, 'a', 11), (11, 'b', 10);", "AreaMng"},
        {"9,000 areas each inside the last",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 9000) "
         "insert into AreaMng (AreaID, AreaName, ParentAreaID) select i + 100, 'deep', iif(i = 1, 0, i + 99) from n;",
         "AreaMng"},
        {"an area inside one that is not there",
         "insert into AreaMng (AreaID, AreaName, ParentAreaID) values (10, 'lost', 9);", "AreaMng"},
        {"a device in an area that is not there",
         "insert into DevMng (AreaID, ServerName, DevIP) values (7, 'lost', '192.0.2.5');", "DevMng"},
        {"a channel of a device that is not there", "insert into ChannelMng (DevID, ChNo) values (9, 1);", "ChannelMng"},
        {"a map inside one that is not there, and one at the top",
         "insert into MapMng (MapID, MapName, ParentMapID) values (1, 'top', -1), (2, 'lost', 5);", "MapMng"},
        {"a pin on a map that is not there",
         "insert into AreaMng (AreaID, AreaName) values (2, 'a'); insert into DevMng (DevID, AreaID) values (1, 2);"
         "insert into ChannelMng (ChannelID, DevID) values (1, 1); insert into MapPinMng (MapID, ChannelID, DevID) values (3, 1, 1);",
         "MapPinMng"},
        {"a device, its channel and a pin on its map, and a pin whose channel is gone",
         "insert into DevMng (DevID, AreaID) values (1, 1); insert into ChannelMng (ChannelID, DevID) values (1, 1);"
         "insert into MapMng (MapID, MapName, ParentMapID) values (1, 'm', -1);"
         "insert into MapPinMng (MapID, ChannelID, DevID) values (1, 1, 1), (1, 99, 98);",
         nullptr},
        {"more areas than the trees hold",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10001) "
         "insert into AreaMng (AreaName) select 'many' from n;",
         "AreaMng"},
        {"more channels than the trees hold",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100001) "
         "insert into ChannelMng (DevID, ChNo) select 1, i from n;",
         "ChannelMng"},
    };
    TempDir work;
    const QString fresh = work.file("fresh.mdb");
    WriteAll(fresh, ours);
    const QStringList ourSchema = SchemaOf(fresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString hostile = work.file("hostile.mdb");
        QFile::remove(hostile);
        WriteAll(hostile, theirs);
        ASSERT_TRUE(RunStatements(hostile, c.sql));
        const QByteArray hostileBytes = ReadAll(hostile);

        // The next start's import.
        QDir(dir.path()).removeRecursively();
        WriteAll(dir.file("SysConfig.mdb"), ours);
        WriteAll(Staged("SysConfig.mdb"), hostileBytes);
        StagedImportReport report;
        ASSERT_EQ(Apply(&report), StagedImportResult::Applied);
        if (c.refusedTable) {
            EXPECT_EQ(report.database.outcome, StagedFileOutcome::Outcome::Refused);
            EXPECT_TRUE(report.database.refusal.contains(c.refusedTable)) << report.database.refusal.toStdString();
            EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), ours);
        } else {
            EXPECT_EQ(report.database.outcome, StagedFileOutcome::Outcome::Taken) << report.database.refusal.toStdString();
            EXPECT_EQ(SchemaOf(dir.file("SysConfig.mdb")), ourSchema);
            EXPECT_EQ(AreasIn(dir.file("SysConfig.mdb")), "theirs");
        }

        // A restore of an archive holding it.
        const QString archive = work.file("hostile.conf");
        QFile::remove(archive);
        ASSERT_TRUE(WriteArchive(archive, {{"SystempConfig/Systemcfg.xml", SettingsWithDisks("C")},
                                           {"SystempConfig/SysConfig.mdb", hostileBytes}}));
        TempDir target;
        QString why;
        configbackup::RestoreRefusal refusal = configbackup::RestoreRefusal::None;
        const bool restored =
            configbackup::RestoreConfiguration(archive, target.path(), kScript, {}, &why, {}, &refusal);
        EXPECT_EQ(restored, c.refusedTable == nullptr) << why.toStdString();
        if (c.refusedTable) {
            EXPECT_EQ(refusal, configbackup::RestoreRefusal::DatabaseRefused);
            EXPECT_TRUE(why.contains(c.refusedTable)) << why.toStdString();
            EXPECT_TRUE(QDir(target.path()).isEmpty());
        } else {
            EXPECT_EQ(SchemaOf(target.file("SystempConfig/SysConfig.mdb")), ourSchema);
        }
    }
}

namespace {

// Every file below a folder with its bytes: what "untouched" means for a folder outside.
QStringList FilesWithBytes(const QString& folder) {
    QStringList listing;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        listing << path + ' ' + QString::fromLatin1(ReadAll(path).toHex());
    }
    listing.sort();
    return listing;
}

}  // namespace

// A link in the staging folder's place, or in its Map's, is refused and named: nothing is imported
// from the folder it names and nothing in it is deleted; a link inside the staging folder goes
// with the folder as a link.
TEST_F(StagedImportTest, LinksInTheStagingAreaAreRefusedAndNothingIsDeletedThroughThem) {
    TempDir outside;
    WriteAll(outside.file("Systemcfg.xml"), SettingsWithDisks("C"));
    WriteAll(outside.file("SysConfig.mdb"), theirs);
    WriteAll(outside.file("plan.png"), "outside picture");
    WriteAll(outside.file("keep/deep.txt"), "kept");
    const QStringList outsideBefore = FilesWithBytes(outside.path());
    const QByteArray ownSettings = SettingsWithDisks("D");

    const struct {
        const char* what;
        const char* link;  // below the program folder
        StagedImportResult result;
    } cases[] = {
        {"the staging folder is a link", "SystempConfig", StagedImportResult::LinkRefused},
        {"its Map is a link", "SystempConfig/Map", StagedImportResult::Applied},
        {"a folder inside it is a link", "SystempConfig/other", StagedImportResult::Applied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        WriteAll(dir.file("Systemcfg.xml"), ownSettings);
        WriteAll(dir.file("SysConfig.mdb"), ours);
        QDir().mkpath(dir.file("MAP"));
        if (QString::fromLatin1(c.link) != "SystempConfig") QDir().mkpath(Staged(""));
        ASSERT_TRUE(QFile::link(outside.path(), dir.file(c.link)));

        StagedImportReport report;
        EXPECT_EQ(Apply(&report), c.result);
        EXPECT_EQ(FilesWithBytes(outside.path()), outsideBefore);
        EXPECT_TRUE(QDir(dir.file("MAP")).isEmpty());  // no picture of the folder a link names
        EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), ownSettings);
        EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), ours);
        if (c.result == StagedImportResult::LinkRefused) {
            EXPECT_EQ(report.refusedLink, dir.file("SystempConfig"));
            EXPECT_TRUE(QFileInfo(dir.file("SystempConfig")).isSymLink());  // left for the operator, and told
        } else {
            EXPECT_EQ(report.refusedLink.isEmpty(), QString::fromLatin1(c.link) != "SystempConfig/Map");
            EXPECT_FALSE(QFileInfo::exists(Staged("")) || QFileInfo(Staged("")).isSymLink());
        }
    }
}
