#pragma once
// The tree from which every device tree derives. Every item carries the device object it shows
// (the registry owns the objects; the tree hands them back to the registry, never deletes one).
// Derived trees override the hooks; the base does the hit tests, the drag of a channel onto the
// preview grid and the tiled background.
#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CIDevice;
class QLabel;

class TBaseTree : public QTreeWidget {
    Q_OBJECT
public:
    using TickSource = std::function<uint32_t()>;

    explicit TBaseTree(QWidget* parent = nullptr);
    ~TBaseTree() override;

    // Makes the tree a child of parent (again: a former window's items are not walked, so a tree
    // that is recreated clears itself first), then runs InitTree and returns its result.
    virtual bool CreateTree(int controlId, QWidget* parent);
    virtual void ExpandAll(QTreeWidgetItem* item);
    virtual void Clear();
    virtual void DeleteNode(QTreeWidgetItem* item);
    virtual void OnCommand(int commandId, CIDevice* object);
    virtual bool InitTree();
    virtual void OnSelChangedItem(CIDevice* object);
    virtual void OnClickItem(CIDevice* object);
    virtual void OnDblClickItem(CIDevice* object);
    virtual void OnRClickItem(CIDevice* object);
    // A left click on an item's check box (trees whose items carry a check state).
    virtual void OnStateIconClick(QTreeWidgetItem* item);

    // Depth-first, pre-order below start (start itself is not tested; the invisible root item
    // stands for the whole tree). An item without an object ends the search of its siblings.
    QTreeWidgetItem* FindItemByGuid(QTreeWidgetItem* start, const char* key) const;

    // Kind 1 bitmap, kind 2 image: tiled under the items. False (no background) otherwise or
    // when a bitmap does not load.
    bool LoadBackground(const QString& path, int kind);
    int BackgroundMode() const { return m_backgroundMode; }

    // The icon strip: size x size icons side by side, maskColour transparent. False when the
    // file does not load.
    bool LoadImageList(const QString& path, int size, QRgb maskColour);
    int ImageCount() const { return int(m_images.size()); }

    // Item data contract.
    static CIDevice* ItemObject(const QTreeWidgetItem* item);
    static int ItemImage(const QTreeWidgetItem* item);
    void SetItemImage(QTreeWidgetItem* item, int image);
    // Appends an item as the last child of parent (null: the top level), showing object; the
    // object learns its item.
    QTreeWidgetItem* AppendItem(QTreeWidgetItem* parent, const QString& text, int image, CIDevice* object);
    // The same item, not yet in any tree; the caller adds it.
    QTreeWidgetItem* NewItem(const QString& text, int image, CIDevice* object);
    // An item of a copy of the live tree: it shows the object, which keeps its live-tree item.
    QTreeWidgetItem* NewCopyItem(const QString& text, int image, CIDevice* object);
    // The check box of an item that carries a check state (viewport coordinates); empty otherwise.
    QRect StateIconRect(QTreeWidgetItem* item) const;

    QTreeWidgetItem* CurrentItem() const { return m_currentItem; }
    CIDevice* CurrentObject() const { return m_currentObject; }
    bool IsDragging() const { return m_dragging; }
    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }

    // A menu choice made with the tree as owner: refreshes the current object, then OnCommand.
    void RouteCommand(int commandId);

    // The millisecond tick of the guarded drag start (tests give their own).
    static void SetTickSource(TickSource source);
    static uint32_t CurrentTick() { return Tick(); }

protected:
    // Whether a point (viewport coordinates) lies on an item's check box, icon or label.
    QTreeWidgetItem* HitItem(const QPoint& viewportPos) const;
    // Starts a drag of item when the guards allow it; true when a drag began.
    bool BeginDrag(QTreeWidgetItem* item, const QPoint& screenPos);
    void MoveDrag(const QPoint& screenPos);
    void EndDrag(const QPoint& screenPos);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    void SetCurrent(QTreeWidgetItem* item);
    static uint32_t Tick();

    std::vector<QIcon> m_images;

private:
    // An item about to be deleted: its object leaves the registry and nothing points at the item.
    void ForgetItem(QTreeWidgetItem* item);
    void OnLeftClick(const QPoint& viewportPos);
    void OnRightClick(const QPoint& viewportPos);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    QRect ScreenRect(const QWidget* widget) const;

    int m_backgroundMode = 0;
    QTreeWidgetItem* m_currentItem = nullptr;
    CIDevice* m_currentObject = nullptr;
    bool m_dragEnabled = true;
    QTreeWidgetItem* m_dragItem = nullptr;
    QLabel* m_dragImage = nullptr;
    bool m_dragging = false;
    uint32_t m_lastPressTick = 0;
    QPoint m_pressPos;
    bool m_pressOnItem = false;
};
