/*
 * Runs the SQL helpers against the fixture's database and checks both what they return and what
 * they report. Statements go through the helpers on the one shared connection, failures arrive as
 * messages in errors, and row counts then show whether anything was changed. The later tests cover
 * what that sharing brings with it: transactions that the helpers join, a worker thread using the
 * connection, error reports held back until a transaction ends, and statements kept between runs.
 */
#include "DbTestFixture.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"

#include <QtCore/QDateTime>
#include <sqlite3.h>
#include <climits>
#include <thread>

// Leading white space and one sign are accepted, then digits up to the first other character: "
// -12x" gives -12. A blank between sign and digits ends the number before it starts, so "- 3"
// gives 0. Values beyond the int range stop at INT_MAX or INT_MIN instead of wrapping.
TEST(VariantToIntTest, ReadsLeadingDecimalLikeAtoi) {
    const struct {
        QVariant value;
        int expected;
    } cases[] = {
        {QStringLiteral("42"), 42},          {QStringLiteral("7 days"), 7},
        {QStringLiteral("days"), 0},         {QVariant(), 0},
        {QStringLiteral("  -12x"), -12},     {QStringLiteral("+5"), 5},
        {QStringLiteral(""), 0},             {QVariant(qlonglong(99)), 99},
        {QStringLiteral("99999999999"), INT_MAX}, {QStringLiteral("-99999999999"), INT_MIN},
        {QStringLiteral("- 3"), 0},          {QStringLiteral("\t\n8"), 8},
    };
    for (const auto& c : cases) EXPECT_EQ(VariantToInt(c.value), c.expected) << c.value.toString().toStdString();
    // A null QString equals an empty one in Qt, so this does not tell the two apart.
    EXPECT_EQ(VariantToString(QVariant()), QString());
    EXPECT_EQ(VariantToString(QVariant(qlonglong(-3))), QStringLiteral("-3"));
}

// With no rows the counts are 0, the text lookup is empty and the last-row lookup is -1. The
// column rewrite still returns true, because an update that touches no rows has succeeded.
TEST_F(DbTest, EmptyResultsGiveTheFailureValuesWithoutReports) {
    EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [AreaMng]")), 0);
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), 0);
    EXPECT_EQ(GetFieldWhere(QStringLiteral("AreaMng"), QStringLiteral("AreaName"), QStringLiteral("AreaID"), 1), QString());
    EXPECT_EQ(GetLastRowField(QStringLiteral("AreaMng"), QStringLiteral("AreaID")), -1);
    EXPECT_TRUE(SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapName"), QStringLiteral("DefaultMap"),
                                 QStringLiteral("FALSE"), QStringLiteral("x"), QStringLiteral("TRUE")));
    const Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM [AreaMng]"));
    // An empty result is open and at both ends at once; a failed query is not open. IsOpen is
    // therefore what separates "no rows" from "error".
    EXPECT_TRUE(rs.IsOpen());
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbTest, LastRowFieldIsMinusOneForNullAndTheNewIdOtherwise) {
    // The empty QVariant is bound as SQL NULL. -1 thus stands for a null field as well as for an
    // empty table, and a caller cannot tell which it got.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into WndMng(WndIndex,PreType,PreID) values(?,?,?)"),
                           {QVariant(), QStringLiteral("2"), 5}));
    EXPECT_EQ(GetLastRowField(QStringLiteral("WndMng"), QStringLiteral("WndIndex")), -1);
    EXPECT_EQ(GetLastRowField(QStringLiteral("WndMng"), QStringLiteral("PreID")), 5);
}

