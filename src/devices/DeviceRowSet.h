#pragma once
// The rows of one configuration-database query, read by column name with each name looked
// up once: loading thousands of devices and channels must not search the column list for
// every field. Values convert the way VariantToString and VariantToInt do.
#include "foundation/Database.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <utility>
#include <vector>

class DeviceRowSet {
public:
    // Runs the query; a failure is reported to the operator and leaves no rows.
    bool Open(const QString& sql, const DbParams& params = {});

    bool IsEOF() const { return m_position >= m_rows.size(); }
    void MoveNext() { ++m_position; }
    int RowCount() const { return int(m_rows.size()); }

    // The field of the current row; column names are string literals.
    QString Text(const char* column) const;
    int Number(const char* column) const;

private:
    bool ReadRows(const QString& sql, const DbParams& params, QString* error);
    const QVariant* Value(const char* column) const;
    int ColumnIndex(const char* column) const;

    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_position = 0;
    mutable std::vector<std::pair<const char*, int>> m_indexCache;
};
