#include "shell/ArchiveFixtures.h"
#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "common/SmallDisk.h"
#include "foundation/DbTestFixture.h"

#include "common/OperatorActions.h"
#include "config/ConfigBackup.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapView.h"
#include "foundation/DbAccess.h"
#include "foundation/MapPictureFiles.h"
#include "platform/Messages.h"
#include "sdk/kaspo/Kaspo.h"
#include "shell/startup/StagedImport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QTreeWidget>
#include <sqlite3.h>
#include <sys/stat.h>

#include <csignal>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace configbackup;

namespace {

const QString kRoot = QStringLiteral("SystempConfig/");

// Every name below a folder with its size and time: what "nothing changed" means here.
QStringList FolderListing(const QString& folder) {
    QStringList listing;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        listing << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
                       info.lastModified().toMSecsSinceEpoch());
    }
    listing.sort();
    return listing;
}

int CountRows(const QString& databasePath, const char* sql) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

class ConfigBackupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(QFile::copy(SourceDataFile("Systemcfg.xml"), programDir.file("Systemcfg.xml")));
    }

    void AddMap(const QString& path) {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)"),
                               {QStringLiteral("m"), -1, path, QStringLiteral("FALSE")}));
    }

    // What the section's backup does once the operator chose the archive's place.
    bool Backup(const QString& archive, const kaspo::Progress& progress = {}) {
        QTemporaryDir work;
        const QString staging = work.filePath(QString::fromLatin1(kStagingName)) + '/';
        QDir().mkpath(staging);
        StageConfiguration(programDir.path(), Database::Shared(), staging);
        return kaspo::zipDir(staging, archive, progress) != 0;
    }

    TempDir elsewhere;
};

TEST_F(ConfigBackupTest, ArchiveHoldsTheSettingsTheDatabaseAndOnlyTheMapPicturesThatExist) {
    const QString archive = elsewhere.file("SysConfig.conf");
    ASSERT_TRUE(Backup(archive));
    QStringList names = UnzipListing(archive);
    names.sort();
    EXPECT_EQ(names, (QStringList{kRoot, kRoot + "SysConfig.mdb", kRoot + "Systemcfg.xml"}));  // no maps: no Map

    // Only pictures in the map folder are packed: an old row's full path means the file of that
    // name there, and a row naming a file outside it (or a link in it) brings nothing along.
    ASSERT_TRUE(WriteFile(MapFolder() + "a.jpg", "in the map folder"));
    ASSERT_TRUE(WriteFile(MapFolder() + "o'neil.jpg", "quote"));
    ASSERT_TRUE(WriteFile(elsewhere.file("pics/a.jpg"), "outside"));
    ASSERT_TRUE(WriteFile(elsewhere.file("pics/secret.txt"), "outside"));
    ASSERT_TRUE(QFile::link(elsewhere.file("pics/secret.txt"), MapFolder() + "linked.jpg"));
    AddMap("a.jpg");
    AddMap(elsewhere.file("pics/missing.jpg"));
    AddMap(QString());
    AddMap(elsewhere.file("pics/a.jpg"));
    AddMap("o'neil.jpg");
    AddMap(elsewhere.file("pics/secret.txt"));
    AddMap("linked.jpg");
    ASSERT_TRUE(Backup(archive));  // over the earlier archive
    names = UnzipListing(archive);
    names.sort();
    EXPECT_EQ(names, (QStringList{kRoot, kRoot + "Map/", kRoot + "Map/a.jpg", kRoot + "Map/o'neil.jpg",
                                  kRoot + "SysConfig.mdb", kRoot + "Systemcfg.xml"}));
    EXPECT_EQ(UnzipEntry(archive, kRoot + "Map/a.jpg"), "in the map folder");
    EXPECT_EQ(UnzipEntry(archive, kRoot + "Systemcfg.xml"), ReadAll(programDir.file("Systemcfg.xml")));
}

