/*
 * Walks a time range from its top down: each slice gets a lower bound by counting rows along the
 * time column, then the whole statement runs between the two exclusive bounds. Start checks the
 * statement and sets the range; the timer then drives ReadSome, which calls ReadSlice, and Finish
 * reports the end through onDone. m_top carries the position from slice to slice, while m_reading
 * stays true through a pause and turns false at the end. ReadRows needs only the statement Start
 * stored, so it leaves that position alone.
 */
#include "localplay/LogRowReader.h"

#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbStatement.h"
#include "foundation/EventTextTable.h"

#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <climits>
#include <sqlite3.h>

namespace {

// Just above a time in the column's text order: a bound that keeps the rows of that very time.
QString JustAbove(const QString& time) { return time + QChar(1); }

}  // namespace

LogRowReader::LogRowReader(QObject* parent) : QObject(parent) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &LogRowReader::ReadSome);
}

LogRowReader::~LogRowReader() { Stop(); }

// Prepares and binds once without stepping, to refuse a bad statement early and learn where its
// columns stand; each slice prepares its own again. m_reading turns true only after every check,
// so a failed start leaves the reader stopped.
bool LogRowReader::Start(const LogQueryStatement& statement, QString* error) {
    Stop();
    const int params = int(statement.params.size());
    if (statement.startParam < 0 || statement.endParam < 0 || statement.startParam >= params ||
        statement.endParam >= params) {
        if (error) *error = QStringLiteral("the statement has no time range");
        return false;
    }
    Database& db = Database::Shared();
    std::lock_guard lock(db.Mutex());
    DbStatement prepared(db.Handle());
    if (!db.IsOpen() || !prepared.Prepare(statement.sql, error) || !prepared.Bind(statement.params, error)) return false;
    const QStringList columns = prepared.ColumnNames();
    m_timeAt = columns.indexOf(statement.timeColumn);
    m_userAt = columns.indexOf(QStringLiteral("UserName"));
    m_kindAt = columns.indexOf(statement.kindColumn);
    m_detailAt = columns.indexOf(QStringLiteral("DETAIL"));
    m_statement = statement;
    if (statement.lastRowParam >= 0 && statement.lastRowParam < params) {
        // Rows written from now on stay out of this list.
        const QString table = QLatin1Char('[') + statement.table + QLatin1Char(']');
        QString failed;
        const std::optional<QString> last = QueryTime(QStringLiteral("select max(rowid) from %1").arg(table), {}, &failed);
        if (!failed.isEmpty()) {
            if (error) *error = failed;
            return false;
        }
        // max(rowid) over an empty table is null, which QueryTime gives as no value, so the bound
        // becomes 0.
        m_statement.params[statement.lastRowParam] = last ? last->toLongLong() : 0;
    }
    m_start = statement.params[statement.startParam].toString();
    m_top = statement.params[statement.endParam].toString();
    m_sliceRows = std::min(m_pace.mostSliceRows, std::max(m_pace.leastSliceRows, 5000));
    m_reading = true;
    m_rows = 0;
    m_wanted = kWindowRows;
    m_timer.start();
    return true;
}

// Does not call onDone, and keeps the statement so ReadRows can still use it.
void LogRowReader::Stop() {
    m_timer.stop();
    m_reading = false;
}

void LogRowReader::WantRows(int rows) {
    m_wanted = std::max(m_wanted, rows);
    if (m_reading && m_rows < m_wanted && !m_timer.isActive()) m_timer.start();
}

void LogRowReader::ReadToEnd() {
    m_wanted = INT_MAX;
    while (m_reading) ReadSome();
}

QString LogRowReader::KindText(int code) {
    auto found = m_kindTexts.find(code);
    if (found != m_kindTexts.end()) return found->second;
    std::string text;
    g_EventTextTable.GetText(code, text);  // an unknown code leaves the cell empty
    return m_kindTexts[code] = QString::fromStdString(text);
}

void LogRowReader::ReadSome() {
    if (!m_reading) return;
    QElapsedTimer tick;
    tick.start();
    QString error;
    bool failed = false;
    while (m_reading && m_rows < m_wanted) {
        std::vector<LogRow> rows;
        LogSliceBounds slice;
        if (!ReadSlice(rows, &slice, &error)) {
            failed = true;
            break;
        }
        // Counted before the move gives the rows away. onRows runs after ReadSlice has released
        // the database lock, and a slice without matches is not handed on.
        m_rows += int(rows.size());
        if (!rows.empty() && onRows) onRows(std::move(rows), slice);
        if (tick.elapsed() >= m_pace.tickMs) break;
    }
    if (failed || !m_reading) return Finish(error);
    if (m_rows >= m_wanted) m_timer.stop();  // paused until more are asked for
}

void LogRowReader::Finish(const QString& error) {
    m_timer.stop();
    m_reading = false;
    if (onDone) onDone(m_rows, error);
}

