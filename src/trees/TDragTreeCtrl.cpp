/*
 * Turns a left press, a move and a release into a drag that ends in a message to the parent
 * widget. The press records the position and time, a move far enough from it calls BeginDrag, and
 * later moves carry a floating label. The release ends the drag and posts the item's device id if
 * the pointer is outside the tree.
 */
#include "trees/TDragTreeCtrl.h"

#include "platform/Messages.h"
#include "trees/TBaseTree.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace {
constexpr uint32_t kDragGuardMs = 10;
uint32_t Now() { return TBaseTree::CurrentTick(); }
}  // namespace

TDragTreeCtrl::TDragTreeCtrl(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

TDragTreeCtrl::~TDragTreeCtrl() { delete m_pDragImage; }

void TDragTreeCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    // A press on empty space starts no drag: the item of an earlier press is not carried off.
    m_pressOnItem = item && event->button() == Qt::LeftButton;
    if (!item) return;  // not passed on: nothing is selected or focused
    setCurrentItem(item);
    setFocus(Qt::MouseFocusReason);
    m_dwClickTick = Now();
    m_pressPos = pos;
    QTreeWidget::mousePressEvent(event);
}

bool TDragTreeCtrl::BeginDrag(QTreeWidgetItem* item, const QPoint& screenPos) {
    // The unsigned difference stays right when the tick counter wraps: a press at 0xFFFFFFFE and a
    // move at tick 8 give 10, which is no longer too early.
    if (!item || Now() - m_dwClickTick < kDragGuardMs || (m_draggable && !m_draggable(item))) return false;
    m_hDragItem = item;
    m_dragIndex = indexFromItem(item);
    delete m_pDragImage;
    // The label has no parent, so it can float outside the tree; this class must delete it itself.
    // It ignores the mouse so that it does not catch events under the pointer.
    m_pDragImage = new QLabel(item->text(0), nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pDragImage->move(screenPos - QPoint(4, 4));
    m_bDragging = true;
    return true;
}

void TDragTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint screenPos = event->globalPosition().toPoint();
    // The item is looked up at the press position, since the pointer may already be over another
    // one. If BeginDrag refuses, the next move tries again.
    if (!m_bDragging && m_pressOnItem && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(itemAt(m_pressPos), screenPos);
    if (m_bEnableDrag && m_bDragging && m_pDragImage) {
        m_pDragImage->move(screenPos - QPoint(4, 4));
        // Shown only outside the tree's items.
        m_pDragImage->setVisible(!itemAt(viewport()->mapFromGlobal(screenPos)));
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TDragTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    m_pressOnItem = false;
    QTreeWidget::mouseReleaseEvent(event);
    if (!m_bEnableDrag || !m_bDragging) return;
    m_bDragging = false;
    delete m_pDragImage;
    m_pDragImage = nullptr;
    const QPoint screenPos = event->globalPosition().toPoint();
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    // An item deleted during the drag leaves the index invalid, so nothing is posted for it.
    QTreeWidgetItem* dragged = m_dragIndex.isValid() ? itemFromIndex(m_dragIndex) : nullptr;
    m_hDragItem = nullptr;
    if (dragged && !window.contains(screenPos) && parentWidget())
        PostMsg(parentWidget(), WM_TREE_ITEM_DROPPED, WPARAM(ItemDeviceId(dragged)), LPARAM(-1));
}

uint32_t TDragTreeCtrl::ItemDeviceId(const QTreeWidgetItem* item) {
    return item ? item->data(0, kDeviceIdRole).toUInt() : 0;
}

QTreeWidgetItem* TDragTreeCtrl::FindItemWithDeviceId(uint32_t id,
                                                     const std::function<bool(QTreeWidgetItem*)>& accept) const {
    // An item without an id counts as 0, so a search for 0 can match one.
    for (QTreeWidgetItemIterator it(const_cast<TDragTreeCtrl*>(this)); *it; ++it)
        if (ItemDeviceId(*it) == id && (!accept || accept(*it))) return *it;
    return nullptr;
}