TEST_F(ConfigBackupTest, DatabaseCopyHoldsTheLastRowAndTheArchiveIsTheOwnersOnly) {
    // Written a moment before the backup: in WAL mode it is still in the log, not the file.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into Log(OperationTime,LogType,DETAIL) values(?,?,?)"),
                           {QStringLiteral("2026-12-14 22:00:00"), 1, QStringLiteral("just before the backup")}));
    const QString archive = elsewhere.file("SysConfig.conf");
    ASSERT_TRUE(Backup(archive));
    ASSERT_TRUE(WriteFile(elsewhere.file("copy.mdb"), UnzipEntry(archive, kRoot + "SysConfig.mdb")));
    EXPECT_EQ(CountRows(elsewhere.file("copy.mdb"), "select count(*) from Log where DETAIL = 'just before the backup'"), 1);
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A database of 20 MB is copied while another thread keeps asking for it, as the UI, the log writer
// and the HTTP logins do: it waits at most about one step of the copy, never a run of steps (a
// lock the copy took again at once) nor the copy's flush to the disk.
TEST_F(ConfigBackupTest, TheDatabaseIsFreeBetweenTheStepsOfItsCopy) {
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 160000) "
                                          "insert into Log (OperationTime, LogType, DETAIL) "
                                          "select '2026-12-14 22:00:00', 1, printf('%0100d', i) from n")));
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> stepEndsNs;
    std::atomic<bool> copying{true};
    std::atomic<qint64> longestWaitNs{0};
    std::thread other([&] {
        while (copying) {
            QElapsedTimer wait;
            wait.start();
            { std::lock_guard lock(Database::Shared().Mutex()); }
            longestWaitNs = std::max<qint64>(longestWaitNs, wait.nsecsElapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QString error;
    const bool copied = CopyDatabase(Database::Shared(), elsewhere.file("copy.mdb"), &error, [&](double) {
        stepEndsNs.push_back(clock.nsecsElapsed());
        return true;
    });
    copying = false;
    other.join();
    ASSERT_TRUE(copied) << error.toStdString();
    ASSERT_GE(stepEndsNs.size(), 4u);
    qint64 longestStepNs = 0;
    for (size_t i = 1; i < stepEndsNs.size(); ++i) longestStepNs = std::max(longestStepNs, stepEndsNs[i] - stepEndsNs[i - 1]);
    EXPECT_LT(longestWaitNs, 2 * longestStepNs + 20'000'000)
        << "waited " << longestWaitNs / 1e6 << " ms; longest step " << longestStepNs / 1e6 << " ms";
    EXPECT_EQ(CountRows(elsewhere.file("copy.mdb"), "select count(*) from Log"), 160001);
}

TEST_F(ConfigBackupTest, ACancelledBackupKeepsTheEarlierArchiveAndLeavesNothingBehind) {
    const QString archive = elsewhere.file("SysConfig.conf");
    ASSERT_TRUE(WriteFile(archive, "the earlier archive"));
    const QStringList before = FolderListing(elsewhere.path());
    EXPECT_FALSE(Backup(archive, [](double) { return false; }));
    EXPECT_EQ(FolderListing(elsewhere.path()), before);
    EXPECT_FALSE(Backup(QString()));  // no path: nothing written anywhere
}

TEST_F(ConfigBackupTest, RestoreIntoAnotherInstallationWaitsAndTheNextStartAppliesIt) {
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName,ParentAreaID) values(?,?)"),
                           {QStringLiteral("Yard \"north\""), 0}));
    // An old row's full path: the picture of that name in the map folder is the one packed.
    ASSERT_TRUE(WriteFile(MapFolder() + "site plan.png", QByteArray(5000, 'p')));
    AddMap(elsewhere.file("pics/site plan.png"));
    // A restore waiting in this installation is not touched by its own backup.
    ASSERT_TRUE(WriteFile(programDir.file("SystempConfig/Systemcfg.xml"), "waiting"));
    const QString archive = elsewhere.file("a.conf");
    ASSERT_TRUE(Backup(archive));
    EXPECT_EQ(ReadAll(programDir.file("SystempConfig/Systemcfg.xml")), "waiting");

    TempDir other;
    ASSERT_TRUE(WriteFile(other.file("SystempConfig/Systemcfg.xml"), "an older waiting one"));
    QString why;
    ASSERT_TRUE(RestoreConfiguration(archive, other.path(), kEnglishScript, {}, &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(other.file("SystempConfig/Systemcfg.xml")), ReadAll(programDir.file("Systemcfg.xml")));
    EXPECT_EQ(ReadAll(other.file("SystempConfig/Map/site plan.png")), QByteArray(5000, 'p'));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"SystempConfig"});  // the unpacking folder is gone
    // The database's check left no side files to be taken for the staged database's own.
    EXPECT_EQ(QDir(other.file("SystempConfig")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
              "Map SysConfig.mdb Systemcfg.xml");

    ASSERT_EQ(ApplyStagedImport(other.path(), {}, kEnglishScript), StagedImportResult::Applied);
    EXPECT_EQ(CountRows(other.file("SysConfig.mdb"), "select count(*) from AreaMng where AreaName = 'Yard \"north\"'"), 1);
    EXPECT_EQ(ReadAll(other.file("MAP/site plan.png")), QByteArray(5000, 'p'));
    EXPECT_FALSE(QFileInfo::exists(other.file("Map")));  // one map folder, the one maps read
}

