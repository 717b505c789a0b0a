/*
 * Tests how the configuration database is built from an SQL script, in three steps: splitting and
 * decoding the text, running the statements on a database file, and the start-up path that picks a
 * script by language index. EnsureConfigDatabase builds the file and OpenConfigDatabase then opens
 * it as the shared connection, in that order. Throughout, a build that fails must leave nothing
 * behind that a later start could take for a finished database. The database error handler is
 * global, so tests that replace it put the previous one back.
 */
#include "DbTestFixture.h"
#include "foundation/SqlScript.h"

#include <QtCore/QFileInfo>
#include <sqlite3.h>

namespace {

// Writes UTF-16 with the low byte first and a byte order mark, whatever the byte order of the
// machine. A failing ASSERT here leaves only this helper, not the calling test.
void WriteScript(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    file.write(bytes);
}

QStringList TableNames(const QString& dbPath) {
    Database db;
    // The marker keeps a file that cannot be opened apart from a database without tables, which
    // gives an empty list.
    if (!db.Open(dbPath)) return {QStringLiteral("<cannot open>")};
    Recordset rows;
    // SQLite's own tables are left out, and the order by makes the list fit for a direct
    // comparison.
    db.Query(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by name"), {},
             &rows, nullptr);
    QStringList names;
    for (; !rows.IsEOF(); rows.MoveNext()) names << rows.Field(QStringLiteral("name")).toString();
    return names;
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the database is created, so an error there is collected too. The lambda
        // refers to this fixture, hence the restore in TearDown, which gtest also runs when SetUp
        // fails.
        m_previous = SetDatabaseErrorHandler([this](const QString& message) { errors.append(message); });
        ASSERT_TRUE(CreateDatabase(dir.file("t.mdb")));
    }
    void TearDown() override { SetDatabaseErrorHandler(m_previous); }
    bool Run(const QString& script) {
        WriteScript(dir.file("s.sql"), script);
        return RunSqlScript(dir.file("t.mdb"), dir.file("s.sql"));
    }

    TempDir dir;
    QStringList errors;

private:
    DbErrorHandler m_previous;
};

}  // namespace

// Two hyphens open a comment and the next single one closes it. In "a --note- b;" the comment
// turns into one space between the two that surround it, which gives three.
TEST(SplitSqlScriptTest, TerminatorsAndComments) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"a;b;", {"a", "b"}},
        {"a;\r\nb", {"a"}},                       // an unterminated last statement is not run
        {"a;;b;", {"a", "", "b"}},                // two terminators give an empty statement
        {"no terminator", {}},
        {"--x;y-a;", {" a"}},                     // a terminator inside a comment ends nothing
        {"a --note- b;", {"a   b"}},              // the comment reads as one space
        {"x = 'a-b' - 1;", {"x = 'a-b' - 1"}},    // single hyphens are text
        {"a --open comment; never closed", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.text), QLatin1Char(';'), QLatin1Char('-')), c.expected) << c.text;
}

TEST(SplitSqlScriptTest, DecodeSkipsTheByteOrderMark) {
    // The explicit length is needed because the text contains zero bytes, and the literal is split
    // so that the a is not read as part of the hex escape. The bytes d0 65 are U+65D0, low byte
    // first.
    EXPECT_EQ(DecodeSqlScript(QByteArray("\xff\xfe" "a\0;\0\xd0\x65", 8)), QString::fromUtf8("a;旐"));
    EXPECT_EQ(DecodeSqlScript(QByteArray("\xff\xfe" "a", 3)), QString());  // a stray last byte is no unit
}

