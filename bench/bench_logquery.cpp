// The history dialog listing 100,000 alarm rows: from the search until the last row is in its
// list (statement, batches, kind texts, model). Baseline, in the same run: a plain SQLite query
// through the database helpers reading the same columns of the same rows.
// Then the operation log with N rows, one a second (2,000,000 unless VANTREL_BENCH_LOG_ROWS says
// otherwise): a rare kind (one row in 100,000) read by the reader tick after tick, its longest tick
// against the reader's old tick (the statement read until 2,000 matches or its end at once); and
// a kind that matches nearly every row, the rows the list holds once reading pauses against the
// matches the old reader listed in all.
// Last, the memory the list holds once scrolled through every row of that common kind: the model
// with its window against a list that keeps every row read (the model before it had a window),
// as the heap in use before and after.
//   build/bench/bench_logquery [rounds, default 5]
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTransaction.h"
#include "foundation/EventTextTable.h"
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowModel.h"
#include "localplay/LogRowReader.h"
#include "foundation/DbStatement.h"
#include "localplay/TLogDlg.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QTimeEdit>

#include <algorithm>
#include <climits>
#include <malloc.h>
#include <sqlite3.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
const QDateTime kFirst(QDate(2026, 1, 1), QTime(0, 0, 0), Qt::UTC);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The reader's ticks over the whole range of code, until the end: the longest and the total.
struct Ticks {
    double longestMs = 0;
    double totalMs = 0;
    int ticks = 0;
    int rows = 0;
};

LogQueryStatement WholeRange(int code) {
    LogQueryRequest request;
    request.code = code;
    request.start = QStringLiteral("2000-01-01 00:00:00");
    request.end = QStringLiteral("2100-01-01 00:00:00");
    return BuildLogQuery(request);
}

Ticks ReadTickByTick(int code) {
    Ticks ticks;
    LogRowReader reader;
    reader.onRows = [&](std::vector<LogRow>&& rows, const LogSliceBounds&) { ticks.rows += int(rows.size()); };
    QString error;
    if (!reader.Start(WholeRange(code), &error)) return ticks;
    reader.WantRows(INT_MAX);
    while (reader.IsReading()) {
        QElapsedTimer tick;
        tick.start();
        reader.ReadSome();
        const double ms = tick.nsecsElapsed() / 1e6;
        ticks.longestMs = std::max(ticks.longestMs, ms);
        ticks.totalMs += ms;
        ++ticks.ticks;
    }
    return ticks;
}

// The reader's tick before: the statement stepped until 2,000 rows or its end, the database held.
double OldTickMs(int code) {
    const LogQueryStatement statement = WholeRange(code);
    QElapsedTimer tick;
    tick.start();
    Database& db = Database::Shared();
    std::lock_guard lock(db.Mutex());
    DbStatement old(db.Handle());
    QString error;
    if (!old.Prepare(statement.sql, &error) || !old.Bind(statement.params, &error)) return 0;
    QVariantList values;
    for (int rows = 0; rows < LogRowReader::kWindowRows && old.Step() == SQLITE_ROW; ++rows) {
        values.clear();
        old.AppendRowValues(&values);
    }
    return tick.nsecsElapsed() / 1e6;
}

double HeapInUseMB() { return double(mallinfo2().uordblks) / (1024 * 1024); }

// The list scrolled through every row of code to its end, its last rows shown all the way: the
// heap the model holds then, and the rows it holds.
double WindowModelMB(int code, int* rows, int* held) {
    const double before = HeapInUseMB();
    LogRowReader reader;
    LogRowModel model;
    reader.onRows = [&](std::vector<LogRow>&& batch, const LogSliceBounds& slice) { model.Append(std::move(batch), slice); };
    QString error;
    reader.Start(WholeRange(code), &error);
    reader.WantRows(INT_MAX);
    while (reader.IsReading()) {
        reader.ReadSome();
        model.ShowRows(std::max(0, model.rowCount() - 40), model.rowCount() - 1);
    }
    *rows = model.rowCount();
    *held = model.HeldRows();
    return HeapInUseMB() - before;
}