// A backup restored into a fresh program folder, and into another installation once the
// original pictures are gone (as on another PC), shows every map with its picture: the one whose
// row names it inside the map folder, and the one whose older row holds a full path.
TEST_F(ConfigBackupTest, ARestoredBackupShowsEveryMapWithItsPicture) {
    const auto plan = [](const QString& path, Qt::GlobalColor colour) {
        QDir().mkpath(QFileInfo(path).path());
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(path);
    };
    ASSERT_TRUE(plan(MapFolder() + "red_1.png", Qt::red));
    ASSERT_TRUE(plan(MapFolder() + "blue.png", Qt::blue));  // its row holds the full path of another PC
    const QString insert = QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)");
    ASSERT_TRUE(ExecuteSQL(insert, {QStringLiteral("Red"), -1, QStringLiteral("red_1.png"), QStringLiteral("TRUE")}));
    ASSERT_TRUE(ExecuteSQL(insert, {QStringLiteral("Blue"), -1, elsewhere.file("old maps/blue.png"), QStringLiteral("FALSE")}));
    const QString archive = elsewhere.file("maps.conf");
    ASSERT_TRUE(Backup(archive));

    const struct {
        const char* name;
        bool anotherInstallation;
    } targets[] = {{"fresh folder", false}, {"another installation", true}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        Database::Shared().Close();
        TempProgramDir folder;
        if (target.anotherInstallation) {
            ASSERT_TRUE(WriteFile(folder.file("SysConfig.mdb"), "its own database"));
            ASSERT_TRUE(plan(folder.file("MAP/red_1.png"), Qt::green));  // an older picture of that name
            ASSERT_TRUE(QFile::remove(programDir.file("MAP/red_1.png")));
            ASSERT_TRUE(QFile::remove(programDir.file("MAP/blue.png")));
        }
        QString why;
        ASSERT_TRUE(RestoreConfiguration(archive, folder.path(), kEnglishScript, {}, &why)) << why.toStdString();
        ASSERT_EQ(ApplyStagedImport(folder.path(), {}, kEnglishScript), StagedImportResult::Applied);
        ASSERT_TRUE(OpenConfigDatabase());

        CDlgMapMng panel;
        panel.setGeometry(0, 0, 1000, 700);
        panel.show();
        SendMsg(&panel, WM_RELOAD_MAP_TREE);
        const auto shownColour = [&] {
            QCoreApplication::processEvents();
            const QImage shot = panel.MapView()->viewport()->grab().toImage();
            return shot.pixelColor(shot.rect().center());
        };
        EXPECT_EQ(shownColour(), QColor(Qt::red));  // the default map
        ASSERT_TRUE(Operator::DoubleClickItem(panel.MapTree(), Operator::ItemNamed(panel.MapTree(), "Blue")));
        EXPECT_EQ(shownColour(), QColor(Qt::blue));
        panel.close();
        Database::Shared().Close();
    }
}

TEST(ConfigRestoreNames, EntriesARestoreAccepts) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"SystempConfig/", true},
        {"SystempConfig/Systemcfg.xml", true},
        {"SystempConfig/SysConfig.mdb", true},
        {"SystempConfig/Map/", true},
        {"SystempConfig/Map/o'neil.jpg", true},
        {"SystempConfig/Map/sub/x.jpg", false},
        {"SystempConfig/Map/..", false},
        {"SystempConfig/Map/a\nb.jpg", false},
        {"SystempConfig/run.sh", false},
        {"SystempConfig/../x", false},
        {"Other/Systemcfg.xml", false},
        {"systempconfig/Systemcfg.xml", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsRestoreEntry(QString::fromUtf8(c.name)), c.accepted) << c.name;
    EXPECT_EQ(MapPictureFileName("C:\\maps\\plan.bmp"), "plan.bmp");
    EXPECT_EQ(MapPictureFileName("/srv/maps/plan.bmp"), "plan.bmp");
    EXPECT_EQ(MapPictureFileName("plan.bmp"), "plan.bmp");
    EXPECT_EQ(MapPictureFileName("/srv/maps/.."), "");
    EXPECT_EQ(MapPictureFileName("/srv/maps/"), "");
}

