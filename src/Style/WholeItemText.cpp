/*
 * Shows texts that a list or tree row cuts short in full, as a tooltip. ShowWholeItemTexts gives a
 * view the middle cut and its own delegate, whose helpEvent measures the hovered row before it
 * decides.
 */
#include "Style/WholeItemText.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>

namespace {

class WholeTextTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events, invalid rows and rows with a tooltip of their own keep the standard
        // handling.
        if (event->type() != QEvent::ToolTip || !index.isValid() || !index.data(Qt::ToolTipRole).isNull())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        if (Cut(item, view)) {
            QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }

private:
    // Whether the row's text is drawn shorter than it is, measured as the view's style lays it out.
    static bool Cut(const QStyleOptionViewItem& item, const QAbstractItemView* view) {
        if (item.text.isEmpty()) return false;
        const QStyle* style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // With a text rectangle of 120 pixels and a focus margin of 2, the margin is 3 and the
        // room 114, so a 115-pixel text counts as cut.
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).width() - 2 * margin;
        return item.fontMetrics.horizontalAdvance(item.text) > room;
    }
};

}  // namespace

void ShowWholeItemTexts(QAbstractItemView& view) {
    view.setTextElideMode(Qt::ElideMiddle);
    // The view is the delegate's parent and deletes it, since setItemDelegate takes no ownership.
    view.setItemDelegate(new WholeTextTipDelegate(&view));
}
