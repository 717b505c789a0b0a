/*
 * Runs a query, copies the whole result into memory and serves its fields by column name. The
 * database mutex is held only while ReadRows copies, so walking the rows afterwards needs neither
 * the lock nor the connection. Text and Number both go through Value, which gives null for an
 * unknown column or a position past the end; the caller then sees an empty text or 0.
 */
#include "devices/DeviceRowSet.h"

#include "foundation/DbAccess.h"
#include "foundation/DbErrorReport.h"
#include "foundation/DbStatement.h"

#include <sqlite3.h>
#include <mutex>

#include <algorithm>
#include <climits>

bool DeviceRowSet::Open(const QString& sql, const DbParams& params) {
    m_columns.clear();
    m_rows.clear();
    m_position = 0;
    // Cached indexes belong to the previous query's column list and would point at wrong fields in
    // the new one.
    m_indexCache.clear();
    QString error;
    if (ReadRows(sql, params, &error)) return true;
    // A step can fail after some rows were read; dropping them keeps a partial result from passing
    // as a full one.
    m_rows.clear();
    ReportDatabaseError(error);  // after the connection is let go
    return false;
}

// Row by row, so each row keeps its own list and columns are looked up once per query.
bool DeviceRowSet::ReadRows(const QString& sql, const DbParams& params, QString* error) {
    Database& db = Database::Shared();
    // Taken before the statement is made, so the statement is destroyed while the mutex is still
    // held.
    std::lock_guard<std::recursive_mutex> hold(db.Mutex());
    if (!db.IsOpen()) {
        *error = QStringLiteral("the configuration database is not open");
        return false;
    }
    DbStatement statement(db.Handle());
    if (!statement.Prepare(sql, error) || !statement.Bind(params, error)) return false;
    m_columns = statement.ColumnNames();
    for (;;) {
        const int rc = statement.Step();
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            *error = statement.ErrorText();
            return false;
        }
        QVariantList row;
        row.reserve(m_columns.size());
        statement.AppendRowValues(&row);
        m_rows.append(std::move(row));
    }
}

int DeviceRowSet::ColumnIndex(const char* column) const {
    // Call sites pass literals, so the pointer identifies the name.
    for (const auto& [name, index] : m_indexCache)
        if (name == column) return index;
    int found = -1;
    for (int i = 0; i < m_columns.size() && found < 0; ++i)
        if (m_columns.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0) found = i;
    // A miss is stored as -1 too, so an absent column is searched for once, not on every row.
    m_indexCache.emplace_back(column, found);
    return found;
}

const QVariant* DeviceRowSet::Value(const char* column) const {
    const int index = ColumnIndex(column);
    if (index < 0 || IsEOF()) return nullptr;
    const QVariantList& row = m_rows.at(m_position);
    return index < row.size() ? &row.at(index) : nullptr;
}

QString DeviceRowSet::Text(const char* column) const {
    const QVariant* value = Value(column);
    return value ? VariantToString(*value) : QString();
}

int DeviceRowSet::Number(const char* column) const {
    const QVariant* value = Value(column);
    if (!value) return 0;
    // Integer columns skip the text round trip; the result is the one atoi gives.
    if (value->typeId() == QMetaType::LongLong) {
        const qlonglong number = value->toLongLong();
        // 5000000000 becomes 2147483647; a plain cast would give 705032704.
        return int(std::clamp<qlonglong>(number, INT_MIN, INT_MAX));
    }
    return VariantToInt(*value);
}
