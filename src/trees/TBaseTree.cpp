/*
 * Turns mouse events into hook calls for the derived trees and into drags onto the preview grid. A
 * press records its position and tick, a move past the drag distance may start a drag, and the
 * release either ends that drag or counts as a click. The tree's own current item and object
 * follow Qt's change signal and also the click handlers, which go by the narrower hit area. Items
 * keep their object pointer and image number as item data, so an object is handed to the registry
 * before its item is deleted.
 */
#include "trees/TBaseTree.h"

#include "Style/WholeItemText.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"
#include "platform/Trace.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"
#include "trees/TreeRules.h"
#include "trees/TreeWalk.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <cstring>

namespace {
constexpr int kObjectRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// A drag reported this soon after the press is the hand still settling, not a drag.
constexpr uint32_t kDragGuardMs = 10;

uint32_t SteadyTick() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return uint32_t(clock.elapsed()) + 1000;  // never 0: 0 means "no press yet"
}

// The source lives in a function static, so it exists as soon as SetTickSource or Tick first asks
// for it. An empty source means the steady clock.
TBaseTree::TickSource& TickSourceSlot() {
    static TBaseTree::TickSource source;
    return source;
}
}  // namespace

TBaseTree::TBaseTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(18, 18));
    // With this policy Qt delivers right button events to the mouse handlers below, where the
    // release leads to OnRightClick.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSelectionMode(QAbstractItemView::SingleSelection);
    ShowWholeItemTexts(*this);  // a LAN-found device is named after its address and port
    // Covers changes made by the keyboard or by setCurrentItem as well as those made by the mouse.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
}

// The drag image has no parent widget that would delete it, so a tree destroyed in the middle of a
// drag must do so.
TBaseTree::~TBaseTree() { delete m_dragImage; }

bool TBaseTree::CreateTree(int controlId, QWidget* parent) {
    setParent(parent);
    setObjectName(QStringLiteral("tree%1").arg(controlId));
    setGeometry(QRect());
    setFrameShape(QFrame::Box);
    // setParent hides the widget, so it has to be shown again here.
    show();
    return InitTree();
}

void TBaseTree::ExpandAll(QTreeWidgetItem* item) {
    WalkTreePreOrder(item, [](QTreeWidgetItem* each) {
        each->setExpanded(true);
        return TreeWalkStep::Descend;
    });
}

void TBaseTree::Clear() { DeleteNode(invisibleRootItem()); }

// Removes everything below the item but keeps the item itself. For the invisible root the
// top-level items go as well, which makes it a full clear.
void TBaseTree::DeleteNode(QTreeWidgetItem* item) {
    if (!item) return;
    if (item == invisibleRootItem()) {
        // Each top-level item's children leave the view in one step (below), then the item itself.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            DeleteNode(topLevelItem(i));
            ForgetItem(topLevelItem(i));
        }
        clear();
        return;
    }
    // The children leave the view in one step before anything else: one at a time costs the view
    // a pass over every remaining row each, which grows with the square of the item count. Below
    // them the walk then runs on detached items, which the view no longer sees. Each item goes
    // after everything below it, and is deleted once it holds no children, so neither this walk
    // nor the items' own destructors go deeper than one level.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    for (QTreeWidgetItem* each : TreeItemsLeavesFirst(children)) {
        // For a child A that holds B, which holds C: C is forgotten first, B's turn deletes C, A's
        // turn deletes B, and the last qDeleteAll deletes A. An item is therefore forgotten before
        // it is deleted.
        qDeleteAll(each->takeChildren());
        ForgetItem(each);
    }
    qDeleteAll(children);
}

void TBaseTree::ForgetItem(QTreeWidgetItem* item) {
    // The name is traced before RemoveDevice and the object is not touched after it, because the
    // registry decides what becomes of it.
    if (CIDevice* object = ItemObject(item)) {
        VTRACE("DeleteNode Name:%s\n", qPrintable(object->GetName()));
        if (g_pDeviceCache) g_pDeviceCache->RemoveDevice(object);
    }
    item->setData(0, kObjectRole, QVariant());
    if (item == m_currentItem) SetCurrent(nullptr);
    // A drag whose item goes away keeps running; EndDrag then finds no item and no object.
    if (item == m_dragItem) m_dragItem = nullptr;
}

// The default hooks do nothing, and InitTree succeeds, so a derived tree overrides only what it
// needs.
void TBaseTree::OnCommand(int, CIDevice*) {}
bool TBaseTree::InitTree() { return true; }
void TBaseTree::OnSelChangedItem(CIDevice*) {}
void TBaseTree::OnClickItem(CIDevice*) {}
void TBaseTree::OnDblClickItem(CIDevice*) {}
void TBaseTree::OnRClickItem(CIDevice*) {}
void TBaseTree::OnStateIconClick(QTreeWidgetItem*) {}

