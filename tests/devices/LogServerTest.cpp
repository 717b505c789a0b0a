/*
 * Checks that TLogServer puts queued Log entries and Alarm rows into the database completely and
 * in order. Callers add to a queue; the writer that runs between StartLogSrvr and StopLogSrvr
 * empties it, and so does Flush or a caller that meets the bound. Some tests queue everything
 * before starting the server, which keeps the counts exact. The results are read back from the
 * shared test database by ID, to compare them with the order of queueing.
 */
#include "common/HeldDatabase.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"

#include <QtCore/QDateTime>
#include <thread>
#include <vector>

namespace {
class LogServerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The row counts below are exact, so a test must begin with an empty table.
        ASSERT_EQ(GetTableRowCount("Log"), 0);
    }
    struct Row {
        QString time, user, detail;
        int type, subtype, userId;
    };
    static std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (Recordset r = OpenRecordset("select * from Log order by ID"); !r.IsEOF(); r.MoveNext())
            rows.push_back({r.Field("OperationTime").toString(), r.Field("UserName").toString(),
                            r.Field("DETAIL").toString(), r.Field("LogType").toInt(), r.Field("LogSubType").toInt(),
                            r.Field("UserID").toInt()});
        return rows;
    }
};
}  // namespace

TEST_F(LogServerTest, EntriesFromEightThreadsAllLandInOrderPerThread) {
    TLogServer server;
    server.PreallocRecords(1024);
    server.StartLogSrvr();
    constexpr int kThreads = 8, kEach = 1250;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&server, t] {
            for (int i = 0; i < kEach; ++i) server.WriteLog(LOG_TYPE_DEVICE, 60002, QStringLiteral("%1:%2").arg(t).arg(i));
        });
    for (auto& w : writers) w.join();
    server.WriteLog(LOG_TYPE_PROGRAM, 10002, "program end");  // queued right before the stop
    server.StopLogSrvr();

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), size_t(kThreads * kEach + 1));
    // Entries of different threads may interleave, so only the numbering within each thread is
    // checked, with one counter per thread.
    std::vector<int> next(kThreads, 0);
    // Leaves out the last row, whose detail has no thread and number to split.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto parts = rows[i].detail.split(':');
        const int t = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[t]++);
    }
    EXPECT_EQ(rows.back().subtype, 10002);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LogServerTest, BurstBeyondThePoolGrowsItAndKeepsTheOrder) {
    TLogServer server;
    server.PreallocRecords(1024);
    for (int i = 0; i < 1500; ++i) server.WriteLog(LOG_TYPE_DEVICE, 60004, QString::number(i));
    // With no writer running, nothing goes back to the pool: the 1024 prepared entries are used up
    // and 476 more are made. Once written, all 1500 stay in it.
    EXPECT_EQ(server.PoolSize(), 0u);
    EXPECT_EQ(server.QueuedCount(), 1500u);
    server.StartLogSrvr();
    server.StopLogSrvr();
    EXPECT_EQ(server.PoolSize(), 1500u);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1500u);
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(rows[i].detail, QString::number(i));
}

TEST_F(LogServerTest, RowFieldsNameAtQueueingIdAtWriting) {
    TLogServer server;
    // A negative count must leave the pool empty.
    server.PreallocRecords(-5);
    EXPECT_EQ(server.PoolSize(), 0u);
    QString user = "alice";
    int userId = 3;
    server.SetUserSource([&] { return user; }, [&] { return userId; });
    const QDateTime queuedAt(QDate(2014, 3, 9), QTime(8, 5, 7));
    server.SetClock([&] { return queuedAt.toSecsSinceEpoch(); });
    // The quote and the second statement have to arrive as plain detail text, with the table still
    // there to read.
    const QString hostile = "O'Brien'); drop table Log; --";
    server.WriteLog(LOG_TYPE_PROGRAM, 10003, hostile);
    server.WriteLog(LOG_TYPE_PROGRAM, 10003, QString(300, 'x'));
    // Changed before the start, while both entries still wait: the name must be alice, taken by
    // WriteLog, and the id 7, read by the writer.
    user = "bob";
    userId = 7;
    server.StartLogSrvr();
    server.StopLogSrvr();

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].time, "2014-03-09 08:05:07");
    EXPECT_EQ(rows[0].user, "alice");
    EXPECT_EQ(rows[0].userId, 7);
    EXPECT_EQ(rows[0].type, LOG_TYPE_PROGRAM);
    EXPECT_EQ(rows[0].subtype, 10003);
    EXPECT_EQ(rows[0].detail, hostile);
    EXPECT_EQ(rows[1].detail.size(), tagLOG_EVENT::kDetailChars);
}

TEST_F(LogServerTest, EntriesAfterTheStopAreNeverWritten) {
    TLogServer server;
    server.StartLogSrvr();
    server.StopLogSrvr();
    // A stopped server still accepts the entry and returns 1, but the entry stays queued.
    EXPECT_EQ(server.WriteLog(LOG_TYPE_PROGRAM, 10002, "late"), 1);
    EXPECT_EQ(server.QueuedCount(), 1u);
    EXPECT_EQ(GetTableRowCount("Log"), 0);
}

