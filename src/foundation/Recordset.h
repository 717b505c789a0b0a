#pragma once
// The rows of one query, walked as the callers of the configuration database expect:
// BOF/EOF tests, MoveFirst/MoveNext/MoveLast, field values by column name (names are
// matched without regard to case). The rows are read in full when the query runs, so a
// caller holding a recordset never holds the database lock.
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class Recordset {
public:
    Recordset() = default;  // not open
    // The rows one after another, each with one value per column.
    Recordset(QStringList columns, QVariantList values);

    bool IsOpen() const { return m_open; }
    // Before the first row, or no row at all (an empty result is BOF and EOF at once).
    bool IsBOF() const { return !m_open || m_rowCount == 0 || m_position < 0; }
    bool IsEOF() const { return !m_open || m_position >= m_rowCount; }
    int RowCount() const { return m_rowCount; }

    void MoveFirst() { m_position = 0; }
    void MoveNext();
    void MovePrevious();
    void MoveLast() { m_position = m_rowCount - 1; }

    bool HasField(const QString& column) const { return ColumnIndex(column) >= 0; }
    // The value in the current row; a null (invalid) value for an unknown column or no row.
    QVariant Field(const QString& column) const;

    void Close();

private:
    int ColumnIndex(const QString& column) const;

    bool m_open = false;
    QStringList m_columns;
    QVariantList m_values;
    int m_rowCount = 0;
    int m_position = 0;
};
