// The history dialog listing 100,000 alarm rows: from the search until the last row is in its
// list (statement, batches, kind texts, model). Baseline, in the same run: a plain SQLite query
// through the database helpers reading the same columns of the same rows.
//   build/bench/bench_logquery [rounds, default 5]
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTransaction.h"
#include "foundation/EventTextTable.h"
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowModel.h"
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
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
const QDateTime kFirst(QDate(2026, 1, 1), QTime(0, 0, 0), Qt::UTC);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    Database::Shared().Close();
    return 0;
}