// A hostile archive: how it is made, and (when its damage is a byte patch) what to change.
struct HostileCase {
    const char* what;
    std::vector<ArchiveEntry> entries;
    QByteArray patchFrom, patchTo;
    QByteArray rawBytes;  // instead of an archive: these bytes as the file
};

// An archive of one database entry of 3 GiB of zeros, as bytes (some 20 MB).
QByteArray ZerosBomb() {
    TempDir work;
    const QString path = work.file("bomb.conf");
    return WriteZerosArchive(path, kRoot + "SysConfig.mdb", quint32(3) << 30) ? ReadAll(path) : QByteArray();
}

std::vector<HostileCase> HostileCases(const QByteArray& goodSettings, const QByteArray& goodDatabase,
                                      const QByteArray& databaseLackingAColumn) {
    const ArchiveEntry settings{kRoot + "Systemcfg.xml", goodSettings};
    const ArchiveEntry database{kRoot + "SysConfig.mdb", goodDatabase};
    std::vector<ArchiveEntry> manyEntries{settings};
    for (int i = 0; i < 10000; ++i) manyEntries.push_back({kRoot + QStringLiteral("Map/%1.jpg").arg(i), "x"});
    return {
        {"empty file", {}, {}, {}, QByteArray("")},
        {"not a zip", {}, {}, {}, QByteArray("PK this is no archive at all")},
        {"../x", {settings, {"../x", "evil"}}},
        {"/etc/x", {settings, {"/etc/x", "evil"}}},
        {"C:\\x", {settings, {"C:\\x", "evil"}}},
        {"climbs out", {settings, {kRoot + "../../x", "evil"}}},
        {"backslash climb", {settings, {"SystempConfig\\..\\x", "evil"}}},
        {"link", {settings, {kRoot + "Map/l", "/etc", false, S_IFLNK | 0777}}},
        {"folder in Map", {settings, {kRoot + "Map/sub/x.jpg", "x"}}},
        {"unknown file", {settings, {kRoot + "autorun.sh", "x"}}},
        {"line break", {settings, {kRoot + "Map/a\nb.jpg", "x"}}},
        {"NUL", {settings, {kRoot + "Map/aZb.jpg", "x"}}, "aZb", QByteArray("a\0b", 3)},
        {"same name twice", {settings, {kRoot + "Map/aa.jpg", "1"}, {kRoot + "Map/ab.jpg", "2"}}, "ab.jpg", "aa.jpg"},
        {"crc error", {database, {kRoot + "Systemcfg.xml", goodSettings, false, 0, true}}, "<Config>", "<Cunfig>"},
        {"10,000 entries", manyEntries},
        {"1000:1 bomb", {settings, database, {kRoot + "Map/big.jpg", QByteArray(100 << 20, '\0')}}},
        {"3 GiB of zeros as the database", {}, {}, {}, ZerosBomb()},
        {"a database lacking a column", {settings, {kRoot + "SysConfig.mdb", databaseLackingAColumn}}},
        {"not a database", {settings, {kRoot + "SysConfig.mdb", "SQLite format 3 but not really"}}},
        {"settings that do not parse", {database, {kRoot + "Systemcfg.xml", "<Config><unclosed>"}}},
        {"no configuration", {{kRoot, {}, true}}},
    };
}

