#include "foundation/Recordset.h"

#include "platform/Trace.h"

Recordset::Recordset(QStringList columns, QList<QVariantList> rows)
    : m_open(true), m_columns(std::move(columns)), m_rows(std::move(rows)) {}

void Recordset::MoveNext() {
    if (m_position < m_rows.size()) ++m_position;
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
    return m_rows.at(m_position).value(index);
}

void Recordset::Close() {
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_position = 0;
}

int Recordset::ColumnIndex(const QString& column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
