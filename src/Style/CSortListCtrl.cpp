/*
 * Keeps rows whose cell texts exist twice, in the tree item for display and in SortListItem::texts
 * for comparing. A header click reaches OnColumnClick, which either sets the check boxes or calls
 * Sort; Sort leads Qt back into operator<, which asks the list for its current sort column.
 * AddItem pads rows to m_columnCount, so the columns have to be set up before rows are added.
 */
#include "Style/CSortListCtrl.h"

#include "Style/ListText.h"
#include "platform/RegistryFile.h"

const QString kListCtrlsProfileKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Local AppWizard-Generated Applications\\Vantrel\\ListCtrls");

SortListItem::SortListItem(const QStringList& cells) : QTreeWidgetItem(cells), texts(cells.begin(), cells.end()) {}

bool SortListItem::operator<(const QTreeWidgetItem& other) const {
    const auto* list = qobject_cast<const CSortListCtrl*>(treeWidget());
    const int column = list ? list->SortColumn() : 0;
    // The comparison is ascending whatever the list's direction, because sortItems swaps the
    // operands itself for a descending sort; passing the direction here would reverse it twice.
    return CSortListCtrl::CompareFunction(*this, static_cast<const SortListItem&>(other), column, true) < 0;
}

CSortListCtrl::CSortListCtrl(QWidget* parent, int controlId)
    : QTreeWidget(parent), m_controlId(controlId), m_header(new CSortHeaderCtrl(this)) {
    setHeader(m_header);
    // Without clickable sections the header emits no sectionClicked, and OnColumnClick would not
    // run.
    m_header->setSectionsClickable(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_header, &QHeaderView::sectionClicked, this, &CSortListCtrl::OnColumnClick);
}

bool CSortListCtrl::SetHeadings(const QString& text) { return AppendListHeadings(*this, m_columnCount, text); }

void CSortListCtrl::LoadColumnInfo(int columnCount) {
    if (columnCount < 1) return;
    m_columnCount = columnCount;
    const auto value = RegistryFile().ReadString(kListCtrlsProfileKey, QString::number(m_controlId));
    if (!value || value->isEmpty()) return;
    m_header->LoadWidths(QByteArray::fromHex(value->toLatin1()));
    m_header->viewport()->update();
}

bool CSortListCtrl::Init() {
    if (m_initialised) return true;
    // On failure m_initialised stays false, so a later call tries again.
    if (!m_header->LoadImages()) return false;
    m_header->SetColumn0Image(kHeaderImageUnchecked);
    m_header->SetCheckMode(true);
    m_initialised = true;
    return true;
}

int CSortListCtrl::AddItem(const QStringList& texts) {
    // Padding gives a short row a text for each column, since SetItemText refuses columns beyond
    // the row's own texts.
    QStringList cells = texts;
    while (cells.size() < m_columnCount) cells.append(QString());
    auto* item = new SortListItem(cells);
    if (m_checkBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

SortListItem* CSortListCtrl::Row(int row) const { return static_cast<SortListItem*>(topLevelItem(row)); }

bool CSortListCtrl::SetItemText(int row, int column, const QString& text) {
    SortListItem* item = Row(row);
    if (!item || column < 0 || column >= int(item->texts.size())) return false;
    // Both copies change together; otherwise the list would show one text and sort on another.
    item->setText(column, text);
    item->texts[column] = text;
    return true;
}

bool CSortListCtrl::SetItemData(int row, quint32 value) {
    SortListItem* item = Row(row);
    if (!item) return false;
    item->userValue = value;
    return true;
}

quint32 CSortListCtrl::GetItemData(int row) const {
    const SortListItem* item = Row(row);
    return item ? item->userValue : 0;
}

void CSortListCtrl::DeleteAllItems() { clear(); }

int CSortListCtrl::CompareFunction(const SortListItem& a, const SortListItem& b, int column, bool ascending) {
    const QString empty;
    // A missing cell compares as an empty text.
    const QString& ta = column >= 0 && column < int(a.texts.size()) ? a.texts[column] : empty;
    const QString& tb = column >= 0 && column < int(b.texts.size()) ? b.texts[column] : empty;
    int order;
    if (column == kAddressColumn) {
        const quint32 ka = AddressSortKey(ta);
        const quint32 kb = AddressSortKey(tb);
        // The keys are unsigned, so their difference would wrap; they are compared instead of
        // subtracted.
        order = ka < kb ? -1 : ka > kb ? 1 : 0;
    } else {
        order = QString::localeAwareCompare(ta, tb);
    }
    return ascending ? order : -order;
}

void CSortListCtrl::Sort(int column, bool ascending) {
    // Must be set before sortItems, whose comparisons read it through SortColumn().
    m_sortColumn = column;
    m_ascending = ascending;
    m_header->SetSortArrow(column, ascending);
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CSortListCtrl::OnColumnClick(int column) {
    if (column == 0) {
        if (!m_header->CheckMode()) return;
        const Qt::CheckState state =
            m_header->ToggleColumn0Image() == kHeaderImageChecked ? Qt::Checked : Qt::Unchecked;
        for (int row = 0; row < topLevelItemCount(); ++row) topLevelItem(row)->setCheckState(0, state);
        return;
    }
    // Clicking column 2 twice gives ascending, then descending; a click on column 3 after that
    // starts ascending again.
    Sort(column, column == m_sortColumn ? !m_ascending : true);
    for (int row = 0; row < topLevelItemCount(); ++row) SetItemText(row, 0, QString::number(row + 1));
}
