// The operation and alarm logs under load: 1,000,000 Log rows written through the
// database helpers, then the history dialog's query shapes timed on them. Each query is
// also run with its index switched off (NOT INDEXED): that full scan is the baseline the
// indexed figure is read against. Inserts are read against raw prepared sqlite3 inserts.
//   VANTREL_BENCH_LOG_ROWS changes the number of Log rows (Alarm rows are a fifth of it); the
//   figures in bench/README.md are of the default.
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTransaction.h"
#include "platform/ProgramDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Stands in whenever main reads no positive number from VANTREL_BENCH_LOG_ROWS: unset, zero,
// negative or not a number.
constexpr int kDefaultLogRows = 1000000;
// Rows per transaction. Both the helper and the raw inserts use it, so each side pays for the same
// number of commits: 1,000 for the default size.
constexpr int kBatch = 1000;
constexpr int kSecondsBetweenRows = 30;  // 1,000,000 rows span about 347 days
// UTC: local-time conversions would re-read the zone file for every row and swamp the figures.
const QDateTime kFirstRow(QDate(2026, 1, 1), QTime(0, 0, 0), Qt::UTC);
// Rows take these kinds in turn, so each kind comes up once in eight rows, every 240 seconds of
// log time. An hour therefore holds about 15 rows of 60002, and about 75 of the five kinds that
// begin with 6.
const int kSubTypes[] = {10003, 60002, 60003, 60004, 60005, 60010, 10001, 10002};

// The values are bound by position, so this column order and the order of the list returned by
// LogRow have to change together. The same holds for kInsertAlarm and AlarmRow.
const QString kInsertLog = QStringLiteral(
    "Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) values(?,?,?,?,?,?)");
const QString kInsertAlarm =
    QStringLiteral("Insert into Alarm(AlarmTime,UserName,AlarmType,DETAIL, UserID) values(?,?,?,?,?)");

DbParams LogRow(int i, const QDateTime& first) {
    const int subType = kSubTypes[i % std::size(kSubTypes)];
    // The user changes every 7 rows while the kinds repeat every 8. A plain i % 4 would tie each
    // user to just two of the eight kinds.
    const int user = (i / 7) % 4 + 1;  // not in step with the kinds, so every user has every kind
    // The type is the leading digit of the subtype: 60002 / 10000 is 6, while 10003 / 10000 is 1
    // and gives type 1.
    return {DbTimeText(first.addSecs(qint64(i) * kSecondsBetweenRows)), QStringLiteral("user%1").arg(user),
            subType / 10000 == 6 ? 6 : 1, subType,
            QStringLiteral("Gate%1(198.51.100.%2_80) channel %3").arg(i % 50).arg(i % 50).arg(i % 16 + 1), user};
}

// Alarms are five times as far apart as log rows, 150 seconds, and main writes a fifth as many, so
// both tables span the same period and one query range suits both. Users cycle by 4 and types by
// 3, so user 1 with 40001 comes every 12 rows, twice an hour.
DbParams AlarmRow(int i) {
    return {DbTimeText(kFirstRow.addSecs(qint64(i) * kSecondsBetweenRows * 5)), QStringLiteral("user%1").arg(i % 4 + 1),
            QString::number(40001 + i % 3), QStringLiteral("Gate%1(198.51.100.%2_80) channel %3").arg(i % 50).arg(i % 50).arg(i % 16 + 1),
            i % 4 + 1};
}

// One transaction covers each batch, and std::min shortens the last: 2,500 rows go in as 1,000,
// 1,000 and 500. A count of zero opens no transaction.
void InsertThroughHelpers(const QString& sql, int count, DbParams (*row)(int)) {
    for (int start = 0; start < count; start += kBatch) {
        DbTransaction transaction(Database::Shared());
        for (int i = start; i < std::min(count, start + kBatch); ++i) ExecuteSQL(sql, row(i));
        transaction.Commit();
    }
}

// InsertThroughHelpers takes a plain function of one int, so the start time is fixed here.
DbParams LogRowFromStart(int i) { return LogRow(i, kFirstRow); }