QTreeWidgetItem* TBaseTree::FindItemByGuid(QTreeWidgetItem* start, const char* key) const {
    if (!start || !key) return nullptr;
    QTreeWidgetItem* found = nullptr;
    // The parents whose remaining children are not looked at (a top-level item's parent is null).
    QSet<const QTreeWidgetItem*> ended;
    WalkTreePreOrder(start, [&](QTreeWidgetItem* each) {
        if (each == start) return TreeWalkStep::Descend;
        // Under a parent with children A, one without an object, and B, A and its branch are
        // searched and B is skipped. The parent's own siblings are still searched, because only
        // this parent is marked as ended.
        if (ended.contains(each->parent())) return TreeWalkStep::SkipBelow;
        CIDevice* object = ItemObject(each);
        if (!object) {
            ended.insert(each->parent());
            return TreeWalkStep::SkipBelow;
        }
        if (std::strcmp(object->GetTreeKey(), key) != 0) return TreeWalkStep::Descend;
        found = each;
        return TreeWalkStep::Stop;
    });
    return found;
}

bool TBaseTree::LoadBackground(const QString& path, int kind) {
    m_backgroundMode = 0;
    QPalette pal = viewport()->palette();
    // Goes back to the tree's own base brush first, so a call that fails also removes the earlier
    // background.
    pal.setBrush(QPalette::Base, palette().brush(QPalette::Base));
    viewport()->setPalette(pal);
    if (kind != 1 && kind != 2) return false;
    QImage image(path);
    // Only kind 1 fails on an unreadable file. Kind 2 still sets its mode and returns true, with
    // the plain base brush showing.
    if (image.isNull() && kind == 1) return false;
    m_backgroundMode = kind;
    if (!image.isNull()) {
        // A texture brush tiles from the top-left corner; items paint over it without erasing.
        pal.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(image)));
        viewport()->setPalette(pal);
        viewport()->setAutoFillBackground(true);
    }
    return true;
}

bool TBaseTree::LoadImageList(const QString& path, int size, QRgb maskColour) {
    QImage strip(path);
    // Leaves before m_images is cleared, so a failed load keeps the icons that were there.
    if (strip.isNull() || size <= 0) return false;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides of the comparison, so only red, green and blue
    // count: a mask of 0x00FF00FF matches a pixel of 0xFFFF00FF.
    const QRgb key = maskColour | 0xFF000000u;
    m_images.clear();
    // Only whole icons are cut: a strip 100 wide with size 18 gives five, at x 0, 18, 36, 54 and
    // 72, and the last 10 columns are dropped.
    for (int x = 0; x + size <= strip.width(); x += size) {
        QImage icon = strip.copy(x, 0, size, qMin(size, strip.height()));
        for (int py = 0; py < icon.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(icon.scanLine(py));
            for (int px = 0; px < icon.width(); ++px)
                if ((line[px] | 0xFF000000u) == key) line[px] = 0;
        }
        m_images.emplace_back(QPixmap::fromImage(icon));
    }
    return true;
}

CIDevice* TBaseTree::ItemObject(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    // The pointer is stored as an integer. An item without that data, such as one ForgetItem has
    // emptied, reads as 0 and so gives null.
    return reinterpret_cast<CIDevice*>(item->data(0, kObjectRole).value<quintptr>());
}

int TBaseTree::ItemImage(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : -1; }

void TBaseTree::SetItemImage(QTreeWidgetItem* item, int image) {
    if (!item) return;
    // The number is kept even when no icon exists for it, since the drag rules read it through
    // ItemImage. The icon is copied into the item, so load the image list before adding items.
    item->setData(0, kImageRole, image);
    item->setIcon(0, image >= 0 && image < int(m_images.size()) ? m_images[size_t(image)] : QIcon());
}

QTreeWidgetItem* TBaseTree::NewItem(const QString& text, int image, CIDevice* object) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    SetItemImage(item, image);
    item->setData(0, kObjectRole, QVariant::fromValue(quintptr(object)));
    if (object) object->SetTreeItem(item);
    return item;
}

QTreeWidgetItem* TBaseTree::NewCopyItem(const QString& text, int image, CIDevice* object) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    SetItemImage(item, image);
    item->setData(0, kObjectRole, QVariant::fromValue(quintptr(object)));
    return item;
}

QTreeWidgetItem* TBaseTree::AppendItem(QTreeWidgetItem* parent, const QString& text, int image, CIDevice* object) {
    QTreeWidgetItem* item = NewItem(text, image, object);
    (parent ? parent : invisibleRootItem())->addChild(item);
    return item;
}

