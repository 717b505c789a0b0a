// The history list's window over a real database of 50,000 operation-log rows, with a small window
// (1,000 rows in blocks of 100) so that a scroll lets most blocks go and reads them again: the rows
// held never pass the window, going down lists every row once in the statement's order, coming
// back up (or jumping) shows the same rows in the same places, and rows the log writer adds while
// the operator scrolls do not move any of them.
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowModel.h"
#include "localplay/LogRowReader.h"
#include "localplay/LogRowsFixture.h"

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <functional>

namespace {

constexpr int kRows = 50000;
constexpr int kTiedRows = 700;  // of one second, across several blocks and slices
constexpr int kHeld = 1000;
constexpr int kBlock = 100;
constexpr int kPage = 40;  // rows a list shows

class LogRowModelTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A row a second from 2026-03-01 00:00:00 on, every 7th of another kind, and a burst of
        // rows of one second in the middle.
        ASSERT_TRUE(InsertLogRows(kRows, QStringLiteral("datetime('2026-03-01 00:00:00', '+' || i || ' seconds')"),
                                  QStringLiteral("case when i % 7 = 3 then 60003 else 60001 end"), QStringLiteral("'row ' || i")));
        ASSERT_TRUE(InsertLogRows(kTiedRows, QStringLiteral("'2026-03-01 08:00:00'"),
                                  QStringLiteral("case when i % 7 = 3 then 60003 else 60001 end"), QStringLiteral("'tied ' || i")));
        reader.SetPace({0, 10, 1000, 1000});  // a slice of 1,000 rows of the index a tick
        model.SetWindow(kHeld, kBlock);
        model.SetColumns(std::vector<ListColumn>(5));
        reader.onRows = [this](std::vector<LogRow>&& rows, const LogSliceBounds& slice) { model.Append(std::move(rows), slice); };
        model.canFetch = [this] { return reader.IsReading(); };
        model.fetch = [this] { reader.WantRows(model.rowCount() + kPage); };
        model.readBack = [this](const LogSliceBounds& slice, int offset, int count, std::vector<LogRow>* rows) {
            QString error;
            return reader.ReadRows(slice, offset, count, rows, &error);
        };
    }

    // What a list of kPage rows from first on shows once its rows are there, as the list asks:
    // more rows when it stands at the end of those read, the window moved to what it shows.
    QStringList Page(int first) {
        model.ShowRows(first, first + kPage - 1);
        for (int step = 0; step < 100000; ++step) {
            if (first + kPage >= model.rowCount() && model.canFetchMore({})) model.fetchMore({});
            QCoreApplication::processEvents();
            mostHeld = std::max(mostHeld, model.HeldRows());
            if (Shown(first)) break;
        }
        QStringList details;
        for (int row = first; row < std::min(first + kPage, model.rowCount()); ++row) {
            EXPECT_TRUE(model.IsHeld(row)) << row;
            EXPECT_EQ(model.index(row, 0).data().toString(), QString::number(row + 1));
            details << model.Row(row).detail;
        }
        return details;
    }
    bool Shown(int first) const {
        if (reader.IsReading() && first + kPage > model.rowCount()) return false;
        for (int row = first; row < std::min(first + kPage, model.rowCount()); ++row)
            if (!model.IsHeld(row)) return false;
        return true;
    }

    LogRowReader reader;
    LogRowModel model;
    int mostHeld = 0;
};

}  // namespace

TEST_F(LogRowModelTest, ScrollingDownAndBackHoldsAWindowAndShowsTheSameRows) {
    const struct {
        const char* what;
        int code;
        std::function<void(int page)> whileScrolling;
    } cases[] = {
        {"most rows match", 60001, nullptr},
        {"one row in seven matches", 60003, nullptr},
        // The log writer adds rows of the searched kind inside the range: at its top, among the
        // rows of one second, and among rows not yet read. The list stays as it stood at the search.
        {"rows written while scrolling", 60001,
         [](int page) {
             ExecuteSQL(QStringLiteral("insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                                       "values (?, 'admin', 6, 60001, 'new', 1), ('2026-03-01 08:00:00', 'admin', 6, "
                                       "60001, 'new', 1), (?, 'admin', 6, 60001, 'new', 1)"),
                        {QStringLiteral("2026-03-31 00:00:%1").arg(page % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("2026-03-01 00:%1:00").arg(page % 60, 2, 10, QLatin1Char('0'))});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogQueryStatement statement = MarchQuery(c.code);
        const QStringList expected = DetailsAtOnce(statement);
        ASSERT_GT(expected.size(), 5 * kHeld);
        QString error;
        model.Clear();
        mostHeld = 0;
        ASSERT_TRUE(reader.Start(statement, &error)) << error.toStdString();

        QStringList down;
        int page = 0;
        for (int first = 0; first < expected.size(); first += kPage, ++page) {
            if (c.whileScrolling) c.whileScrolling(page);
            down << Page(first);
        }
        EXPECT_FALSE(reader.IsReading());
        EXPECT_EQ(model.rowCount(), expected.size());
        EXPECT_EQ(down, expected);

        QStringList up;
        for (int first = (int(expected.size()) - 1) / kPage * kPage; first >= 0; first -= kPage, ++page) {
            if (c.whileScrolling) c.whileScrolling(page);
            up = Page(first) + up;
        }
        EXPECT_EQ(up, expected);
        // A jump into the middle, as a dragged scroll bar does.
        const int middle = int(expected.size()) / 2;
        EXPECT_EQ(Page(middle), expected.mid(middle, kPage));
        EXPECT_LE(mostHeld, kHeld);
        EXPECT_GE(mostHeld, kHeld - kBlock);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
}

// Reading a block again takes the rows of one slice from a place in it: the time index serves the
// range and the order (rows of one time by row id), so the offset walks index entries of that
// slice, never the table, and nothing is sorted apart.
TEST_F(LogRowModelTest, ABlockIsReadAgainThroughTheTimeIndex) {
    for (const int code : {60001, 40001}) {
        SCOPED_TRACE(code);
        const LogQueryStatement statement = MarchQuery(code);
        DbParams params = statement.params;
        params << kBlock << 300;
        const Recordset plan =
            OpenRecordset(QStringLiteral("explain query plan ") + statement.sql + QStringLiteral(" limit ? offset ?"), params);
        QStringList steps;
        for (Recordset row = plan; !row.IsEOF(); row.MoveNext()) steps << row.Field(QStringLiteral("detail")).toString();
        const QString all = steps.join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral("USING INDEX idx_%1_%2 (%2>? AND %2<?)").arg(statement.table, statement.timeColumn)))
            << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("TEMP B-TREE"))) << all.toStdString();
    }
}
