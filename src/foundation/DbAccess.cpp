#include "foundation/DbAccess.h"

#include "foundation/DbErrorReport.h"
#include "foundation/DbTransaction.h"

#include <QtCore/QDateTime>
#include <climits>

namespace {

Database& Shared() { return Database::Shared(); }

bool QueryRows(const QString& sql, const DbParams& params, QStringList* columns, QList<QVariantList>* rows,
               bool report) {
    QString error;
    if (Shared().Query(sql, params, columns, rows, &error)) return true;
    if (report) ReportDatabaseError(error);
    return false;
}

int CountRows(const QString& sql, const DbParams& params) {
    QList<QVariantList> rows;
    if (!QueryRows(sql, params, nullptr, &rows, true)) return 0;
    return int(rows.size());
}

}  // namespace

Recordset OpenRecordset(const QString& sql, const DbParams& params) {
    QStringList columns;
    QList<QVariantList> rows;
    if (!QueryRows(sql, params, &columns, &rows, true)) return Recordset();
    return Recordset(std::move(columns), std::move(rows));
}

bool ExecuteSQL(const QString& sql, const DbParams& params) {
    QString error;
    if (Shared().Execute(sql, params, &error)) return true;
    ReportDatabaseError(error);
    return false;
}

qint64 ExecuteInsert(const QString& sql, const DbParams& params) {
    QString error;
    qint64 id = -1;
    if (Shared().Execute(sql, params, &error, &id)) return id;
    ReportDatabaseError(error);
    return -1;
}

int GetRecordCount(const QString& sql, const DbParams& params) { return CountRows(sql, params); }

int GetQueryRowCount(const QString& sql, const DbParams& params) { return CountRows(sql, params); }

int GetTableRowCount(const QString& table) {
    return CountRows(QStringLiteral("select * from %1").arg(QuoteIdentifier(table)), {});
}

QString GetFieldWhere(const QString& table, const QString& field, const QString& keyColumn, int keyValue) {
    const QString sql = QStringLiteral("select %1 from %2 where %3 = ? limit 1")
                            .arg(QuoteIdentifier(field), QuoteIdentifier(table), QuoteIdentifier(keyColumn));
    QList<QVariantList> rows;
    if (!QueryRows(sql, {keyValue}, nullptr, &rows, false) || rows.isEmpty()) return QString();
    return VariantToString(rows.first().value(0));
}

int GetLastRowField(const QString& table, const QString& field) {
    // Rows of a table come back in rowid order, so the last row is the one with the
    // highest rowid.
    const QString sql = QStringLiteral("select %1 from %2 order by rowid desc limit 1")
                            .arg(QuoteIdentifier(field), QuoteIdentifier(table));
    QList<QVariantList> rows;
    if (!QueryRows(sql, {}, nullptr, &rows, false) || rows.isEmpty()) return -1;
    const QVariant value = rows.first().value(0);
    if (value.isNull()) return -1;
    return VariantToInt(value);
}

bool SetColumnByMatch(const QString& table, const QString& keyColumn, const QString& setColumn,
                      const QVariant& otherValue, const QString& matchValue, const QVariant& matchingValue) {
    DbTransaction transaction(Shared());
    QList<QVariantList> rows;
    const QString select =
        QStringLiteral("select rowid, %1 from %2").arg(QuoteIdentifier(keyColumn), QuoteIdentifier(table));
    if (!transaction.IsActive() || !QueryRows(select, {}, nullptr, &rows, true)) return false;
    const QString update =
        QStringLiteral("update %1 set %2 = ? where rowid = ?").arg(QuoteIdentifier(table), QuoteIdentifier(setColumn));
    for (const QVariantList& row : rows) {
        const bool matches = VariantToString(row.value(1)).compare(matchValue, Qt::CaseInsensitive) == 0;
        QString error;
        if (!Shared().Execute(update, {matches ? matchingValue : otherValue, row.value(0)}, &error)) {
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

int VariantToInt(const QVariant& value) { return LeadingInt(VariantToString(value)); }

int LeadingInt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) {  // atoi leaves overflow undefined; saturate instead
            value = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
            break;
        }
    }
    return int(negative ? -value : value);
}

QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DbTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
