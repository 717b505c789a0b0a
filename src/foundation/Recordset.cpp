/*
 * Moves a position over a flat list of values laid out row after row, letting it rest one step
 * before the first row or one past the last, where Field answers null.
 */
#include "foundation/Recordset.h"

#include "platform/Trace.h"

// The row count reads the members, not the moved-from parameters, so both lists must be declared
// before it.
Recordset::Recordset(QStringList columns, QVariantList values)
    : m_open(true),
      m_columns(std::move(columns)),
      m_values(std::move(values)),
      m_rowCount(m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size())) {}

void Recordset::MoveNext() {
    if (m_position < m_rowCount) ++m_position;
}

void Recordset::MovePrevious() {
    if (m_position >= 0) --m_position;
}

QVariant Recordset::Field(const QString& column) const {
    const int index = ColumnIndex(column);
    if (index < 0) {
        VTRACE("recordset has no column %s", column.toUtf8().constData());
        return QVariant();
    }
    if (IsBOF() || IsEOF()) return QVariant();
    // Position 2, column 1 of 3 reads value 2 * 3 + 1 = 7.
    return m_values.at(qsizetype(m_position) * m_columns.size() + index);
}

void Recordset::Close() {
    m_open = false;
    m_columns.clear();
    m_values.clear();
    m_rowCount = 0;
    m_position = 0;
}

int Recordset::ColumnIndex(const QString& column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
