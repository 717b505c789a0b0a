#include "Style/CCheckHeadCtrl.h"

#include <QtWidgets/QTreeWidget>

CCheckHeadCtrl::CCheckHeadCtrl(QWidget* parent) : CheckBoxHeader(parent) {}

void CCheckHeadCtrl::OnItemClick(int column) {
    if (column != 0) return;
    auto* list = qobject_cast<QTreeWidget*>(parentWidget());
    if (!list) return;
    const Qt::CheckState state = ToggleColumn0Image() == kHeaderImageChecked ? Qt::Checked : Qt::Unchecked;
    // Each row's change comes back through the list's own state bookkeeping.
    for (int row = 0; row < list->topLevelItemCount(); ++row) list->topLevelItem(row)->setCheckState(0, state);
}