// SQLite without AUTOINCREMENT gives a new row the highest present rowid plus one, so deleting the
// newest row would hand its id out again. Other tables refer to rows by id, so a reused id could
// tie an old reference to a new row.
TEST_F(DbTest, NewIdsGrowAndAreNeverReused) {
    const struct {
        const char* insert;
        const char* table;
        const char* key;
    } tables[] = {
        {"insert into AreaMng(AreaName,ParentAreaID) values(?,'0')", "AreaMng", "AreaID"},
        {"insert into DevMng(ServerName) values(?)", "DevMng", "DevID"},
        {"insert into ChannelMng(ChName) values(?)", "ChannelMng", "ChannelID"},
        {"insert into MapMng(MapName) values(?)", "MapMng", "MapID"},
        {"insert into MapPinMng(PinName) values(?)", "MapPinMng", "PinID"},
        {"insert into UserList(UserName) values(?)", "UserList", "UserID"},
    };
    for (const auto& t : tables) {
        // Table and column names cannot be bound as values, so they are put into the text; the id
        // itself is bound.
        const QString table = QString::fromLatin1(t.table);
        const qint64 first = ExecuteInsert(QString::fromLatin1(t.insert), {QStringLiteral("a")});
        const qint64 second = ExecuteInsert(QString::fromLatin1(t.insert), {QStringLiteral("b")});
        EXPECT_GT(second, first) << t.table;
        EXPECT_EQ(GetLastRowField(table, QString::fromLatin1(t.key)), second) << t.table;
        // The row with the highest id is the one to delete: with ids 1 and 2, removing 2 must lead
        // to 3, while removing 1 would prove nothing.
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from %1 where %2 = ?").arg(table, QString::fromLatin1(t.key)), {second}));
        const qint64 third = ExecuteInsert(QString::fromLatin1(t.insert), {QStringLiteral("c")});
        EXPECT_GT(third, second) << t.table << ": a deleted row's id came back";
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbTest, SetColumnByMatchIgnoresCaseAndWritesEveryRow) {
    // All rows start as TRUE, so the FALSE values seen later must have been written by the helper.
    for (const char* name : {"Lobby", "Yard", "Lobby East"})
        ASSERT_GT(ExecuteInsert(QStringLiteral("insert into MapMng(MapName,DefaultMap) values(?,'TRUE')"), {QString::fromLatin1(name)}), 0);
    auto defaults = [] {
        QStringList values;
        // The column is asked for in lower case on purpose: field lookup by name ignores case.
        for (Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM [MapMng] order by MapID asc")); !rs.IsEOF(); rs.MoveNext())
            values << VariantToString(rs.Field(QStringLiteral("defaultmap")));
        return values;
    };
    // The fourth argument goes to the rows that do not match, the last to those that do. "LOBBY"
    // matches "Lobby" but not "Lobby East", so the whole name is compared and not just its
    // beginning.
    EXPECT_TRUE(SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapName"), QStringLiteral("DefaultMap"),
                                 QStringLiteral("FALSE"), QStringLiteral("LOBBY"), QStringLiteral("TRUE")));
    EXPECT_EQ(defaults(), (QStringList{"TRUE", "FALSE", "FALSE"}));
    EXPECT_TRUE(SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapName"), QStringLiteral("DefaultMap"),
                                 QStringLiteral("FALSE"), QStringLiteral("nowhere"), QStringLiteral("TRUE")));
    // A name that matches no row still rewrites the column, which clears the earlier TRUE, and the
    // call counts as a success.
    EXPECT_EQ(defaults(), (QStringList{"FALSE", "FALSE", "FALSE"}));
}

TEST_F(DbTest, FieldWhereGivesTheFirstMatchingRow) {
    // Both rows have parent 7, so the lookup has two candidates and must give the one inserted
    // first.
    ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName,ParentAreaID) values(?,?)"), {QStringLiteral("first"), 7});
    ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName,ParentAreaID) values(?,?)"), {QStringLiteral("second"), 7});
    EXPECT_EQ(GetFieldWhere(QStringLiteral("AreaMng"), QStringLiteral("AreaName"), QStringLiteral("ParentAreaID"), 7),
              QStringLiteral("first"));
}

