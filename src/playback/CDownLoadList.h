#pragma once
// The running downloads: one row per task, its name beside the task icon and a progress bar
// painted in the list's own colours. At most four rows.
#include <QtCore/QRect>
#include <QtWidgets/QTreeWidget>

namespace quaylet {

// Where the bar of a percent lies in a progress cell.
QRect DownloadBarRect(const QRect& cell, int percent);

class CDownLoadList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 4;
    static constexpr int kDeleteTaskCommand = 32786;
    static constexpr int kDeleteAllCommand = 32793;

    explicit CDownLoadList(QWidget* parent = nullptr);
    // -2 when four rows are listed, -1 when a row of that name exists, else the new row.
    int InsertTaskRow(const QString& name);
    // Percents above 100 are ignored.
    void SetTaskProgressText(int percent, int row);
    QString RowName(int row) const;
    // The width the row's name cell needs to show the whole name beside the task icon.
    int NameWidthNeeded(int row) const;
    int RowCount() const { return topLevelItemCount(); }

private:
    void ShowRowMenu(const QPoint& at);
};

}  // namespace quaylet