bool LogRowReader::ReadSlice(std::vector<LogRow>& rows, LogSliceBounds* slice, QString* error) {
    QElapsedTimer took;
    took.start();
    Database& db = Database::Shared();
    std::lock_guard lock(db.Mutex());
    if (!db.IsOpen()) {
        *error = QStringLiteral("the database is closed");  // a list cut short is never told as whole
        return false;
    }
    const std::optional<QString> floor = SliceFloor(error);
    // No floor is normal for the last slice; only the error text tells it from a failed query, so
    // error must come in empty.
    if (!error->isEmpty()) return false;
    *slice = {floor ? *floor : m_start, m_top};
    DbParams params = m_statement.params;
    params[m_statement.startParam] = slice->floor;
    params[m_statement.endParam] = slice->top;
    if (!ReadStatement(m_statement.sql, params, rows, error)) return false;
    // The floor is exclusive, so rows of that very time are still unread; the next top lies just
    // above it to take them in. It moves only after the read succeeded.
    if (floor) m_top = JustAbove(*floor);
    else m_reading = false;
    // The next slice is sized from this one's time: about the target on this machine.
    const qint64 ms = took.elapsed();
    // With the default target of 10 ms, 5000 rows in 25 ms give 2000 next; in 2 ms they would give
    // 25000, but growth stops at double, 10000. The clamp needs leastSliceRows no greater than
    // mostSliceRows.
    const qint64 sized = ms <= 0 ? qint64(m_sliceRows) * 2 : std::min<qint64>(qint64(m_sliceRows) * m_pace.sliceMs / ms, qint64(m_sliceRows) * 2);
    m_sliceRows = int(std::clamp<qint64>(sized, m_pace.leastSliceRows, m_pace.mostSliceRows));
    return true;
}

bool LogRowReader::ReadRows(const LogSliceBounds& slice, int offset, int count, std::vector<LogRow>* rows, QString* error) {
    Database& db = Database::Shared();
    std::lock_guard lock(db.Mutex());
    if (!db.IsOpen() || m_statement.sql.isEmpty()) {
        *error = QStringLiteral("the database is closed");
        return false;
    }
    // These parameters include the row id bound fixed by Start, so rows written later do not shift
    // the offsets. Count and offset go last because their placeholders end the statement.
    DbParams params = m_statement.params;
    params[m_statement.startParam] = slice.floor;
    params[m_statement.endParam] = slice.top;
    params << count << offset;
    // The statement orders by time and row id, which the time index yields in its own order: the
    // offset walks index entries of the one slice, never the table.
    return ReadStatement(m_statement.sql + QStringLiteral(" limit ? offset ?"), params, *rows, error);
}

bool LogRowReader::ReadStatement(const QString& sql, const DbParams& params, std::vector<LogRow>& rows, QString* error) {
    DbStatement statement(Database::Shared().Handle());
    if (!statement.Prepare(sql, error) || !statement.Bind(params, error)) return false;
    QVariantList values;
    for (;;) {
        const int step = statement.Step();
        if (step == SQLITE_DONE) return true;
        // Rows pushed before a failing step stay in the vector; ReadSome drops them by not handing
        // the slice on.
        if (step != SQLITE_ROW) {
            *error = statement.ErrorText();
            return false;
        }
        values.clear();
        statement.AppendRowValues(&values);
        const auto at = [&values](int i) { return i >= 0 && i < values.size() ? VariantToString(values[i]) : QString(); };
        rows.push_back({at(m_timeAt), at(m_userAt), KindText(LeadingInt(at(m_kindAt))), at(m_detailAt)});
    }
}

// Counts all the table's rows in the range, not just those the statement selects, so a slice may
// yield few or none. With a slice size of 2 and times 09, 08, 08, 08, 07, the third row gives
// floor 08 and the slice holds only 09. From just above 08 the third row is 08 again, which would
// leave an empty slice and no progress, so the floor drops to 07 and all three 08 rows are read
// together.
std::optional<QString> LogRowReader::SliceFloor(QString* error) {
    const QString table = QLatin1Char('[') + m_statement.table + QLatin1Char(']');
    const QString column = m_statement.timeColumn;
    // Through the time index alone: the row a slice's size below the top.
    std::optional<QString> floor =
        QueryTime(QStringLiteral("select %1 from %2 where %1 > ? and %1 < ? order by %1 desc limit 1 offset ?").arg(column, table),
                  {m_start, m_top, m_sliceRows}, error);
    // More rows of one time than a slice holds: the slice takes them all, down to the time below.
    if (floor && JustAbove(*floor) == m_top)
        floor = QueryTime(QStringLiteral("select max(%1) from %2 where %1 > ? and %1 < ?").arg(column, table), {m_start, *floor},
                          error);
    return floor;
}

std::optional<QString> LogRowReader::QueryTime(const QString& sql, const DbParams& params, QString* error) {
    DbStatement statement(Database::Shared().Handle());
    if (!statement.Prepare(sql, error) || !statement.Bind(params, error)) return std::nullopt;
    const int step = statement.Step();
    if (step == SQLITE_DONE) return std::nullopt;
    if (step != SQLITE_ROW) {
        *error = statement.ErrorText();
        return std::nullopt;
    }
    QVariantList values;
    statement.AppendRowValues(&values);
    // max() answers with one null row when nothing matches, where a plain select gives no row;
    // both mean no value.
    if (values.isEmpty() || values[0].isNull()) return std::nullopt;
    return values[0].toString();
}