TEST_F(ScriptRunnerTest, RunsTerminatedStatementsInOrder) {
    // The last statement has no terminator, so C is not created, yet the script counts as a
    // success.
    EXPECT_TRUE(Run(QStringLiteral("create table A (x);\r\ncreate table B (y);\r\ncreate table C (z)")));
    EXPECT_EQ(TableNames(dir.file("t.mdb")), (QStringList{"A", "B"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ScriptRunnerTest, TwoTerminatorsInARowFailTheWholeScript) {
    // The empty statement between the terminators is run and fails; table A, created before it,
    // must be gone again afterwards.
    EXPECT_FALSE(Run(QStringLiteral("create table A (x);;create table B (y);")));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(1), QStringLiteral("Create db failed"));
    EXPECT_TRUE(TableNames(dir.file("t.mdb")).isEmpty()) << "a failed script leaves nothing half built";
}

TEST_F(ScriptRunnerTest, NothingToRunOrNoFileIsAQuietFailure) {
    // A script without one complete statement returns false but reports nothing, so the caller has
    // to look at the result.
    EXPECT_FALSE(Run(QStringLiteral("create table A (x)")));
    EXPECT_FALSE(RunSqlScript(dir.file("t.mdb"), dir.file("missing.sql")));
    EXPECT_FALSE(RunSqlScript(dir.file("t.mdb"), dir.path()));  // the bare folder of an unknown language
    EXPECT_TRUE(errors.isEmpty());
}

TEST(ScriptNameTest, LanguageIndexChoosesTheScript) {
    EXPECT_EQ(SysConfigScriptName(0), QStringLiteral("SysConfig_CHS.sql"));
    EXPECT_EQ(SysConfigScriptName(13), QStringLiteral("SysConfig_HE.sql"));
    EXPECT_EQ(SysConfigScriptName(14), QStringLiteral("SysConfig_FA.sql"));
    // 0 to 14 are the valid indexes; one outside gives an empty name, which joined to a folder
    // path leaves just the folder.
    EXPECT_EQ(SysConfigScriptName(15), QString());
    EXPECT_EQ(SysConfigScriptName(-1), QString());
}

TEST(StartUpTest, IndexThirteenBuildsFromTheHebrewScriptOwnerOnly) {
    TempProgramDir programDir;
    ASSERT_TRUE(QFile::copy(SourceDataFile("SysConfig_HE.sql"), programDir.file("SysConfig_HE.sql")));
    ASSERT_EQ(EnsureConfigDatabase(13, QString()), ConfigDbBuild::Created);
    // Masks out read and write for the owner and the current user; a bit that remains would open
    // the file to others or make it executable.
    EXPECT_EQ(QFileInfo(ConfigDatabasePath()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    ASSERT_TRUE(OpenConfigDatabase());
    Recordset rows;
    Database::Shared().Query(QStringLiteral("select Name from Trigger where ID = 1"), {}, &rows, nullptr);
    // The rows are read after the close, so the Recordset must hold its own copy of them.
    Database::Shared().Close();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Field(QStringLiteral("Name")).toString(), QString::fromUtf8("תוכנית התראה 1"));
    EXPECT_EQ(EnsureConfigDatabase(13, QString()), ConfigDbBuild::Existing);
}

TEST(StartUpTest, IndexFifteenFindsNoScriptAndLeavesNoFile) {
    TempProgramDir programDir;
    QStringList errors;
    const DbErrorHandler previous = SetDatabaseErrorHandler([&](const QString& m) { errors << m; });
    // Two real scripts lie in the folder, so a fallback to another language would build a database
    // and be noticed.
    for (const QString& name : {QStringLiteral("SysConfig_ENU.sql"), QStringLiteral("SysConfig_HE.sql")})
        QFile::copy(SourceDataFile(name), programDir.file(name));
    EXPECT_EQ(EnsureConfigDatabase(15, QString()), ConfigDbBuild::ScriptFailed);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ConfigDatabasePath()));
    EXPECT_FALSE(OpenConfigDatabase()) << "start-up must end, not run on without a database";
    // The one message comes from the failed open; the failed build before it stayed silent.
    EXPECT_EQ(errors.size(), 1);
    SetDatabaseErrorHandler(previous);
}

TEST(StartUpTest, AFailingScriptLeavesNoHalfBuiltFile) {
    TempProgramDir programDir;
    const DbErrorHandler previous = SetDatabaseErrorHandler([](const QString&) {});
    // The first statement succeeds and the second fails, so a file already exists when the build
    // has to be undone.
    WriteScript(programDir.file("SysConfig_ENU.sql"), QStringLiteral("create table A (x);\r\ninsert into Nowhere values(1);\r\n"));
    EXPECT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::ScriptFailed);
    // The script must be the only file left, which also rules out a forgotten temporary one.
    EXPECT_EQ(QDir(programDir.path()).entryList(QDir::Files), QStringList{"SysConfig_ENU.sql"});
    SetDatabaseErrorHandler(previous);
}

