/*
 * Tracks which top-level rows are unchecked by listening to the model's own signals, so that
 * asking whether every row is checked only means testing a set for emptiness. Check changes from
 * SetCheck, the operator or the header click all arrive through dataChanged, which updates the set
 * and then calls RowStateChanged to refresh the header box and post to the parent. Inserted and
 * removed rows only adjust the set. Until Init has succeeded, RowStateChanged does nothing, though
 * the set is already maintained.
 */
#include "Style/CCheckListCtrl.h"

#include "platform/Messages.h"

// An item never given a check state yields an invalid variant, which tells a row without a box (0)
// from an unchecked one (1); a partial state counts as checked (2).
int RowStateImage(const QTreeWidgetItem& item) {
    const QVariant state = item.data(0, Qt::CheckStateRole);
    if (!state.isValid()) return 0;
    return state.toInt() == Qt::Unchecked ? 1 : 2;
}

CCheckListCtrl::CCheckListCtrl(QWidget* parent, int controlId)
    : QTreeWidget(parent), m_controlId(controlId), m_header(new CCheckHeadCtrl(this)) {
    setHeader(m_header);
    m_header->setSectionsClickable(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(0);
    connect(model(), &QAbstractItemModel::dataChanged, this, &CCheckListCtrl::OnDataChanged);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &CCheckListCtrl::OnRowsInserted);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &CCheckListCtrl::OnRowsAboutToBeRemoved);
    // Clearing the tree resets the model without announcing removed rows, so the set has to be
    // emptied here or it would keep pointers to deleted items.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_unchecked.clear(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // The index lists hold one index per column, so a set reduces them to rows: moving
                // the selection from row 2 to row 5 gives {2, 5} and two notifications.
                QSet<int> rows;
                for (const QModelIndex& index : selected.indexes()) rows.insert(index.row());
                for (const QModelIndex& index : deselected.indexes()) rows.insert(index.row());
                for (int i = 0; i < rows.size(); ++i) RowStateChanged();
            });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) RowStateChanged();
            });
}

CCheckListCtrl::~CCheckListCtrl() {
    // The tree's own destructor empties the model after this object's members are gone.
    model()->disconnect(this);
    selectionModel()->disconnect(this);
}

bool CCheckListCtrl::Init() {
    // The guard also keeps the click from being connected twice, which would flip the box back on
    // every click. A failed load leaves the flag unset, so Init can be called again.
    if (m_initialised) return true;
    if (!m_header->LoadImages()) return false;
    m_header->SetColumn0Image(kHeaderImageUnchecked);
    connect(m_header, &QHeaderView::sectionClicked, m_header, &CCheckHeadCtrl::OnItemClick);
    m_initialised = true;
    return true;
}

bool CCheckListCtrl::SetHeadings(const QString& text) { return AppendListHeadings(*this, m_columnCount, text); }

void CCheckListCtrl::SetAlternateRowColors(bool enable, COLORREF oddRow, COLORREF evenRow) {
    m_alternate = enable;
    m_oddRow = oddRow;
    m_evenRow = evenRow;
    QPalette pal = palette();
    if (enable) {
        pal.setColor(QPalette::Base, ColorFromRef(evenRow));
        pal.setColor(QPalette::AlternateBase, ColorFromRef(oddRow));
    } else {
        // A default palette drops both stripe colours, so the inherited ones apply again.
        pal = QPalette();
    }
    setPalette(pal);
    setAlternatingRowColors(enable);
    viewport()->repaint();
}

int CCheckListCtrl::AddRow(const QStringList& texts, bool checked) {
    auto* item = new QTreeWidgetItem(texts);
    // Flags and check state are set before the item joins the tree, so the row enters the set
    // through OnRowsInserted and not through a data change.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

void CCheckListCtrl::SetCheck(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CCheckListCtrl::GetCheck(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row index out of range reads as unchecked, a row without a box as checked.
    return item && RowStateImage(*item) != 1;
}

void CCheckListCtrl::TrackRow(QTreeWidgetItem* item) {
    if (RowStateImage(*item) == 1)
        m_unchecked.insert(item);
    else
        m_unchecked.remove(item);
}

void CCheckListCtrl::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles) {
    // Text changes are no state change.
    if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)) return;
    // A child's row number counts within its own parent and would be mistaken for a top-level row
    // below.
    if (topLeft.parent().isValid()) return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (QTreeWidgetItem* item = topLevelItem(row)) TrackRow(item);
        // Notifying inside the loop gives each row its own post with the state reached so far:
        // checking three unchecked rows from the header posts lParam 0, 0 and then 1.
        RowStateChanged();
    }
}

void CCheckListCtrl::OnRowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    for (int row = first; row <= last; ++row) TrackRow(topLevelItem(row));
}

// Must run before the removal, while topLevelItem still finds the items; afterwards their pointers
// could no longer be looked up and would stay in the set.
void CCheckListCtrl::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    for (int row = first; row <= last; ++row) m_unchecked.remove(topLevelItem(row));
}

void CCheckListCtrl::RowStateChanged() {
    if (!m_initialised) return;
    // An empty list has no unchecked row and therefore counts as all checked.
    const bool all = AllChecked();
    m_header->SetColumn0Image(all ? kHeaderImageChecked : kHeaderImageUnchecked);
    PostMsg(parentWidget(), WM_CHECKLIST_CHECK_CHANGED, WPARAM(m_controlId), LPARAM(all ? 1 : 0));
}
