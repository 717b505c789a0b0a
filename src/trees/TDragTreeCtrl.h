#pragma once
// A plain tree whose items can be dragged out of it. An item released anywhere outside the
// tree's window is posted to the parent as WM_TREE_ITEM_DROPPED (the item's device id, -1); the
// parent reads the pointer position and decides what the drop means. The message carries the
// id, not the item: the item may be gone by the time the message arrives, and the receiver
// finds the object by its id (or nothing). An owner whose items of different kinds share id
// numbers says which kind may be dragged at all, so the id a drop posts names one item.
#include <QtWidgets/QTreeWidget>
#include <cstdint>
#include <functional>

class QLabel;

class TDragTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDragTreeCtrl(QWidget* parent = nullptr);
    ~TDragTreeCtrl() override;

    // Where an owner keeps an item's device unique id (an unsigned number; none gives 0).
    static constexpr int kDeviceIdRole = Qt::UserRole;
    static uint32_t ItemDeviceId(const QTreeWidgetItem* item);
    // The receiver's side: the first item of this tree that carries the id and that `accept`
    // takes (any item when `accept` is empty), or null when the item is gone.
    QTreeWidgetItem* FindItemWithDeviceId(uint32_t id, const std::function<bool(QTreeWidgetItem*)>& accept = {}) const;

    bool m_bEnableDrag = true;
    // Which items start a drag; every item while none is set.
    void SetDraggable(std::function<bool(const QTreeWidgetItem*)> draggable) { m_draggable = std::move(draggable); }

    bool IsDragging() const { return m_bDragging; }
    QTreeWidgetItem* DragItem() const { return m_hDragItem; }

protected:
    // The tree control's begin-drag report; ignored within 10 ms of the press.
    bool BeginDrag(QTreeWidgetItem* item, const QPoint& screenPos);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* m_hDragItem = nullptr;
    QPersistentModelIndex m_dragIndex;  // goes invalid when the dragged item is deleted mid-drag
    QLabel* m_pDragImage = nullptr;
    bool m_bDragging = false;
    uint32_t m_dwClickTick = 0;
    QPoint m_pressPos;
    bool m_pressOnItem = false;  // the left button went down on an item and has not come up
    std::function<bool(const QTreeWidgetItem*)> m_draggable;
};
