/*
 * Sets the enabled state of a group box and of the sibling widgets inside its rectangle, found by
 * geometry rather than by parentage.
 */
#include "Style/EnableGroupBoxControls.h"

#include <QtWidgets/QGroupBox>

int EnableGroupBoxControls(QWidget* groupBox, bool enable) {
    auto* box = qobject_cast<QGroupBox*>(groupBox);
    if (!box || !box->parentWidget()) return 0;
    const QRect area = box->geometry();
    int changed = 0;
    for (QObject* child : box->parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A window's geometry is in screen coordinates, so it cannot be compared with the box's
        // area.
        if (!widget || widget->isWindow() || !area.contains(widget->geometry())) continue;
        widget->setEnabled(enable);
        ++changed;
    }
    return changed;
}
