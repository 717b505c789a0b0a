// The UI thread while the log purge deletes a large backlog of aged rows (a retention lowered, or
// the program off for a while). A configuration database holds N aged Log rows (2,000,000 unless
// VANTREL_BENCH_ROWS says otherwise) and a few recent ones. Ours: the alarm handler's purge tick,
// with the UI thread ticking every 10 ms and reading the newest 20 Log rows at each tick (as the
// log window does) until the aged rows are gone; the figure is the longest the thread waited
// beyond its tick, and the longest its own read waited. Baselines in the same run: the same ticks
// for as long with nothing purged (the machine's floor), and on the same rows the one delete
// statement the purge used to run on the UI thread, which stalls it for as long as it takes.
// Then the same number of rows of today: the tick with nothing to purge, against the statement
// that read every row's time as a date.
//   build/bench/bench_purge_stall [rounds, default 1]
#include "foundation/MyMessageBox.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/alarms/AlarmLog.h"
#include "shell/startup/SystemConfigRecord.h"
#include "bench_installation.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const kAgedTime = "2001-01-01 00:00:00";

// The aged rows of the current fill are those from the first to the last of these row ids; the
// recent row each fill adds after them stays, so the next fill's range starts above it.
qlonglong g_firstAgedRow = 0;
qlonglong g_lastAgedRow = 0;

qlonglong LastRowId() {
    const Recordset rows = OpenRecordset(QStringLiteral("select max(rowid) as last from Log"));
    return rows.IsEOF() ? 0 : rows.Field(QStringLiteral("last")).toLongLong();
}

bool FillAgedRows(int rows) {
    g_firstAgedRow = LastRowId() + 1;
    const bool filled = ExecuteSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                     "insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                                     "select ?, 'admin', 6, 60003, 'Snapshot failed Bench( 127.0.0.1_80)', 1 from n"),
                      {rows, kAgedTime});
    g_lastAgedRow = LastRowId();
    return filled &&
           ExecuteSQL(QStringLiteral("insert into Log (OperationTime, LogType) values (datetime('now', 'localtime'), 6)"));
}

// By row id, so the look costs the UI thread nothing of its own.
bool AgedRowsLeft() {
    return GetRecordCount(QStringLiteral("select 1 from Log where rowid between ? and ? limit 1"),
                          {g_firstAgedRow, g_lastAgedRow}) > 0;
}

struct Stall {
    double longestWaitMs = 0;       // a tick's lateness and its own work
    double longestStatementMs = 0;  // the tick's read alone: the wait for the database
    double purgeMs = 0;
};

// Runs the UI thread's event loop until `done` says so, `start` having been called from its
// first tick.
Stall Tick(const std::function<void()>& start, const std::function<bool(double elapsedMs)>& done) {
    constexpr int kTickMs = 10;
    Stall stall;
    QEventLoop loop;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick, total;
    bool started = false;
    // How late each tick comes: a thread held elsewhere (waiting for the database) shows here.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (started) stall.longestWaitMs = std::max(stall.longestWaitMs, double(sinceTick.elapsed() - kTickMs));
        sinceTick.start();
        if (!started) {
            started = true;
            total.start();
            start();
        }
        QElapsedTimer statement;
        statement.start();
        GetRecordCount(QStringLiteral("select * from Log order by rowid desc limit 20"));
        stall.longestStatementMs = std::max(stall.longestStatementMs, double(statement.elapsed()));
        // The tick's own work held the thread too: the baseline's delete may end the run in the
        // very tick that started it.
        stall.longestWaitMs = std::max(stall.longestWaitMs, double(sinceTick.elapsed()));
        if (done(double(total.elapsed()))) {
            stall.purgeMs = double(total.elapsed());
            loop.quit();
        }
    });
    sinceTick.start();
    ticks.start(kTickMs);
    loop.exec();
    return stall;
}

double MedianMs(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer took;
        took.start();
        run();
        times.push_back(double(took.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The tick of every 30 seconds when nothing is old enough: rows of today only, as many as the
// aged ones were. Baseline: the statement that compared every row's time as a date.
void ReportIdleTick(int rows) {
    ExecuteSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                              "insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                              "select datetime('now', 'localtime'), 'admin', 6, 60003, 'Snapshot failed', 1 from n"),
               {rows});
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const QString cutoff = *PurgeCutoffText(now, 30);
    const double ours = MedianMs([&] { PurgeOldRecords(30, 30, now); });
    const double baseline = MedianMs([&] {
        ExecuteSQL(QStringLiteral("delete from [Log] where rowid in (select rowid from [Log] where "
                                  "julianday(OperationTime) < julianday(?) limit 5000)"),
                   {cutoff});
    });
    std::printf("tick with nothing to purge on %d Log rows: %.3f ms; each row's time read as a date (baseline): %.1f ms\n",
                GetRecordCount(QStringLiteral("select 1 from Log")), ours, baseline);
    std::printf("ratio idle tick ours / baseline %.4f\n", ours / std::max(0.001, baseline));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    const int rows = qEnvironmentVariableIsSet("VANTREL_BENCH_ROWS") ? qEnvironmentVariableIntValue("VANTREL_BENCH_ROWS")
                                                                     : 2000000;
    QTemporaryDir dir;
    if (!BuildBenchInstallation(dir, 0, 0)) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    SystemConfigRecord config;
    config.AlarmLogSaved = 30;
    config.OperateLogSaved = 30;
    AlarmHandler handler(AlarmHandler::Services{nullptr, nullptr, &config});
    std::printf("%d aged Log rows per purge, %d round(s)\n", rows, rounds);
    for (int round = 0; round < rounds; ++round) {
        if (!FillAgedRows(rows)) return 1;
        const auto purged = [](double) { return !AgedRowsLeft(); };
        const Stall ours = Tick([&] { handler.OnTimerWork(AlarmHandler::kPurgeTimer); }, purged);
        handler.WaitForPurge();
        // The machine's own floor: the same ticks for as long, with nothing purged.
        const Stall floor = Tick([] {}, [&](double elapsedMs) { return elapsedMs >= ours.purgeMs; });
        if (!FillAgedRows(rows)) return 1;
        const Stall baseline = Tick([] {
            ExecuteSQL(QStringLiteral("delete from [Log] where OperationTime < ?"), {QStringLiteral("2002-01-01 00:00:00")});
        }, purged);
        std::printf("purge on its own thread, in batches: longest UI wait %.0f ms (its read %.0f ms), purge %.0f ms\n",
                    ours.longestWaitMs, ours.longestStatementMs, ours.purgeMs);
        std::printf("nothing purged (floor): longest UI wait %.0f ms (its read %.0f ms)\n", floor.longestWaitMs,
                    floor.longestStatementMs);
        std::printf("one statement on the UI thread (baseline): longest UI wait %.0f ms\n", baseline.longestWaitMs);
        std::printf("ratio UI wait ours / baseline %.3f\n", ours.longestWaitMs / std::max(1.0, baseline.longestWaitMs));
    }
    ReportIdleTick(rows);
    Database::Shared().Close();
    return 0;
}