// The same rows through one reused prepared statement, bypassing the helpers.
void InsertRaw(const QString& dbPath, int count) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The synchronous setting belongs to a connection and has to be made on this one, while WAL
    // mode is recorded in the database file.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = kInsertLog.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (int start = 0; start < count; start += kBatch) {
        // Takes the write lock at once instead of at the first insert of the batch.
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        for (int i = start; i < std::min(count, start + kBatch); ++i) {
            const DbParams row = LogRowFromStart(i);
            for (int p = 0; p < row.size(); ++p) {
                if (row[p].typeId() == QMetaType::QString) {
                    const QByteArray text = row[p].toString().toUtf8();
                    // SQLite numbers parameters from 1, the list from 0. SQLITE_TRANSIENT makes
                    // SQLite copy the text, which is needed because the byte array is gone before
                    // sqlite3_step runs.
                    sqlite3_bind_text(stmt, p + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_int64(stmt, p + 1, row[p].toLongLong());
                }
            }
            sqlite3_step(stmt);
            // The statement must be reset before it can be bound again. Old bindings survive a
            // reset, but the next row overwrites all six.
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Measures elapsed time, not CPU time, so waiting for the disk counts too.
double SecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// One query shape of the history dialog, with its values.
struct Shape {
    const char* statement;
    bool alarm;
    bool user;
    bool detail;
    // Zero means that the statement has no condition on the kind, and ShapeParams then adds no
    // value for it.
    int code;
};

// The flags must agree with the question marks in each statement, since ShapeParams builds the
// values from them alone. The bracketed table names matter as well: RunShape searches for them.
const Shape kShapes[] = {
    {"SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogType = ? order by OperationTime desc", false, false, false, 6},
    {"SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogSubType = ?  and DETAIL like '%' || ? || '%' order by OperationTime desc", false, false, true, 60002},
    {"SELECT * FROM [Log] where OperationTime > ? and OperationTime < ? and LogSubType = ? order by OperationTime desc", false, false, false, 60002},
    {"SELECT * FROM [Log] where UserID = ? and OperationTime > ? and OperationTime < ? and LogType = ? order by OperationTime desc", false, true, false, 1},
    {"SELECT * FROM [Log] where UserID = ? and OperationTime > ? and OperationTime < ? and LogSubType = ?  and DETAIL like '%' || ? || '%' order by OperationTime desc", false, true, true, 60002},
    {"SELECT * FROM [Log] where UserID = ? and  OperationTime > ? and OperationTime < ? and LogSubType = ? order by OperationTime desc", false, true, false, 60002},
    {"SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? order by AlarmTime desc", true, false, false, 0},
    {"SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? and AlarmType=? and DETAIL like '%' || ? || '%' order by AlarmTime desc", true, false, true, 40001},
    {"SELECT * FROM [Alarm] where  UserID = ? and AlarmTime > ? and AlarmTime < ? and AlarmType=? order by AlarmTime desc", true, true, false, 40001},
};

// Values follow the order of the question marks: user, start, end, kind, detail. Shape 4 over 24
// hours gets 1, day 180, day 181, 60002 and the address text. Day 180 begins at log row 518,400,
// so the ranges hold data only in runs larger than that.
DbParams ShapeParams(const Shape& shape, int hours) {
    // A range in the middle of the data, as the operator picks one.
    const QDateTime start = kFirstRow.addDays(180);
    DbParams params;
    if (shape.user) params << 1;
    params << DbTimeText(start) << DbTimeText(start.addSecs(qint64(hours) * 3600));
    if (shape.code) params << shape.code;
    if (shape.detail) params << QStringLiteral("198.51.100.7_80");
    return params;
}

// Walks the rows the way the history dialog fills its list.
void RunShape(benchmark::State& state, int shapeIndex, bool indexed) {
    const Shape& shape = kShapes[shapeIndex];
    QString sql = QString::fromLatin1(shape.statement);
    // The brackets keep the replacement off column names such as LogType. Each statement names one
    // table, so one of the two replacements changes nothing.
    if (!indexed) sql.replace(QStringLiteral("[Log]"), QStringLiteral("[Log] NOT INDEXED")).replace(QStringLiteral("[Alarm]"), QStringLiteral("[Alarm] NOT INDEXED"));
    const DbParams params = ShapeParams(shape, int(state.range(0)));
    const QString timeColumn = shape.alarm ? QStringLiteral("AlarmTime") : QStringLiteral("OperationTime");
    const QString kindColumn = shape.alarm ? QStringLiteral("AlarmType") : QStringLiteral("LogSubType");
    int rows = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter reports the rows of one pass and not
        // their sum.
        rows = 0;
        // The recordset is opened inside the timed loop, so the figure covers the query itself as
        // well as the walk over its rows.
        for (Recordset rs = OpenRecordset(sql, params); !rs.IsEOF(); rs.MoveNext(), ++rows) {
            benchmark::DoNotOptimize(VariantToString(rs.Field(timeColumn)));
            benchmark::DoNotOptimize(VariantToString(rs.Field(QStringLiteral("UserName"))));
            benchmark::DoNotOptimize(VariantToString(rs.Field(kindColumn)));
            benchmark::DoNotOptimize(VariantToString(rs.Field(QStringLiteral("DETAIL"))));
        }
    }
    // NOT INDEXED changes the plan, not the result, so both variants of a shape should report the
    // same number here.
    state.counters["rows"] = rows;
}

// The log writer inserts one row per statement, outside any transaction.
void BM_LogInsertOneRow(benchmark::State& state) {
    int i = 0;
    const QDateTime future = kFirstRow.addYears(5);  // outside every query range
    for (auto _ : state) ExecuteSQL(kInsertLog, LogRow(i++, future));
}

}  // namespace

