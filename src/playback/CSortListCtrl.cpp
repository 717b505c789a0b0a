/*
 * Keeps a table of rows, each owning a sort record, and reorders them when a header section is
 * clicked. Sorting copies the clicked column's text into the records, takes the rows out, orders
 * them and puts them back, so row numbers and the current row do not survive it.
 */
#include "playback/CSortListCtrl.h"

#include <QtWidgets/QHeaderView>
#include <algorithm>

namespace quaylet {

namespace {

// The row and its sort record together, so deleting the row deletes its record.
class SortRow : public QTreeWidgetItem {
public:
    CSortItem data;
};

// Shared by all lists: sorting one flips the direction the next sort takes in another.
bool g_ascendingNext = true;

}  // namespace

bool CSortListCtrl::NextSortAscending() { return g_ascendingNext; }
void CSortListCtrl::SetNextSortAscending(bool ascending) { g_ascendingNext = ascending; }

CSortListCtrl::CSortListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // With Qt's own sorting on, rows could move on insertion and the index AddItem returns would
    // be wrong.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CSortListCtrl::OnHeaderClicked);
}

int CSortListCtrl::AddItem(int row, const QString& text) {
    auto* item = new SortRow;
    item->setText(0, text);
    // Row 99 in a list of three becomes 3, an append; callers need the returned row.
    row = std::clamp(row, 0, topLevelItemCount());
    insertTopLevelItem(row, item);
    return row;
}

void CSortListCtrl::SetItemText(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

QString CSortListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

CSortItem* CSortListCtrl::GetItemData(int row) const {
    // The cast holds only for rows made by AddItem.
    auto* item = static_cast<SortRow*>(topLevelItem(row));
    return item ? &item->data : nullptr;
}

// An out-of-range row yields null, and deleting null does nothing.
void CSortListCtrl::DeleteItem(int row) { delete takeTopLevelItem(row); }

void CSortListCtrl::OnHeaderClicked(int column) {
    if (std::find(m_excluded.begin(), m_excluded.end(), column) != m_excluded.end()) return;
    SortByColumn(column);
}

void CSortListCtrl::SortByColumn(int column) {
    const bool ascending = g_ascendingNext;
    g_ascendingNext = !g_ascendingNext;
    std::vector<SortRow*> rows;
    while (topLevelItemCount() > 0) {
        auto* row = static_cast<SortRow*>(takeTopLevelItem(0));
        row->data.sortText = row->text(column);
        rows.push_back(row);
    }
    // QString's order is the order of UTF-16 code units, case-sensitive.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const SortRow* a, const SortRow* b) {
        // As text, "10" sorts before "9". Swapping the operands, not negating, keeps equal rows in
        // their previous order both ways.
        return ascending ? a->data.sortText < b->data.sortText : b->data.sortText < a->data.sortText;
    });
    for (SortRow* row : rows) addTopLevelItem(row);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace quaylet
