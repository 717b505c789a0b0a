#include "localplay/LogRowModel.h"

#include <QtGui/QColor>

LogRowModel::LogRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void LogRowModel::SetColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void LogRowModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void LogRowModel::Append(std::vector<LogRow> rows) {
    if (rows.empty()) return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

int LogRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int LogRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant LogRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    if (role == Qt::ForegroundRole) return QColor(0, 0, 255);
    if (role != Qt::DisplayRole) return {};
    // Five cells are filled; a column beyond them stays empty.
    const LogRow& row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return QString::number(index.row() + 1);
    case 1: return row.time;
    case 2: return row.user;
    case 3: return row.kind;
    case 4: return row.detail;
    default: return {};
    }
}

QVariant LogRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(m_columns.size())) return {};
    return m_columns[size_t(section)].heading;
}

bool LogRowModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && canFetch && canFetch(); }

void LogRowModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && fetch) fetch();
}