TEST_F(DbTest, FailedStatementsReportOnceAndChangeNothing) {
    const Recordset rs = OpenRecordset(QStringLiteral("SELEC * FROM [AreaMng]"));
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(errors.size(), 1);

    // This row is the witness for the statements below: if the first half of "delete from AreaMng;
    // delete from DevMng" ran, the count at the end would be 0.
    ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName) values('kept')"));
    errors.clear();
    const char* failing[] = {
        "delete frm AreaMng",
        "delete from AreaMng; delete from DevMng",  // a second statement is refused, not run
        "insert into AreaMng(AreaName) values(?)",  // a value missing
        "insert into NoSuchTable(x) values(1)",
    };
    for (const char* sql : failing) EXPECT_FALSE(ExecuteSQL(QString::fromLatin1(sql))) << sql;
    // Each of the four statements must give exactly one report, whether it fails on syntax, a
    // second statement, a missing value or an unknown table.
    EXPECT_EQ(errors.size(), int(std::size(failing)));
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), 1);
}

TEST_F(DbTest, HostileNamesRoundTripThroughEveryHelper) {
    const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("'; drop table AreaMng; --"),
                               QStringLiteral("a\"b]c[d"), QStringLiteral("100%_ #2026-01-01#"),
                               QStringLiteral("Ωμέγα 名前 \\ '')")};
    for (const QString& name : names) {
        const qint64 id = ExecuteInsert(QStringLiteral("insert into AreaMng(AreaName,ParentAreaID) values(?,?)"), {name, 0});
        ASSERT_GT(id, 0);
        EXPECT_EQ(GetFieldWhere(QStringLiteral("AreaMng"), QStringLiteral("AreaName"), QStringLiteral("AreaID"), int(id)), name);
        Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM [AreaMng] where AreaName = ?"), {name});
        ASSERT_FALSE(rs.IsBOF());
        EXPECT_EQ(VariantToString(rs.Field(QStringLiteral("AreaName"))), name);
        EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [AreaMng] where AreaName = ?"), {name}), 1);
        // The bound name becomes part of the LIKE pattern, so the % and _ in the fourth name act
        // as wildcards. The count is still 1 because no other name fits that pattern.
        EXPECT_EQ(GetQueryRowCount(QStringLiteral("SELECT * FROM [AreaMng] where AreaName like '%' || ? || '%'"), {name}), 1);

        ASSERT_GT(ExecuteInsert(QStringLiteral("insert into MapMng(MapName,MapPath) values(?,?)"), {name, name}), 0);
        // Only the row just added matches and gets the doubled name; rows from earlier rounds are
        // set to "other". That is why exactly one row is found below.
        EXPECT_TRUE(SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapName"), QStringLiteral("MapPath"),
                                     QStringLiteral("other"), name, name + name));
        EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [MapMng] where MapPath = ?"), {name + name}), 1);
    }
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), names.size());
    // A hostile table name stays a name: each helper fails on it and nothing else runs.
    const QString hostileTable = QStringLiteral("AreaMng\"; drop table DevMng; --");
    EXPECT_EQ(GetTableRowCount(hostileTable), 0);
    EXPECT_EQ(GetFieldWhere(hostileTable, QStringLiteral("AreaName"), QStringLiteral("AreaID"), 1), QString());
    EXPECT_EQ(GetLastRowField(hostileTable, QStringLiteral("AreaID")), -1);
    EXPECT_FALSE(SetColumnByMatch(hostileTable, QStringLiteral("AreaName"), QStringLiteral("AreaName"), 1, QStringLiteral("x"), 2));
    // A dropped DevMng would also count as 0, but the count would then report an error and errors
    // would hold three entries instead of two. Both checks are needed together.
    EXPECT_EQ(GetTableRowCount(QStringLiteral("DevMng")), 0);
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), names.size());
    EXPECT_EQ(errors.size(), 2) << "the counting and the column rewrite report; the two field reads stay silent";
}