TEST_F(ConfigBackupTest, HostileArchivesAreRefusedAndTheProgramFolderStaysAsItWas) {
    ASSERT_TRUE(WriteFile(programDir.file("SystempConfig/Systemcfg.xml"), "a restore already waiting"));
    const QByteArray settings = ReadAll(programDir.file("Systemcfg.xml"));
    TempDir outside;
    QString error;
    ASSERT_TRUE(CopyDatabase(Database::Shared(), outside.file("good.mdb"), &error)) << error.toStdString();
    const QByteArray database = ReadAll(outside.file("good.mdb"));
    {
        Database altered;
        ASSERT_TRUE(altered.Open(outside.file("good.mdb")));
        ASSERT_TRUE(altered.Execute(QStringLiteral("alter table UserList drop column UserPsw"), {}, nullptr));
    }
    const QByteArray lackingAColumn = ReadAll(outside.file("good.mdb"));
    ASSERT_TRUE(QFile::remove(outside.file("good.mdb")));
    for (const HostileCase& c : HostileCases(settings, database, lackingAColumn)) {
        SCOPED_TRACE(c.what);
        const QString archive = outside.file("hostile.conf");
        QFile::remove(archive);
        if (c.entries.empty()) {
            ASSERT_TRUE(WriteFile(archive, c.rawBytes));
        } else {
            ASSERT_TRUE(WriteArchive(archive, c.entries));
            if (!c.patchFrom.isEmpty()) ASSERT_TRUE(PatchFile(archive, c.patchFrom, c.patchTo));
        }
        const QStringList before = FolderListing(programDir.path());
        QString why;
        RestoreRefusal refusal = RestoreRefusal::None;
        EXPECT_FALSE(RestoreConfiguration(archive, programDir.path(), kEnglishScript, {}, &why, {}, &refusal));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(refusal, RestoreRefusal::NotAUsableBackup) << why.toStdString();
        EXPECT_EQ(FolderListing(programDir.path()), before);
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"hostile.conf"});
    }
    // A truncated copy of a good archive.
    const QString good = outside.file("good.conf");
    ASSERT_TRUE(WriteArchive(good, {{kRoot + "Systemcfg.xml", settings}}));
    QByteArray bytes = ReadAll(good);
    ASSERT_TRUE(WriteFile(good, bytes.left(bytes.size() / 2)));
    QString why;
    EXPECT_FALSE(RestoreConfiguration(good, programDir.path(), kEnglishScript, {}, &why));
    EXPECT_EQ(ReadAll(programDir.file("SystempConfig/Systemcfg.xml")), "a restore already waiting");
}

// A good backup the program folder cannot take (its writes stop short, as on a full disk, or it
// would eat into the room the record disks keep free) is refused as the folder's want, never as a
// damaged archive, and leaves the folder as it was.
TEST_F(ConfigBackupTest, AGoodBackupTheFolderCannotTakeIsRefusedAsTheFolders) {
    TempDir outside;
    const QString archive = outside.file("good.conf");
    ASSERT_TRUE(Backup(archive));
    const QStringList before = FolderListing(programDir.path());
    const struct {
        const char* what;
        qint64 fileSizeLimit;
        quint64 keepFree;
    } cases[] = {{"writes stop short", 4096, 0}, {"the record disks' reserve", -1, quint64(1) << 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        RestoreRefusal refusal = RestoreRefusal::None;
        {
            std::optional<FileSizeLimit> full;
            if (c.fileSizeLimit > 0) full.emplace(c.fileSizeLimit);
            EXPECT_FALSE(RestoreConfiguration(archive, programDir.path(), kEnglishScript, {}, &why, {}, &refusal, c.keepFree));
        }
        EXPECT_EQ(refusal, RestoreRefusal::FolderRefused) << why.toStdString();
        EXPECT_EQ(FolderListing(programDir.path()), before);
    }
    QString why;
    EXPECT_TRUE(RestoreConfiguration(archive, programDir.path(), kEnglishScript, {}, &why, {}, nullptr, 1ull << 20)) << why.toStdString();
}

}  // namespace

namespace {

class BackupLimitsTest : public ConfigBackupTest {
protected:
    // The section's backup as a whole: the checks, the copies beside the archive, the archive.
    bool FullBackup(const QString& archive, BackupRefusal* refusal, const kaspo::Progress& progress = {}) {
        return BackupConfiguration(programDir.path(), Database::Shared(), archive, kEnglishScript, progress, refusal);
    }
    void AddMaps(int count) {
        for (int i = 1; i <= count; ++i) ASSERT_TRUE(WriteFile(MapFolder() + QStringLiteral("m%1.png").arg(i), "p"));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                              "insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) "
                                              "select 'm' || i, -1, 'm' || i || '.png', 'FALSE' from n"),
                               {count}));
    }
};

}  // namespace

