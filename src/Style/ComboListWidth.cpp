/*
 * Measures a drop-down's entries through its list's item delegates and sets the result as the list
 * view's minimum width. An event filter on the application repeats this for mouse presses, double
 * clicks and key presses that reach a combo box, before the combo handles them, so no drop-down
 * has to register itself.
 */
#include "Style/ComboListWidth.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <algorithm>

int ComboListWidth(const QComboBox& combo) {
    QAbstractItemView* list = combo.view();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = QRect();  // the list's own width is what is being worked out
    option.font = list->font();
    option.decorationSize = combo.iconSize();
    option.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (int row = 0; row < combo.count(); ++row) {
        // The entry is looked up in the combo's own model column and root, which need not be
        // column 0 of the top level.
        const QModelIndex entry = combo.model()->index(row, combo.modelColumn(), combo.rootModelIndex());
        widest = std::max(widest, list->itemDelegateForIndex(entry)->sizeHint(option, entry).width());
    }
    // The list's frame on both sides, and its scroll bar when it holds more than it shows.
    int width = widest + 2 * list->frameWidth();
    if (combo.count() > combo.maxVisibleItems())
        width += combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    const QScreen* screen = combo.screen();
    const int most = screen ? screen->availableGeometry().width() : width;
    // The screen bound is applied last, so it wins over both other widths: 2500 pixels needed on a
    // 1920-pixel screen gives 1920.
    return std::min(std::max(width, combo.width()), most);
}

void WidenComboList(QComboBox& combo) {
    const int width = ComboListWidth(combo);
    // Setting the exact value also lets the list narrow again once its long entries are gone.
    if (combo.view()->minimumWidth() != width) combo.view()->setMinimumWidth(width);
}

namespace {

// Watches the presses and keys that open a drop-down's list.
class ComboListWidener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::MouseButtonDblClick)
            if (auto* combo = qobject_cast<QComboBox*>(watched)) WidenComboList(*combo);
        // The event is passed on, or the combo would not open.
        return false;
    }
};

}  // namespace

void WidenEveryComboList(QApplication& app) {
    static constexpr char kName[] = "_vantrel_comboListWidener";
    // The object name marks the installed filter, so a second call adds no other.
    if (app.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return;
    auto* widener = new ComboListWidener(&app);
    widener->setObjectName(QLatin1String(kName));
    app.installEventFilter(widener);
}