BENCHMARK(BM_LogInsertOneRow);

// Each use registers four benchmarks, indexed and full scan over 1 and 24 hours. The first
// argument is the position in kShapes, so reordering that table means renumbering the uses below;
// the label only forms the name.
#define SHAPE(n, label)                                                                                     \
    BENCHMARK_CAPTURE(RunShape, label##_indexed, n, true)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(RunShape, label##_fullscan, n, false)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond)
SHAPE(0, log_type);
SHAPE(1, log_subtype_detail);
SHAPE(2, log_subtype);
SHAPE(3, log_user_type);
SHAPE(4, log_user_subtype_detail);
SHAPE(5, log_user_subtype);
SHAPE(6, alarm_all);
SHAPE(7, alarm_type_detail);
SHAPE(8, alarm_user_type);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    SetProgramDirOverride(folder);
    QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), folder + QStringLiteral("SysConfig_ENU.sql"));
    if (EnsureConfigDatabase(1, QString()) != ConfigDbBuild::Created || !OpenConfigDatabase()) return 1;
    // A second database from the same script gives the raw inserts the same tables, without adding
    // their rows to those the queries read.
    if (BuildConfigDatabase(folder + QStringLiteral("raw.mdb"), folder + QStringLiteral("SysConfig_ENU.sql"), QString()) !=
        ConfigDbBuild::Created)
        return 1;

    const int asked = qEnvironmentVariableIntValue("VANTREL_BENCH_LOG_ROWS");
    const int logRows = asked > 0 ? asked : kDefaultLogRows;
    const double helpers = SecondsOf([&] { InsertThroughHelpers(kInsertLog, logRows, LogRowFromStart); });
    const double raw = SecondsOf([&] { InsertRaw(folder + QStringLiteral("raw.mdb"), logRows); });
    InsertThroughHelpers(kInsertAlarm, logRows / 5, AlarmRow);
    // A ratio above 1 means that the helpers took longer than the raw inserts.
    std::printf("Inserted %d Log rows in batches of %d: helpers %.2f s, raw prepared sqlite3 (baseline) %.2f s, ratio %.2f\n",
                GetTableRowCount(QStringLiteral("Log")), kBatch, helpers, raw, helpers / raw);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed before dir goes out of scope and deletes the folder.
    Database::Shared().Close();
    return 0;
}