// What a backup writes its restore takes: at each limit the archive is written and restores; one
// past it, or a picture it may not carry, is told before any archive is named, and nothing of the
// work is left beside the archive.
TEST_F(BackupLimitsTest, ABackupAtEachLimitRestoresAndOnePastItIsToldBeforeAnythingIsWritten) {
    const QString outsideSecret = elsewhere.file("outside/secret.png");
    ASSERT_TRUE(WriteFile(outsideSecret, "not the operator's map"));
    const struct Case {
        const char* what;
        std::function<void()> prepare;
        int refusedText;  // 0: written and restored
    } cases[] = {
        {"a picture of the largest size",
         [&] {
             ASSERT_TRUE(QDir().mkpath(MapFolder()));
             QFile big(MapFolder() + "big.png");  // sparse: quick to make, read as zeros
             ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(kMaxMapPictureBytes)));
             AddMap("big.png");
         },
         0},
        {"a picture one byte larger",
         [&] {
             ASSERT_TRUE(QDir().mkpath(MapFolder()));
             QFile big(MapFolder() + "big.png");  // sparse: quick to make, read as zeros
             ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(kMaxMapPictureBytes) + 1));
             AddMap("big.png");
         },
         12543},
        {"the most maps", [&] { AddMaps(kMaxMaps); }, 0},
        {"one map more", [&] { AddMaps(kMaxMaps + 1); }, 12542},
        {"a map picture that is a link",
         [&] {
             ASSERT_TRUE(QDir().mkpath(MapFolder()));
             ASSERT_TRUE(QFile::link(outsideSecret, MapFolder() + "linked.png"));
             AddMap("linked.png");
         },
         12543},
        {"a map row naming a sub-folder that is a link",
         [&] {
             ASSERT_TRUE(QDir().mkpath(MapFolder()));
             ASSERT_TRUE(QFile::link(elsewhere.file("outside"), MapFolder() + "sub"));
             AddMap("sub/secret.png");
         },
         12543},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from MapMng")));
        QDir(MapFolder()).removeRecursively();
        c.prepare();
        TempDir target;
        const QString archive = target.file("SysConfig.conf");
        BackupRefusal refusal;
        const bool written = FullBackup(archive, &refusal);
        EXPECT_EQ(written, c.refusedText == 0) << refusal.detail.toStdString();
        EXPECT_EQ(refusal.textId, c.refusedText);
        if (!written) {
            EXPECT_TRUE(QDir(target.path()).isEmpty());
            continue;
        }
        EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"SysConfig.conf"});
        EXPECT_FALSE(UnzipListing(archive).join(' ').contains("secret"));
        TempDir restored;
        QString why;
        EXPECT_TRUE(RestoreConfiguration(archive, restored.path(), kEnglishScript, {}, &why)) << why.toStdString();
    }
}

// A backup or restore killed midway leaves its copies of the database beside the archive and in the
// program folder; the next start removes them, and only them.
TEST_F(BackupLimitsTest, CopiesAKillLeftAreRemovedAtTheNextStart) {
    TempDir target;
    const QString archive = target.file("SysConfig.conf");
    ASSERT_TRUE(WriteFile(target.file("operator's file.txt"), "kept"));
    const auto killedMidway = [](const std::function<void(const kaspo::Progress&)>& work) {
        const pid_t child = ::fork();
        if (child == 0) {
            work([](double done) {
                if (done >= 0.5) ::raise(SIGKILL);
                return true;
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    ASSERT_TRUE(killedMidway([&](const kaspo::Progress& progress) { FullBackup(archive, nullptr, progress); }));
    EXPECT_EQ(QDir(target.path()).entryList({".SysConfig-backup-*"}, QDir::Dirs | QDir::Hidden).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(archive));

    ASSERT_TRUE(FullBackup(archive, nullptr));
    ASSERT_TRUE(killedMidway([&](const kaspo::Progress& progress) {
        RestoreConfiguration(archive, programDir.path(), kEnglishScript, progress, nullptr);
    }));
    EXPECT_EQ(QDir(programDir.path()).entryList({".restore-*"}, QDir::Dirs | QDir::Hidden).size(), 1);

    RemoveLeftoverWork(programDir.path());
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"operator's file.txt", "SysConfig.conf"}));
    EXPECT_TRUE(QDir(programDir.path()).entryList({".restore-*", ".backup-work*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(programDir.file("SysConfig.mdb")));
}

// A disk that fills while the archive is written is told as a full disk, naming its folder, and
// keeps nothing of the work.
TEST_F(BackupLimitsTest, AFullDiskIsToldAsOneAndKeepsNothing) {
    TempDir target;
    SmallDisk disk(target.path(), "3m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    QByteArray picture(4 << 20, Qt::Uninitialized);  // does not compress
    for (int i = 0; i < picture.size(); ++i) picture[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(WriteFile(MapFolder() + "plan.png", picture));
    AddMap("plan.png");
    BackupRefusal refusal;
    EXPECT_FALSE(FullBackup(target.file("SysConfig.conf"), &refusal));
    EXPECT_EQ(refusal.textId, 12545) << refusal.detail.toStdString();
    EXPECT_EQ(refusal.args, QStringList{QFileInfo(target.file("SysConfig.conf")).absolutePath()});
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}