namespace {
AlarmLogRow AlarmRowOf(int n) {
    AlarmLogRow row;
    row.time = QStringLiteral("2024-03-10 08:05:00");
    row.userName = QStringLiteral("admin");
    row.alarmType = QStringLiteral("40001");
    // Only the detail varies, and it carries the number by which the order is checked.
    row.detail = QString::number(n);
    row.userId = 1;
    return row;
}

std::vector<QString> AlarmDetails() {
    std::vector<QString> details;
    for (Recordset r = OpenRecordset("select DETAIL from Alarm order by ID"); !r.IsEOF(); r.MoveNext())
        details.push_back(r.Field("DETAIL").toString());
    return details;
}
}  // namespace

// The program's end stops the writer while rows still wait (here behind another connection's lock):
// every Log entry and Alarm row queued before the stop is written, in order.
TEST_F(LogServerTest, TheStopWritesEveryRowStillQueuedOfBothTables) {
    TLogServer server;
    server.StartLogSrvr();
    HeldDatabase held(Database::Shared().Path(), std::chrono::seconds(5));
    ASSERT_TRUE(held.held());
    constexpr int kRows = 600;
    for (int i = 0; i < kRows; ++i) {
        server.WriteLog(LOG_TYPE_DEVICE, 60002, QString::number(i));
        server.WriteAlarmRow(AlarmRowOf(i));
    }
    // The writer may have taken one batch off the queue before the lock held it up, so of 1200
    // rows at least 1200 less kBatchRows remain.
    EXPECT_GE(server.QueuedCount(), size_t(2 * kRows) - TLogServer::kBatchRows);
    // Let go first, as the stop has to write the remaining rows into this database.
    held.LetGo();
    server.StopLogSrvr();

    const auto rows = Rows();
    const auto alarms = AlarmDetails();
    ASSERT_EQ(rows.size(), size_t(kRows));
    ASSERT_EQ(alarms.size(), size_t(kRows));
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(rows[i].detail, QString::number(i));
        ASSERT_EQ(alarms[i], QString::number(i));
    }
    EXPECT_EQ(server.QueuedCount(), 0u);
}

// Past its bound the queue does not grow and drops nothing: the caller writes what has queued, and
// the first time is told once by a Log row.
TEST_F(LogServerTest, AFullQueueIsWrittenByItsCallerAndToldOnce) {
    TLogServer server;  // not started: only callers write
    constexpr int kBound = int(TLogServer::kMostQueued);
    int queued = 0;
    auto queue = [&](int count) {
        for (int i = 0; i < count; ++i, ++queued) {
            // Odd numbers go to Alarm and even ones to Log, so the numbers in each table show a
            // gap or a wrong order.
            if (queued % 2) server.WriteAlarmRow(AlarmRowOf(queued));
            else server.WriteLog(LOG_TYPE_DEVICE, 60002, QString::number(queued));
        }
    };
    queue(kBound);
    EXPECT_EQ(server.QueuedCount(), size_t(kBound));
    EXPECT_EQ(GetTableRowCount("Log") + GetTableRowCount("Alarm"), 0);
    queue(1);  // meets the bound: the caller writes the queue, then queues its row and the notice
    EXPECT_EQ(server.QueuedCount(), 2u);
    EXPECT_EQ(GetTableRowCount("Log") + GetTableRowCount("Alarm"), kBound);
    // The row and the notice already fill two places.
    queue(kBound - 2);  // full again
    EXPECT_EQ(server.QueuedCount(), size_t(kBound));
    queue(1);  // met again: written again, with no second notice
    EXPECT_EQ(server.QueuedCount(), 1u);
    server.Flush();
    EXPECT_EQ(server.QueuedCount(), 0u);

    const auto rows = Rows();
    const auto alarms = AlarmDetails();
    // queued is now twice kBound, from kBound + 1 + (kBound - 2) + 1; the notice is the one row
    // more.
    EXPECT_EQ(rows.size() + alarms.size(), size_t(queued) + 1);
    EXPECT_EQ(GetRecordCount("select * from Log where LogSubType = 10115"), 1);
    int expected = 0;
    // Log holds 0, 2, 4 and so on, with the notice somewhere among them.
    for (const auto& row : rows) {
        if (row.subtype == 10115) continue;
        ASSERT_EQ(row.detail, QString::number(expected));
        expected += 2;
    }
    for (size_t i = 0; i < alarms.size(); ++i) ASSERT_EQ(alarms[i], QString::number(2 * i + 1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Before the start opens the database there is nowhere to write: the queue keeps every row, and
// the first database opened gets them.
TEST_F(LogServerTest, WithNoDatabaseOpenTheQueueKeepsEveryRow) {
    // The path is read while the database is open, to reopen the same file below.
    const QString path = Database::Shared().Path();
    Database::Shared().Close();
    TLogServer server;
    // Going 5 past the bound shows that rows are kept even when a caller that meets it has nowhere
    // to write them.
    const int rows = int(TLogServer::kMostQueued) + 5;
    for (int i = 0; i < rows; ++i) server.WriteLog(LOG_TYPE_DEVICE, 60002, QString::number(i));
    EXPECT_EQ(server.QueuedCount(), size_t(rows) + 1);  // and the notice that the bound was met
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(Database::Shared().Open(path));
    server.Flush();
    EXPECT_EQ(GetTableRowCount("Log"), rows + 1);
}
