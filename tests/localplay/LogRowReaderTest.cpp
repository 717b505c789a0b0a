// The history reader over a real database of 60,000 operation-log rows, one a second: what each of
// its ticks costs the UI thread in the database's own steps (counted through SQLite's progress
// callback, so the figure does not depend on the machine's speed), that the slices together list
// every matching row once, newest first, ties of one second across slices included, and that it
// pauses once the rows asked for are read and goes on when more are asked for.
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowReader.h"
#include "localplay/LogRowsFixture.h"

#include <gtest/gtest.h>
#include <climits>
#include <sqlite3.h>

namespace {

constexpr int kRows = 60000;
constexpr int kRareKind = 60003;  // one row in 10,000
constexpr int kTiedRows = 2500;   // rows of one second, more than a slice holds

class LogRowReaderTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A row a second from 2026-03-01 00:00:00 on; every 10,000th of the rare kind; and a burst
        // of rows of one second in the middle, one of them rare.
        ASSERT_TRUE(InsertLogRows(kRows, QStringLiteral("datetime('2026-03-01 00:00:00', '+' || i || ' seconds')"),
                                  QStringLiteral("case when i % 10000 = 5000 then ? else 60001 end"),
                                  QStringLiteral("'row ' || i"), {kRareKind}));
        ASSERT_TRUE(InsertLogRows(kTiedRows, QStringLiteral("'2026-03-01 08:00:00'"),
                                  QStringLiteral("case when i = 7 then ? else 60001 end"), QStringLiteral("'tied ' || i"),
                                  {kRareKind}));
    }

    // The details of every row the reader lists, tick by tick, with the most database steps
    // (in thousands) one tick took.
    struct Listed {
        QStringList details;
        long long mostStepsK = 0;
        int ticks = 0;
    };
    static Listed ReadAll(LogRowReader& reader, const LogQueryStatement& statement) {
        Listed listed;
        reader.onRows = [&](std::vector<LogRow>&& rows, const LogSliceBounds&) {
            for (const LogRow& row : rows) listed.details << row.detail;
        };
        QString error;
        EXPECT_TRUE(reader.Start(statement, &error)) << error.toStdString();
        while (reader.IsReading()) {
            long long stepsK = 0;
            sqlite3_progress_handler(Database::Shared().Handle(), 1000, [](void* count) {
                ++*static_cast<long long*>(count);
                return 0;
            }, &stepsK);
            reader.WantRows(INT_MAX);
            reader.ReadSome();
            sqlite3_progress_handler(Database::Shared().Handle(), 0, nullptr, nullptr);
            listed.mostStepsK = std::max(listed.mostStepsK, stepsK);
            ++listed.ticks;
        }
        return listed;
    }

};

}  // namespace

// One slice of 1,000 index rows a tick: a rare kind among 62,500 rows costs each tick about what
// 1,000 rows cost, however far apart its rows lie; read in one go it cost the whole table.
TEST_F(LogRowReaderTest, EachTickReadsASliceOfTheRangeAndTheSlicesListEveryRowOnce) {
    const struct {
        const char* what;
        int code;
        int rows;
    } cases[] = {
        {"a rare kind", kRareKind, kRows / 10000 + 1},
        {"a common kind", 60001, kRows + kTiedRows - kRows / 10000 - 1},
        {"no match", 60004, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogRowReader reader;
        reader.SetPace({0, 10, 1000, 1000});
        const LogQueryStatement statement = MarchQuery(c.code);
        const Listed listed = ReadAll(reader, statement);
        EXPECT_EQ(listed.details.size(), c.rows);
        EXPECT_EQ(listed.details, DetailsAtOnce(statement));
        // 1,000 rows of the index and of the table, and the tie's 2,500 once: far below the
        // 62,500 rows' 1,500 thousand steps the whole statement takes.
        EXPECT_LT(listed.mostStepsK, 400);
        EXPECT_GE(listed.ticks, (kRows + kTiedRows) / 1000 - 10);
    }
}

// Reading stops once the rows asked for are read, and goes on when more are asked for; a new
// search or a stop ends it.
TEST_F(LogRowReaderTest, ReadsAWindowAheadAndMoreAsItIsAskedFor) {
    LogRowReader reader;
    reader.SetPace({50, 10, 1000, 1000});
    int listed = 0;
    bool done = false;
    reader.onRows = [&](std::vector<LogRow>&& rows, const LogSliceBounds&) { listed += int(rows.size()); };
    reader.onDone = [&](int, const QString&) { done = true; };
    QString error;
    ASSERT_TRUE(reader.Start(MarchQuery(60001), &error));
    for (int tick = 0; tick < 50; ++tick) QCoreApplication::processEvents();
    EXPECT_GE(listed, LogRowReader::kWindowRows);
    EXPECT_LT(listed, LogRowReader::kWindowRows + 1000 + kTiedRows);
    EXPECT_TRUE(reader.IsReading());
    const int paused = listed;
    for (int tick = 0; tick < 20; ++tick) QCoreApplication::processEvents();
    EXPECT_EQ(listed, paused);

    reader.WantRows(listed + LogRowReader::kWindowRows);
    for (int tick = 0; tick < 50; ++tick) QCoreApplication::processEvents();
    EXPECT_GE(listed, paused + LogRowReader::kWindowRows);
    EXPECT_FALSE(done);
    reader.ReadToEnd();
    EXPECT_TRUE(done);
    EXPECT_EQ(listed, kRows + kTiedRows - kRows / 10000 - 1);
}

// A database closed under the reader (the program closing, a restore) ends the list with its
// cause: a list cut short is not told as a whole one.
TEST_F(LogRowReaderTest, ADatabaseClosedWhileReadingEndsTheListWithItsCause) {
    LogRowReader reader;
    reader.SetPace({50, 10, 1000, 1000});
    QString told = QStringLiteral("(not done)");
    reader.onRows = [](std::vector<LogRow>&&, const LogSliceBounds&) {};
    reader.onDone = [&](int, const QString& error) { told = error; };
    QString error;
    ASSERT_TRUE(reader.Start(MarchQuery(60001), &error));
    Database::Shared().Close();
    reader.ReadToEnd();
    EXPECT_FALSE(told.isEmpty());
    EXPECT_NE(told, QStringLiteral("(not done)"));
}
