/*
 * Thin free functions turn SQL text and bound values into calls on the shared connection and
 * reduce the result to a recordset, a count, an id or a bool. Reads pass through QueryRows or
 * CountRows, writes go straight to Execute, and names spliced into SQL text pass through
 * QuoteIdentifier first. Field values come back as variants and are narrowed by VariantToString
 * and VariantToInt. Only the column update spans several statements, so it alone opens a
 * transaction.
 */
#include "foundation/DbAccess.h"

#include "foundation/DbErrorReport.h"
#include "foundation/DbTransaction.h"

#include <QtCore/QDateTime>
#include <climits>

namespace {

Database& Shared() { return Database::Shared(); }

// With report false the caller gets just the failure, its text being dropped. Query fills *rows
// only on success, so a failed run leaves the recordset as the caller made it.
bool QueryRows(const QString& sql, const DbParams& params, Recordset* rows, bool report) {
    QString error;
    if (Shared().Query(sql, params, rows, &error)) return true;
    if (report) ReportDatabaseError(error);
    return false;
}

int CountRows(const QString& sql, const DbParams& params) {
    int count = 0;
    QString error;
    if (!Shared().CountRows(sql, params, &count, &error)) ReportDatabaseError(error);
    return count;  // the rows counted before a failure
}

}  // namespace

Recordset OpenRecordset(const QString& sql, const DbParams& params) {
    Recordset rows;
    QueryRows(sql, params, &rows, true);
    return rows;  // not open after a failure
}

bool ExecuteSQL(const QString& sql, const DbParams& params) {
    QString error;
    if (Shared().Execute(sql, params, &error)) return true;
    ReportDatabaseError(error);
    return false;
}

// The id comes out of Execute itself, which reads it before giving up the connection's lock, so an
// insert by another thread cannot slip in between.
qint64 ExecuteInsert(const QString& sql, const DbParams& params) {
    QString error;
    qint64 id = -1;
    if (Shared().Execute(sql, params, &error, &id)) return id;
    ReportDatabaseError(error);
    return -1;
}

int GetRecordCount(const QString& sql, const DbParams& params) { return CountRows(sql, params); }

int GetQueryRowCount(const QString& sql, const DbParams& params) { return CountRows(sql, params); }

// The name cannot be bound as a value, hence the quoting. Every row is stepped through to be
// counted, so the cost grows with the table.
int GetTableRowCount(const QString& table) {
    return CountRows(QStringLiteral("select * from %1").arg(QuoteIdentifier(table)), {});
}

QString GetFieldWhere(const QString& table, const QString& field, const QString& keyColumn, int keyValue) {
    // The alias gives the result column a fixed name, so the read below does not depend on how the
    // field is spelled.
    const QString sql = QStringLiteral("select %1 as Value from %2 where %3 = ? limit 1")
                            .arg(QuoteIdentifier(field), QuoteIdentifier(table), QuoteIdentifier(keyColumn));
    Recordset rows;
    if (!QueryRows(sql, {keyValue}, &rows, false) || rows.IsBOF()) return QString();
    return VariantToString(rows.Field(QStringLiteral("Value")));
}

int GetLastRowField(const QString& table, const QString& field) {
    // Rows of a table come back in rowid order, so the last row is the one with the
    // highest rowid.
    const QString sql = QStringLiteral("select %1 as Value from %2 order by rowid desc limit 1")
                            .arg(QuoteIdentifier(field), QuoteIdentifier(table));
    Recordset rows;
    if (!QueryRows(sql, {}, &rows, false) || rows.IsBOF()) return -1;
    const QVariant value = rows.Field(QStringLiteral("Value"));
    if (value.isNull()) return -1;
    return VariantToInt(value);
}

// Keys are compared here and not in SQL because Qt's case folding covers letters beyond ASCII,
// which SQLite's own does not. A null key reads as empty text and so matches an empty matchValue.
bool SetColumnByMatch(const QString& table, const QString& keyColumn, const QString& setColumn,
                      const QVariant& otherValue, const QString& matchValue, const QVariant& matchingValue) {
    // Declared before any early return, so each failure path below leaves through its destructor.
    // Errors reported meanwhile wait until the transaction has ended.
    DbTransaction transaction(Shared());
    Recordset rows;
    const QString select = QStringLiteral("select rowid as RowKey, %1 as MatchKey from %2")
                               .arg(QuoteIdentifier(keyColumn), QuoteIdentifier(table));
    // The select is read to its end before the first update, so the loop walks a finished copy and
    // not a live cursor over the rows it changes.
    if (!transaction.IsActive() || !QueryRows(select, {}, &rows, true)) return false;
    // Addressing rows by rowid updates each one separately, even where several share the same key.
    const QString update =
        QStringLiteral("update %1 set %2 = ? where rowid = ?").arg(QuoteIdentifier(table), QuoteIdentifier(setColumn));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const QVariant rowKey = rows.Field(QStringLiteral("RowKey"));
        const bool matches =
            VariantToString(rows.Field(QStringLiteral("MatchKey"))).compare(matchValue, Qt::CaseInsensitive) == 0;
        QString error;
        if (!Shared().Execute(update, {matches ? matchingValue : otherValue, rowKey}, &error)) {
            ReportDatabaseError(error);
            return false;  // the transaction rolls back: no row changed
        }
    }
    return transaction.Commit();
}

QString VariantToString(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}

// Going through text cuts a fraction off instead of rounding it: 3.7 becomes "3.7" and then 3.
int VariantToInt(const QVariant& value) { return LeadingInt(VariantToString(value)); }

// " -12ab" gives -12: the blank is skipped, the sign noted, and the first non-digit ends the
// number. The terminating zero of the byte array stops each loop, so empty text gives 0.
int LeadingInt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checking after every digit keeps value far inside long long. "2147483648" ends as
        // 2147483647; with a minus sign the magnitude is set to 2147483648, which negates to
        // exactly INT_MIN.
        if (value > INT_MAX) {  // atoi leaves overflow undefined; saturate instead
            value = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
            break;
        }
    }
    return int(negative ? -value : value);
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Zero-padded fields from year down to second make text order equal time order, so SQL can compare
// and sort these values as plain text.
QString DbTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