void TBaseTree::RouteCommand(int commandId) {
    // Read again from the item because a right click beside the labels clears m_currentObject but
    // keeps m_currentItem. An empty tree passes null to the hook.
    m_currentObject = topLevelItemCount() > 0 ? ItemObject(m_currentItem) : nullptr;
    OnCommand(commandId, m_currentObject);
}

void TBaseTree::SetTickSource(TickSource source) { TickSourceSlot() = std::move(source); }

uint32_t TBaseTree::Tick() {
    const TickSource& source = TickSourceSlot();
    return source ? source() : SteadyTick();
}

QTreeWidgetItem* TBaseTree::HitItem(const QPoint& viewportPos) const {
    QTreeWidgetItem* item = itemAt(viewportPos);
    if (!item) return nullptr;
    // Only the check box, the icon and the label count: not the indentation, the button or the
    // space after it.
    const QRect cell = visualItemRect(item);
    const QRect check = StateIconRect(item);
    // right() is the last column inside the rectangle, hence the + 1: a cell starting at 40 with a
    // box from 43 to 55 gives a width of 16.
    const int checkWidth = check.isEmpty() ? 0 : check.right() + 1 - cell.left();
    // With that 16, an icon width of 18 and a text 60 wide, the hit area is 16 + 18 + 8 + 60 =
    // 102, so x 40 to 141 counts. Icon space is included even for an item without an icon.
    const int labelWidth = checkWidth + iconSize().width() + 8 + QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
    const QRect label(cell.left(), cell.top(), qMin(cell.width(), labelWidth), cell.height());
    return label.contains(viewportPos) ? item : nullptr;
}

QRect TBaseTree::StateIconRect(QTreeWidgetItem* item) const {
    // An item without a check state yields an empty rectangle, which contains no point, so a click
    // on it cannot become a check box click.
    if (!item || !item->data(0, Qt::CheckStateRole).isValid()) return QRect();
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.rect = visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    // The style places the box according to these features, so they have to match what the item
    // shows.
    if (!item->icon(0).isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize();
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, viewport());
}

// Changes only this class's own record: Qt's current item stays as it is and OnSelChangedItem is
// not called.
void TBaseTree::SetCurrent(QTreeWidgetItem* item) {
    m_currentItem = item;
    m_currentObject = ItemObject(item);
}

void TBaseTree::OnCurrentItemChanged(QTreeWidgetItem* current) {
    m_currentItem = current;
    if (!current) {
        m_currentObject = nullptr;
        return;
    }
    m_currentObject = ItemObject(current);
    // Reached only with a current item; losing the current item clears the record without calling
    // the hook.
    OnSelChangedItem(m_currentObject);
}

void TBaseTree::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_pressOnItem = false;
    if (event->button() == Qt::RightButton) {
        event->accept();
        // The base class does not see the press, so a right click leaves the selection alone until
        // OnRightClick runs.
        return;  // the right click acts on release
    }
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) return;  // a press on empty space selects and focuses nothing
    // Uses itemAt, so a press anywhere in the row selects it, even beside the label. If the
    // current item changes, OnSelChangedItem runs now, before the release brings OnClickItem.
    setCurrentItem(item);
    setFocus(Qt::MouseFocusReason);
    m_lastPressTick = Tick();
    m_pressPos = pos;
    m_pressOnItem = event->button() == Qt::LeftButton;
    QTreeWidget::mousePressEvent(event);
}

void TBaseTree::mouseMoveEvent(QMouseEvent* event) {
    const QPoint screenPos = event->globalPosition().toPoint();
    // During a drag the base class gets no moves, so it cannot change the selection on the way.
    if (m_dragging) {
        MoveDrag(screenPos);
        return;
    }
    if (m_pressOnItem && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the attempt, so each press gets one try: a drag that BeginDrag refuses is
        // not tried again until the next press.
        m_pressOnItem = false;
        // Takes the item under the press, since the mouse may have moved on to another row by now.
        if (BeginDrag(itemAt(m_pressPos), screenPos)) return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TBaseTree::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_pressOnItem = false;
    if (event->button() == Qt::RightButton) {
        OnRightClick(pos);
        return;
    }
    // The base class finishes its own press first. After that the release either ends a drag or is
    // a click, never both.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (m_dragging) {
        EndDrag(event->globalPosition().toPoint());
        return;
    }
    OnLeftClick(pos);
}

// Qt sends this in place of the second press, so mousePressEvent does not run for it, and the
// first click has already gone through OnLeftClick.
void TBaseTree::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QTreeWidgetItem* item = HitItem(event->position().toPoint());
    if (!item) {
        m_currentObject = nullptr;
        return;
    }
    SetCurrent(item);
    OnDblClickItem(m_currentObject);
}

