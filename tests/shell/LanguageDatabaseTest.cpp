// The database rebuilt for a new UI language: every row the operator could change comes along by
// its id (shipped rows edited, added or deleted as well as their own), and only a value still as
// the old language shipped it takes the new language's words.
#include "common/TempDir.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "shell/startup/LanguageDatabase.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// Builds two databases from the shipped scripts: the English one at path, which the tests edit and
// rebuild, and a Russian one that stays untouched. The second supplies the expected Russian words,
// so no test has to spell them out.
class LanguageDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripts are copied because one test deletes the English one; the source tree must
        // keep its own.
        for (const char* name : {"SysConfig_ENU.sql", "SysConfig_RU.sql"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name))) << name;
        ASSERT_EQ(BuildConfigDatabase(path, dir.file("SysConfig_ENU.sql"), kAddress), ConfigDbBuild::Created);
        ASSERT_EQ(BuildConfigDatabase(russianAsShipped, dir.file("SysConfig_RU.sql"), kAddress), ConfigDbBuild::Created);
    }

    // What an English installation's operator did before changing the language.
    void EditAsTheOperator() {
        Database db;
        ASSERT_TRUE(db.Open(path));
        // Several rows are changed in one column only, such as Monday but not Name in TimeSchedule
        // row 2, to show that the rebuild decides value by value. Adding and deleting 'Gone' uses
        // up an AreaMng id that no remaining row shows.
        const char* edits[] = {
            "update TimeSchedule set Monday = 'slot 16:30' where ID = 2",
            "update Trigger set Name = 'Gate plan', AlarmRec = 1, AlarmRecTime = 30 where ID = 1",
            "update GroupInfo set Delay = 30 where ID = 1",
            "delete from GroupInfo where ID = 8",
            "insert into GroupInfo (GroupName, Delay) values ('Lobby', 15)",
            "update HTTPSERVER set EnableServer = 1, ListenPort = 8080",
            "update FILESERVER set EnableServer = 1",
            "insert into UserList (UserName, UserPsw, UserLevel, UserRight) values ('admin', 'x', 1, 32767)",
            "insert into ChannelMng (DevID, ChNo, ChName, RecScheduleID) values (1, 2, 'Channel02', 2)",
            "insert into WndMng (WndIndex, PreType, PreID) values ('0', '0', 1)",
            "insert into AreaMng (AreaName) values ('Yard')",
            "insert into AreaMng (AreaName) values ('Gone')",
            "delete from AreaMng where AreaName = 'Gone'",
        };
        for (const char* sql : edits) ASSERT_TRUE(db.Execute(QString::fromUtf8(sql), {}, nullptr)) << sql;
    }

    // First column of the first row as text. The database is opened anew on each call, and a
    // failed open or an empty result gives a marker text, so neither can pass for an empty value.
    static QString Value(const QString& file, const QString& sql) {
        Database db;
        if (!db.Open(file)) return QStringLiteral("<no database>");
        Recordset rows;
        if (!db.Query(sql, {}, &rows, nullptr) || rows.IsEOF()) return QStringLiteral("<no row>");
        return rows.Values().value(0).toString();
    }

    static constexpr const char* kAddress = "192.0.2.1";
    // Declared before the paths, whose initialisers call it.
    TempProgramDir dir;
    QString path = dir.file("SysConfig.mdb");
    QString russianAsShipped = dir.file("russian.mdb");
};

TEST_F(LanguageDatabaseTest, EveryEditComesAlongAndOnlyUntouchedWordsChangeLanguage) {
    EditAsTheOperator();
    QString error;
    // The new language's script comes before the old one's. The result is the path of the kept old
    // database; an empty result means failure, with the reason in error.
    const QString backup = RebuildDatabaseInLanguage(path, dir.file("SysConfig_RU.sql"), dir.file("SysConfig_ENU.sql"),
                                                     kAddress, &error);
    ASSERT_FALSE(backup.isEmpty()) << error.toStdString();
    EXPECT_EQ(Value(backup, "select Name from Trigger where ID = 1"), "Gate plan");  // the old one, as it was

    auto russian = [&](const char* sql) { return Value(russianAsShipped, QString::fromUtf8(sql)); };
    // Trigger row 1 was renamed and keeps its name, while row 2 takes the Russian one. In
    // GroupInfo row 1 only Delay was edited, so the Russian name is expected together with the
    // operator's 30. The deleted row 8 must not come back with the new script, and 'Lobby' keeps
    // id 9.
    const struct {
        const char* sql;
        QString expected;
    } cases[] = {
        {"select Monday from TimeSchedule where ID = 2", "slot 16:30"},
        {"select Name from TimeSchedule where ID = 2", russian("select Name from TimeSchedule where ID = 2")},
        {"select Name || '/' || AlarmRec || '/' || AlarmRecTime from Trigger where ID = 1", "Gate plan/1/30"},
        {"select Name from Trigger where ID = 2", russian("select Name from Trigger where ID = 2")},
        {"select GroupName || '/' || Delay from GroupInfo where ID = 1",
         russian("select GroupName || '/30' from GroupInfo where ID = 1")},
        {"select count(*) from GroupInfo where ID = 8", "0"},
        {"select GroupName || '/' || Delay from GroupInfo where ID = 9", "Lobby/15"},
        {"select EnableServer || '/' || ListenPort from HTTPSERVER", "1/8080"},
        {"select EnableServer from FILESERVER", "1"},
        {"select UserName from UserList", "admin"},
        {"select RecScheduleID from ChannelMng where ChName = 'Channel02'", "2"},
        {"select WndIndex || '/' || PreID from WndMng", "0/1"},
        {"select AreaName from AreaMng", "Yard"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(path, QString::fromUtf8(c.sql)), c.expected) << c.sql;
    // A new area takes a new id, never the deleted one's.
    Database db;
    ASSERT_TRUE(db.Open(path));
    qint64 id = 0;
    ASSERT_TRUE(db.Execute(QStringLiteral("insert into AreaMng (AreaName) values ('New')"), {}, nullptr, &id));
    // 'Yard' had id 1 and the deleted 'Gone' id 2. Counting on from the highest remaining row
    // would give 2, so the id counter itself has to survive the rebuild.
    EXPECT_EQ(id, 3);
}

// Without the old language's script nothing tells an untouched word from an edited one: every
// value stays as it was, none is lost.
TEST_F(LanguageDatabaseTest, WithoutTheOldScriptEveryValueIsKept) {
    EditAsTheOperator();
    // Read before the rebuild, as the English word that has to stay.
    const QString englishName = Value(path, QStringLiteral("select Name from Trigger where ID = 2"));
    QFile::remove(dir.file("SysConfig_ENU.sql"));
    // Two ways to have no old script: no path at all, and a path whose file is gone. The second
    // round rebuilds the result of the first, so the values have to survive twice.
    for (const QString& previous : {QString(), dir.file("SysConfig_ENU.sql")}) {
        QString error;
        ASSERT_FALSE(RebuildDatabaseInLanguage(path, dir.file("SysConfig_RU.sql"), previous, kAddress, &error).isEmpty())
            << error.toStdString();
        EXPECT_EQ(Value(path, QStringLiteral("select Name from Trigger where ID = 2")), englishName);
        EXPECT_EQ(Value(path, QStringLiteral("select Monday from TimeSchedule where ID = 2")), "slot 16:30");
        // Neither of these files may stay beside the database after a rebuild.
        EXPECT_FALSE(QFileInfo::exists(path + ".shipped"));
        EXPECT_FALSE(QFileInfo::exists(path + ".language"));
    }
}

}  // namespace