TEST_F(DbTest, LogAndAlarmQueriesKeepTheirShape) {
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0, 0));
    // Gives rows at 10:00, 10:01, 10:02, 10:03 and 10:04. Times are stored as text with the year
    // first and fixed widths, so comparing the text orders them by time.
    for (int i = 0; i < 5; ++i) {
        const QString at = DbTimeText(base.addSecs(i * 60));
        ExecuteSQL(QStringLiteral("Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) values(?,?,?,?,?,?)"),
                   {at, QStringLiteral("admin"), 6, 60002, QStringLiteral("Gate(198.51.100.7_80) link"), 1});
        ExecuteSQL(QStringLiteral("Insert into Alarm(AlarmTime,UserName,AlarmType,DETAIL, UserID) values(?,?,?,?,?)"),
                   {at, QStringLiteral("admin"), QStringLiteral("40001"), QStringLiteral("motion"), 1});
    }
    // Both bounds are exclusive and rows come newest first.
    Recordset log = OpenRecordset(
        QStringLiteral("SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogSubType = ?  and DETAIL like "
                       "'%' || ? || '%' order by OperationTime desc"),
        {DbTimeText(base), DbTimeText(base.addSecs(4 * 60)), 60002, QStringLiteral("198.51.100.7_80")});
    QStringList times;
    for (; !log.IsEOF(); log.MoveNext()) times << VariantToString(log.Field(QStringLiteral("OperationTime")));
    // The bounds are exactly the first and last row, 10:00 and 10:04, so a bound that was
    // inclusive would show up as an extra time.
    EXPECT_EQ(times, (QStringList{"2026-03-01 10:03:00", "2026-03-01 10:02:00", "2026-03-01 10:01:00"}));
    // The alarm type is text; the number 40001 bound for it still finds the rows.
    EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? and AlarmType=? order by AlarmTime desc"),
                             {DbTimeText(base.addSecs(-1)), DbTimeText(base.addSecs(3600)), 40001}),
              5);
    // The limit is 10:02, which removes the rows of 10:00 and 10:01 and leaves three.
    EXPECT_TRUE(ExecuteSQL(QStringLiteral("delete FROM [Log] where OperationTime < ?"), {DbTimeText(base.addSecs(120))}));
    EXPECT_EQ(GetTableRowCount(QStringLiteral("Log")), 3);
}

