#pragma once
// The rows of the live alarm list: the keys of the records shown, newest first. A row's
// number is its place counted from the bottom, so the numbers always run 1.. from the oldest
// row up, however rows come and go. The texts are read from the store when a row is painted.
#include "foundation/global.h"
#include "shell/alarms/AlarmRecordStore.h"

#include <QtCore/QAbstractTableModel>
#include <deque>

class AlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Time, User, Type, Source, ColumnCount };

    explicit AlarmListModel(const AlarmRecordStore& store, QObject* parent = nullptr);

    // Headings from a "heading,width;..." text; the widths are the view's business.
    void SetColumns(const std::vector<ListColumn>& columns);

    void InsertTop(const AlarmKey& key);
    void RemoveRowAt(int row);
    // Removes the row that shows the key, if any.
    void RemoveKey(const AlarmKey& key);
    // The rows, newest first.
    void Reset(const std::vector<AlarmKey>& keys);

    AlarmKey KeyAt(int row) const { return m_rows.at(size_t(row)); }
    int RowCount() const { return int(m_rows.size()); }
    // The text of a cell, as painted.
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const AlarmRecordStore& m_store;
    std::deque<AlarmKey> m_rows;
    QStringList m_headings;
};

// "%04d-%02d-%02d %02d:%02d:%02d" of the alarm time in local time.
QString AlarmLocalTimeText(int64_t seconds);