// The seeds belong to the build: a script that ran but left a seed nothing to write to gives
// no database in place, so the next start builds it again instead of running on a half one.
TEST(StartUpTest, AFailedSeedLeavesNoDatabaseInPlace) {
    const QString http = QStringLiteral("create table HTTPSERVER (EnableServer, HttpSvrIP, ListenPort, HttpHomePath);\r\n");
    QString triggers = QStringLiteral("create table trigger (ID, SoundType, AlarmSoundFile);\r\n");
    // Rows 1 to 14 only; each case below adds either row 15 or the HTTPSERVER table, so exactly
    // one of the two is absent.
    for (int id = 1; id <= 14; ++id) triggers += QStringLiteral("insert into trigger (ID) values(%1);\r\n").arg(id);
    struct Case {
        const char* what;
        QString script;
    };
    const Case cases[] = {
        {"no HTTPSERVER table", triggers + QStringLiteral("insert into trigger (ID) values(15);\r\n")},
        {"plan 15 missing", triggers + http},
    };
    for (const Case& c : cases) {
        TempProgramDir programDir;
        const DbErrorHandler previous = SetDatabaseErrorHandler([](const QString&) {});
        WriteScript(programDir.file("SysConfig_ENU.sql"), c.script);
        EXPECT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::ScriptFailed) << c.what;
        EXPECT_EQ(QDir(programDir.path()).entryList(QDir::Files), QStringList{"SysConfig_ENU.sql"}) << c.what;
        // With both parts present the same folder builds, which shows that the missing part caused
        // the failure and that a failed attempt does not hinder the next.
        WriteScript(programDir.file("SysConfig_ENU.sql"), triggers + QStringLiteral("insert into trigger (ID) values(15);\r\n") + http);
        EXPECT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::Created) << c.what;
        SetDatabaseErrorHandler(previous);
    }
}

TEST(StartUpTest, CreateDatabaseRefusesAnExistingFile) {
    TempDir dir;
    QStringList errors;
    const DbErrorHandler previous = SetDatabaseErrorHandler([&](const QString& m) { errors << m; });
    ASSERT_TRUE(CreateDatabase(dir.file("a.mdb")));
    EXPECT_FALSE(CreateDatabase(dir.file("a.mdb")));
    // The missing folders are not created on the way; this failure and the one before it report
    // one message each.
    EXPECT_FALSE(CreateDatabase(dir.file("no/such/folder/a.mdb")));
    EXPECT_EQ(errors.size(), 2);
    SetDatabaseErrorHandler(previous);
}

// An empty file or a database without tables holds no configuration: it is kept aside and the
// database built, so registration can succeed.
TEST(StartUpTest, AnEmptyOrTablelessDatabaseIsSetAsideAndBuilt) {
    TempProgramDir programDir;
    ASSERT_TRUE(QFile::copy(SourceDataFile("SysConfig_ENU.sql"), programDir.file("SysConfig_ENU.sql")));
    for (const bool tableless : {false, true}) {
        // Removes the database built in the first round, which would otherwise be found as
        // Existing.
        QFile::remove(ConfigDatabasePath());
        if (tableless) ASSERT_TRUE(CreateDatabase(ConfigDatabasePath()));
        else {
            QFile empty(ConfigDatabasePath());
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        // Size and file list are taken before the build, so the one new file can be recognised as
        // the old database by its size. In the second round the copy from the first is already in
        // the list.
        const qint64 size = QFileInfo(ConfigDatabasePath()).size();
        const QStringList before = QDir(programDir.path()).entryList({"SysConfig_*.mdb"}, QDir::Files);
        ASSERT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::Created) << tableless;
        EXPECT_TRUE(TableNames(ConfigDatabasePath()).contains("UserList"));
        const QStringList after = QDir(programDir.path()).entryList({"SysConfig_*.mdb"}, QDir::Files);
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const QString& name : after)
            if (!before.contains(name)) EXPECT_EQ(QFileInfo(programDir.file(name)).size(), size);
        EXPECT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::Existing);
    }
}

TEST(StartUpTest, AFileThatIsNoDatabaseFailsToOpen) {
    TempProgramDir programDir;
    QStringList errors;
    const DbErrorHandler previous = SetDatabaseErrorHandler([&](const QString& m) { errors << m; });
    QFile file(ConfigDatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file with content that is no database must not be replaced: the build step reports it as
    // Existing and leaves the failure to the open.
    file.write(QByteArray(4096, 'J'));  // say, a database file of another engine
    file.close();
    EXPECT_EQ(EnsureConfigDatabase(1, QString()), ConfigDbBuild::Existing);
    // SQLite does not read a file's header when it opens it, so OpenConfigDatabase has to access
    // the content before it can report success, and must close the shared connection again on
    // failure.
    EXPECT_FALSE(OpenConfigDatabase());
    EXPECT_FALSE(Database::Shared().IsOpen());
    EXPECT_EQ(errors.size(), 1);
    SetDatabaseErrorHandler(previous);
}
