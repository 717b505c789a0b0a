#pragma once
// The history dialog's result list as a model: rows appended in batches while the statement is
// read, numbered from 1 (newest first), with the columns the UI text gives.
#include "localplay/LogQueryStatement.h"

#include <QtCore/QAbstractTableModel>
#include <vector>

struct LogRow {
    QString time;
    QString user;
    QString kind;
    QString detail;
};

class LogRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LogRowModel(QObject* parent = nullptr);

    void SetColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& Columns() const { return m_columns; }
    void Clear();
    void Append(std::vector<LogRow> rows);
    const LogRow& Row(int index) const { return m_rows[size_t(index)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ListColumn> m_columns;
    std::vector<LogRow> m_rows;
};
