#pragma once
// The history dialog's result list as a model: rows appended in batches while the statement is
// read, numbered from 1 (newest first), with the columns the UI text gives. A list scrolled to the
// end of what is read asks for more through canFetch and fetch.
#include "localplay/LogQueryStatement.h"

#include <QtCore/QAbstractTableModel>
#include <functional>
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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    std::function<bool()> canFetch;
    std::function<void()> fetch;

private:
    std::vector<ListColumn> m_columns;
    std::vector<LogRow> m_rows;
};