void TBaseTree::OnLeftClick(const QPoint& viewportPos) {
    QTreeWidgetItem* item = HitItem(viewportPos);
    if (item && StateIconRect(item).contains(viewportPos)) {
        setCurrentItem(item);
        setFocus(Qt::MouseFocusReason);
        // setCurrentItem signals only a change, so this also covers a click on the item that was
        // already current.
        SetCurrent(item);
        OnStateIconClick(item);
        return;
    }
    if (!item) {
        // A click in the row but beside the label keeps that row as current item without an
        // object; RouteCommand can still get the object back from it. On empty space both are
        // null.
        m_currentItem = itemAt(viewportPos);
        clearSelection();
        m_currentObject = nullptr;
        return;
    }
    SetCurrent(item);
    VTRACE("OnItemClick Name = %s\n", m_currentObject ? qPrintable(m_currentObject->GetName()) : "");
    OnClickItem(m_currentObject);
}

void TBaseTree::OnRightClick(const QPoint& viewportPos) {
    QTreeWidgetItem* item = HitItem(viewportPos);
    if (!item) {
        m_currentObject = nullptr;
        // The hook is called for a miss too, so overrides must accept null.
        OnRClickItem(nullptr);
        return;
    }
    // A change of item runs OnSelChangedItem before OnRClickItem.
    if (currentItem() != item) setCurrentItem(item);
    SetCurrent(item);
    OnRClickItem(m_currentObject);
}

QRect TBaseTree::ScreenRect(const QWidget* widget) const {
    // An empty rectangle contains no point, so a missing grid window cannot be hit.
    if (!widget) return QRect();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool TBaseTree::BeginDrag(QTreeWidgetItem* item, const QPoint& screenPos) {
    if (!m_dragEnabled || !item) return false;
    // The unsigned difference stays right when the tick wraps: a press at 0xFFFFFFFE and a move at
    // 3 give 5 ms, which is refused.
    if (Tick() - m_lastPressTick < kDragGuardMs) return false;
    // Areas that hold devices and devices that hold channels stay put.
    if (item->childCount() > 0) return false;
    m_dragItem = item;
    delete m_dragImage;
    // A window of its own, so the image can follow the mouse beyond the tree's borders.
    m_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QIcon icon = item->icon(0);
    m_dragImage->setPixmap(icon.isNull() ? QPixmap(iconSize()) : icon.pixmap(iconSize()));
    // Must be set before MoveDrag, which does nothing while no drag is running.
    m_dragging = true;
    MoveDrag(screenPos);
    return true;
}

void TBaseTree::MoveDrag(const QPoint& screenPos) {
    if (!m_dragging || !m_dragImage) return;
    IVideoGrid* grid = TreeVideoGrid();
    const QRect gridRect = grid ? ScreenRect(grid->GridWindow()) : QRect();
    setCursor(DragCursorAllowed(screenPos, gridRect, ItemImage(m_dragItem)) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    m_dragImage->move(screenPos - QPoint(4, 4));
    // The image shows only outside the tree's own items.
    m_dragImage->setVisible(!itemAt(viewport()->mapFromGlobal(screenPos)));
}

void TBaseTree::EndDrag(const QPoint& screenPos) {
    // The drag state is cleared before the message box below can open, so mouse events that arrive
    // meanwhile are not taken for a running drag.
    m_dragging = false;
    delete m_dragImage;
    m_dragImage = nullptr;
    unsetCursor();
    QTreeWidgetItem* item = m_dragItem;
    m_dragItem = nullptr;
    CIDevice* object = ItemObject(item);
    IVideoGrid* grid = TreeVideoGrid();
    QWidget* gridWindow = grid ? grid->GridWindow() : nullptr;

    DropFacts facts;
    facts.releasePos = screenPos;
    facts.treeRect = ScreenRect(this);
    facts.gridRect = ScreenRect(gridWindow);
    facts.isChannel = object && object->IsChannel();
    facts.itemIcon = ItemImage(item);
    facts.previewMode = TreePreviewMode();
    // The grid is asked only when its window exists and contains the point; otherwise the index is
    // -1.
    facts.gridWindowIndex = gridWindow && facts.gridRect.contains(screenPos) ? grid->HitTest(screenPos) : -1;
    switch (DecideDrop(facts)) {
    case DropOutcome::PostToGrid:
        // The object travels as a bare pointer and the window index as a number, so the receiver
        // has to cast both back and does not become the object's owner.
        PostMsg(gridWindow, WM_TREE_ITEM_DROPPED, WPARAM(object), LPARAM(facts.gridWindowIndex));
        break;
    case DropOutcome::RefuseDuringTour:
        MyMessageBox(GetLangText(11041), GetLangText(10292), MB_OK, this).DoModal();
        break;
    case DropOutcome::Nothing:
        break;
    }
}
