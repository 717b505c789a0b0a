#pragma once
// The library's sortable list: a click on a column header sorts the rows by that column's text,
// code unit by code unit. One direction flag serves every list of the library, so the first sort
// anywhere is ascending, the next one (in any list) descending, and so on.
#include <QtWidgets/QTreeWidget>

namespace quaylet {

// What every row carries: the text it is sorted by and the caller's value.
struct CSortItem {
    QString sortText;
    qintptr userValue = 0;
};

class CSortListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CSortListCtrl(QWidget* parent = nullptr);

    // Appends or inserts a row with the text in column 0; returns its row.
    int AddItem(int row, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }
    CSortItem* GetItemData(int row) const;
    void DeleteItem(int row);

    void SortByColumn(int column);
    // Columns a header click leaves alone (none in this library).
    void ExcludeColumnFromSorting(int column) { m_excluded.push_back(column); }

    // Whether the next sort of any list is ascending.
    static bool NextSortAscending();
    static void SetNextSortAscending(bool ascending);

private:
    void OnHeaderClicked(int column);
    std::vector<int> m_excluded;
};

}  // namespace quaylet