// The same with every row kept, as the list did before it had a window.
double KeepEveryRowMB(int code) {
    const double before = HeapInUseMB();
    LogRowReader reader;
    std::vector<LogRow> kept;
    reader.onRows = [&](std::vector<LogRow>&& batch, const LogSliceBounds&) {
        kept.insert(kept.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    };
    QString error;
    reader.Start(WholeRange(code), &error);
    reader.ReadToEnd();
    return HeapInUseMB() - before;
}

void ReportMemoryAfterScrolling(int code) {
    int rows = 0, held = 0;
    const double window = WindowModelMB(code, &rows, &held);
    const double everyRow = KeepEveryRowMB(code);
    std::printf("scrolled through %d rows: the list holds %d rows, heap %.1f MB; keeping every row: %.1f MB\n", rows, held,
                window, everyRow);
    std::printf("ratio heap held after scrolling ours / every row %.3f\n", window / std::max(0.001, everyRow));
}

void ReportRareKind() {
    const int rows = qEnvironmentVariableIsSet("VANTREL_BENCH_LOG_ROWS") ? qEnvironmentVariableIntValue("VANTREL_BENCH_LOG_ROWS")
                                                                         : 2000000;
    constexpr int kRareKind = 60003, kCommonKind = 60001;
    ExecuteSQL(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                              "insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                              "select datetime('2026-01-01 00:00:00', '+' || i || ' seconds'), 'admin', 6, "
                              "case when i % 100000 = 50000 then ? else ? end, 'Snapshot failed Gate( 10.0.0.7_80)', 1 from n"),
               {rows, kRareKind, kCommonKind});
    const Ticks rare = ReadTickByTick(kRareKind);
    const double old = OldTickMs(kRareKind);
    std::printf("\n%d Log rows; rare kind: %d rows in %d ticks, longest tick %.1f ms, all ticks %.0f ms\n", rows,
                rare.rows, rare.ticks, rare.longestMs, rare.totalMs);
    std::printf("the reader's old tick (2,000 matches or the end at once): %.1f ms\n", old);
    std::printf("ratio rare-kind longest tick ours / old %.3f\n", rare.longestMs / std::max(0.001, old));
    // The list of a kind that nearly every row is: what it holds once reading pauses.
    LogRowReader reader;
    int held = 0;
    reader.onRows = [&](std::vector<LogRow>&& batch, const LogSliceBounds&) { held += int(batch.size()); };
    QString error;
    reader.Start(WholeRange(kCommonKind), &error);
    while (reader.IsReading() && held < LogRowReader::kWindowRows) reader.ReadSome();
    const int matches = GetRecordCount(QStringLiteral("select 1 from Log where LogSubType = ?"), {kCommonKind});
    std::printf("common kind: the list holds %d rows when reading pauses, of %d matches (the old reader listed all)\n", held,
                matches);
    ReportMemoryAfterScrolling(kCommonKind);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    SetProgramDirOverride(folder);
    for (const char* name : {"SysConfig_ENU.sql", "Table.xml", "LanTable.xml"})
        QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + QLatin1String(name), folder + QLatin1String(name));
    if (EnsureConfigDatabase(1, QString()) != ConfigDbBuild::Created || !OpenConfigDatabase()) return 1;
    g_EventTextTable.Load();
    for (int start = 0; start < kRows; start += 1000) {
        DbTransaction transaction(Database::Shared());
        for (int i = start; i < start + 1000; ++i)
            ExecuteSQL(QStringLiteral("insert into Alarm (AlarmTime, UserName, AlarmType, DETAIL, UserID) values (?,?,?,?,?)"),
                       {DbTimeText(kFirst.addSecs(i * 10)), QStringLiteral("user1"), QStringLiteral("40001"),
                        QStringLiteral("Gate%1(198.51.100.%1_80)_ch01").arg(i % 50), 1});
        transaction.Commit();
    }
    LogQueryRequest request;
    request.code = 40001;
    request.start = QStringLiteral("2025-12-31 00:00:00");
    request.end = QStringLiteral("2026-12-31 00:00:00");
    const LogQueryStatement statement = BuildLogQuery(request);

    std::vector<double> dialogMs, plainMs;
    TLogDlg dialog({1, 1});
    dialog.show();
    dialog.StartDate()->setDate(QDate(2025, 12, 31));
    dialog.StartTime()->setTime(QTime(0, 0));
    dialog.EndDate()->setDate(QDate(2026, 12, 31));
    dialog.EndTime()->setTime(QTime(0, 0));
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        dialog.Query(40001);
        dialog.FinishReading();
        QCoreApplication::processEvents();
        dialogMs.push_back(clock.nsecsElapsed() / 1e6);
        if (dialog.Rows()->rowCount() != kRows) std::fprintf(stderr, "listed %d rows\n", dialog.Rows()->rowCount());

        clock.start();
        int rows = 0;
        for (Recordset rs = OpenRecordset(statement.sql, statement.params); !rs.IsEOF(); rs.MoveNext(), ++rows) {
            VariantToString(rs.Field(QStringLiteral("AlarmTime")));
            VariantToString(rs.Field(QStringLiteral("UserName")));
            VariantToString(rs.Field(QStringLiteral("AlarmType")));
            VariantToString(rs.Field(QStringLiteral("DETAIL")));
        }
        plainMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double ours = Median(dialogMs), base = Median(plainMs);
    std::printf("rows %d, rounds %d\ndialog lists them: median %.1f ms\nplain query reads them: median %.1f ms\n"
                "ratio %.2f (goal <= 3)\n",
                kRows, rounds, ours, base, ours / base);
    ReportRareKind();
    Database::Shared().Close();
    return 0;
}
