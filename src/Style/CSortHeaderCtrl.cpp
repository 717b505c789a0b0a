/*
 * Shows the sort arrow and converts section widths to and from a stored record; ordering the rows
 * is left to the owner of the header.
 */
#include "Style/CSortHeaderCtrl.h"

#include "Style/ListText.h"
#include "platform/Trace.h"

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : CheckBoxHeader(parent) {}

void CSortHeaderCtrl::SetSortArrow(int column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending;
    setSortIndicatorShown(true);
    setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    viewport()->update();
}

bool CSortHeaderCtrl::LoadWidths(const QByteArray& record) {
    const auto widths = ParseColumnWidthRecord(record, count());
    if (!widths) {
        VTRACE("Different number of columns in registry.");
        return false;
    }
    // Widths are held between 0 and the header's own maximum, so an out-of-range number in the
    // record does not reach resizeSection.
    for (int column = 0; column < count(); ++column)
        resizeSection(column, std::clamp((*widths)[column], 0, maximumSectionSize()));
    return true;
}

QByteArray CSortHeaderCtrl::StoreWidths() const {
    std::vector<int> widths;
    for (int column = 0; column < count(); ++column) widths.push_back(sectionSize(column));
    return MakeColumnWidthRecord(widths);
}