TEST_F(DbTest, TransactionRollsBackUnlessCommittedAndHelpersJoinIt) {
    {
        // The transaction is opened on the same shared connection that the helpers use, which is
        // how their statements become part of it. Leaving the block without Commit rolls the
        // insert back.
        DbTransaction transaction(Database::Shared());
        ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName) values('gone')"));
    }
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), 0);
    {
        DbTransaction transaction(Database::Shared());
        ExecuteSQL(QStringLiteral("insert into MapMng(MapName) values('m')"));
        // SQLite does not nest BEGIN, so a helper that writes here has to work within the
        // transaction already open.
        EXPECT_TRUE(SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapName"), QStringLiteral("DefaultMap"),
                                     QStringLiteral("FALSE"), QStringLiteral("M"), QStringLiteral("TRUE")));
        EXPECT_TRUE(transaction.Commit());
    }
    // The first block touched only AreaMng, so the map inserted in the second is the first row of
    // its table and has id 1.
    EXPECT_EQ(GetFieldWhere(QStringLiteral("MapMng"), QStringLiteral("DefaultMap"), QStringLiteral("MapID"), 1), QStringLiteral("TRUE"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbTest, WorkerThreadsTraceErrorsAndShareTheConnection) {
    std::thread worker([] {
        for (int i = 0; i < 200; ++i)
            ExecuteSQL(QStringLiteral("Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) values(?,?,?,?,?,?)"),
                       {QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("w"), 1, 1, QString::number(i), 1});
        ExecuteSQL(QStringLiteral("not sql"));  // traced, never shown from a worker
    });
    // Counts on this thread while the worker inserts, so both use the connection at once. The
    // results depend on timing and are not checked; only the total after the join is.
    for (int i = 0; i < 200; ++i) GetTableRowCount(QStringLiteral("Log"));
    worker.join();
    EXPECT_EQ(GetTableRowCount(QStringLiteral("Log")), 200);
    // The worker's bad statement must not reach this list, which belongs to the test's own thread.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbTest, ErrorsInsideATransactionAreReportedAfterItEnds) {
    // What runs while a message box is up (its event loop) must not land in the transaction.
    const DbErrorHandler fixtureHandler = SetDatabaseErrorHandler([this](const QString& message) {
        errors << message;
        // This insert shows when the handler ran. Called inside the transaction, its row would be
        // rolled back and the count below would be 0; called afterwards, the row stays and the
        // count is 1.
        ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName) values('written while the box is up')"));
    });
    {
        DbTransaction transaction(Database::Shared());
        EXPECT_FALSE(ExecuteSQL(QStringLiteral("insert into Nowhere values(1)")));
        EXPECT_TRUE(errors.isEmpty()) << "reported while the transaction still held the connection";
    }  // rolled back
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(GetTableRowCount(QStringLiteral("AreaMng")), 1);
    // The handler captures this fixture object, so it must not stay installed once the test is
    // over.
    SetDatabaseErrorHandler(fixtureHandler);
}

TEST_F(DbTest, KeptStatementsEndEveryRunAndFollowTheSchema) {
    // A statement kept for the next run that were left mid-run would hold its read transaction open
    // (the write-ahead log could never be checkpointed, the connection would read old rows).
    const auto anyStatementMidRun = [] {
        // Walks every prepared statement of the connection; a null start gives the first one. A
        // statement is busy when it has been stepped but has neither run to its end nor been
        // reset.
        for (sqlite3_stmt* s = sqlite3_next_stmt(Database::Shared().Handle(), nullptr); s;
             s = sqlite3_next_stmt(Database::Shared().Handle(), s))
            if (sqlite3_stmt_busy(s)) return true;
        return false;
    };
    // The second round repeats the same texts, so statements kept from the first round are run
    // again, including the one that failed.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into AreaMng(AreaName) values(?)"), {QStringLiteral("a%1").arg(i)}));
        EXPECT_TRUE(OpenRecordset(QStringLiteral("select AreaName from AreaMng")).IsOpen());
        EXPECT_EQ(GetRecordCount(QStringLiteral("select * from AreaMng")), i + 1);
        // The smallest 64-bit integer has no positive counterpart, so abs overflows. The statement
        // is valid SQL and fails only when it is stepped, which is the case where a reset is
        // easily missed.
        EXPECT_FALSE(OpenRecordset(QStringLiteral("select abs(-9223372036854775807 - 1)")).IsOpen());  // fails mid-run
        EXPECT_FALSE(anyStatementMidRun()) << i;
    }
    EXPECT_EQ(errors.size(), 2);

    // The same text after the table changed: the new column is there, by name.
    const QString everything = QStringLiteral("select * from AreaMng where AreaName = ?");
    // Runs the text once before the table changes, so that a statement with the old set of columns
    // exists when the same text is used again.
    ASSERT_TRUE(OpenRecordset(everything, {QStringLiteral("a0")}).IsOpen());
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("alter table AreaMng add column Added text default 'new'")));
    Recordset rows = OpenRecordset(everything, {QStringLiteral("a0")});
    ASSERT_TRUE(rows.IsOpen() && !rows.IsEOF());
    // Row a0 is older than the column, so its value comes from the column's default.
    EXPECT_EQ(rows.Field(QStringLiteral("Added")).toString(), QStringLiteral("new"));
}
