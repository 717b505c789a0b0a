/*
 * Presents a deque of alarm keys as a flat Qt table, looking each key up in the store only when a
 * cell's text is asked for. Changes to rows or headings sit between Qt's begin and end calls,
 * which keeps attached views in step. Row numbers are worked out from the position and never
 * stored.
 */
#include "shell/alarms/AlarmListModel.h"

#include "platform/WinTime.h"

QString AlarmLocalTimeText(int64_t seconds) { return FormatSystemTime(SecondsToLocalTime(seconds)); }

AlarmListModel::AlarmListModel(const AlarmRecordStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store) {}

void AlarmListModel::SetColumns(const std::vector<ListColumn>& columns) {
    // The headings also set the column count, so views need a full reset.
    beginResetModel();
    m_headings.clear();
    for (const ListColumn& column : columns) m_headings << column.heading;
    endResetModel();
}

void AlarmListModel::InsertTop(const AlarmKey& key) {
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.push_front(key);
    endInsertRows();
    // Every number below the new row is unchanged: numbers count from the bottom.
}

// With five rows, removing row 2 turns the numbers of rows 0 and 1 from 5 and 4 into 4 and 3,
// hence the repaint of that column; the rows below keep theirs.
void AlarmListModel::RemoveRowAt(int row) {
    if (row < 0 || row >= RowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // The rows above it move one number down.
    if (row > 0) emit dataChanged(index(0, Number), index(row - 1, Number));
}

void AlarmListModel::RemoveKey(const AlarmKey& key) {
    // Stops at the first match, because the removal shifts the rows after it; a key listed twice
    // loses its upper row.
    for (int row = 0; row < RowCount(); ++row)
        if (m_rows[size_t(row)] == key) return RemoveRowAt(row);
}

void AlarmListModel::Reset(const std::vector<AlarmKey>& keys) {
    beginResetModel();
    m_rows.assign(keys.begin(), keys.end());
    endResetModel();
}

QString AlarmListModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount()) return {};
    // With three rows, row 0 shows 3 and row 2 shows 1, padded to five characters.
    if (column == Number) return QString::asprintf("%5d", RowCount() - row);
    const _tagALARM_UINT* alarm = m_store.Find(m_rows[size_t(row)]);
    // A key the store no longer finds leaves a row with just its number.
    if (!alarm) return {};
    switch (column) {
    case Time: return AlarmLocalTimeText(alarm->time);
    case User: return alarm->UserName;
    case Type: return alarm->AlarmTypeText;
    case Source: return alarm->Source;
    default: return {};
    }
}

// A valid parent is a cell, and cells have no children in a flat table.
int AlarmListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int AlarmListModel::columnCount(const QModelIndex& parent) const {
    // As many columns as the heading text names; a row fills the first five.
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant AlarmListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return Text(index.row(), index.column());
    if (role == Qt::ForegroundRole) return QColor(Qt::black);
    return {};
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size()) return {};
    if (role == Qt::DisplayRole) return m_headings[section];
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}
