/*
 * Shows a copy of the first root of the global device tree and remembers the operator's choice as
 * an identifier, not as a pointer. FillTree builds the copy through CopyChildren and AddItem and
 * opens it with ExpandAll. Mouse presses and selection changes both write m_selectedId;
 * SelectedObject, which the search bar is given as a callback, turns it back into an object. A
 * removal watch takes deleted objects out of the tree and the selection, but other changes of the
 * live tree show only after FillTree runs again.
 */
#include "CLeftViewDlg.h"

#include "LocalPlayBar.h"
#include "TLocalPlayMngDlg.h"

#include "Style/WholeItemText.h"
#include "Style/ColorRef.h"
#include "Style/ResourceImages.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "foundation/global.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"
#include "trees/TreeWalk.h"

#include <QtCore/QHash>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace {

constexpr int kIconSize = 18;
constexpr int kBarHeight = 352;
constexpr int kKindArea = 32;
constexpr int kKindChannel = 2;

// Area 0, device 1 (DVR, NVR, encoder, IP camera, the maker's NVR), channel 4.
int ImageOfKind(int kind) {
    if (kind == kKindArea) return 0;
    if (kind == kKindChannel) return 4;
    return 1;
}

bool Expands(int kind) { return kind == kKindArea || kind == 1 || kind == 4 || kind == 16; }

CIDevice* ObjectOf(const QTreeWidgetItem* item) { return item ? TBaseTree::ItemObject(item) : nullptr; }

// The panel's items keep the object's run-time identifier and kind, never its address: the
// configuration dialogs can delete the object while the panel shows it.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// 0 stands for no item as well as for an item without an identifier, so callers treat it as
// nothing chosen.
std::uint32_t IdOf(const QTreeWidgetItem* item) { return item ? item->data(0, kIdRole).toUInt() : 0; }

}  // namespace

CLeftViewDlg::CLeftViewDlg(TLocalPlayMngDlg* manager, QWidget* parent)
    : QWidget(parent),
      m_background(SkinFile(QStringLiteral("LeftView.png"))),
      m_tree(new QTreeWidget(this)),
      m_bar(new LocalPlayBar(this, manager, [this] { return SelectedObject(); })) {
    const QImage strip(SkinFile(QStringLiteral("ImageList.bmp")));
    if (!strip.isNull()) m_icons = KeyOutColour(strip, RGBRef(0xCD, 0xCD, 0xCF));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(kIconSize, kIconSize));
    ShowWholeItemTexts(*m_tree);
    m_tree->viewport()->installEventFilter(this);
    // A row reached with the arrow keys is the one the search runs for, as a clicked one is.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
        // An empty selection leaves m_selectedId as it was, so clearing the tree in FillTree does
        // not lose the choice.
        if (const std::uint32_t id = selected.isEmpty() ? 0 : IdOf(selected.first())) m_selectedId = id;
    });
    // m_removals is the last member and so is destroyed first, before the members its callback
    // uses.
    m_removals = std::make_unique<RegistryRemovalWatch>([this](std::uint32_t uniqueId) { OnObjectRemoved(uniqueId); });
}

// The tree is a child widget and outlives this class's members until the QWidget destructor
// deletes it. Without the disconnect, a selection change during that teardown could run the lambda
// on a half-destroyed panel.
CLeftViewDlg::~CLeftViewDlg() { disconnect(m_tree, nullptr, this, nullptr); }

void CLeftViewDlg::OnObjectRemoved(std::uint32_t uniqueId) {
    if (uniqueId == m_selectedId) m_selectedId = 0;
    // The object's children went before it, so one item at most is left to take away.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (IdOf(*it) != uniqueId) continue;
        // Deleting an item also takes it out of the tree and deletes whatever is still below it.
        delete *it;
        return;
    }
}

QTreeWidgetItem* CLeftViewDlg::AddItem(QTreeWidgetItem* parent, CIDevice* object) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, object->GetName());
    // The kind picks a square of the icon strip: a channel is image 4 and is cut from x 4 * 18 =
    // 72.
    const int image = ImageOfKind(object->GetType());
    if (!m_icons.isNull())
        item->setIcon(0, QIcon(QPixmap::fromImage(m_icons.copy(image * kIconSize, 0, kIconSize, kIconSize))));
    item->setData(0, kIdRole, object->GetUniqueID());
    item->setData(0, kKindRole, object->GetType());
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    return item;
}

bool CLeftViewDlg::FillTree() {
    // The old copy goes first, so a false return leaves the tree empty.
    m_tree->clear();
    if (!g_pDeviceTree || g_pDeviceTree->topLevelItemCount() == 0) return false;
    QTreeWidgetItem* liveRoot = g_pDeviceTree->topLevelItem(0);
    CIDevice* rootObject = ObjectOf(liveRoot);
    if (!rootObject) return false;
    QTreeWidgetItem* root = AddItem(nullptr, rootObject);
    CopyChildren(liveRoot, root);
    ExpandAll(root);
    return true;
}

void CLeftViewDlg::CopyChildren(QTreeWidgetItem* from, QTreeWidgetItem* to) {
    // Each live item's copy goes below the copy of its parent; an item without an object is left
    // out with everything below it.
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> copyOf{{from, to}};
    // Pre-order visits a parent before its children, so the parent's copy is already in the map. A
    // missing entry would give null, and AddItem would put the item at the top level.
    WalkTreePreOrder(from, [&](QTreeWidgetItem* live) {
        if (live == from) return TreeWalkStep::Descend;
        CIDevice* object = ObjectOf(live);
        if (!object) return TreeWalkStep::SkipBelow;
        copyOf.insert(live, AddItem(copyOf.value(live->parent()), object));
        return TreeWalkStep::Descend;
    });
}

void CLeftViewDlg::ExpandAll(QTreeWidgetItem* item) {
    WalkTreePreOrder(item, [item](QTreeWidgetItem* each) {
        // The starting item is opened whatever its kind. Below it, a kind that does not expand
        // ends the descent, so nothing beneath it is opened either.
        if (each != item && !Expands(each->data(0, kKindRole).toInt())) return TreeWalkStep::SkipBelow;
        each->setExpanded(true);
        return TreeWalkStep::Descend;
    });
}

void CLeftViewDlg::OnTreeClick(const QPoint& viewportPos) {
    QTreeWidgetItem* item = m_tree->itemAt(viewportPos);
    // The empty area below the items, or the expand mark left of an item, keeps the selection.
    if (!item || viewportPos.x() < m_tree->visualItemRect(item).left()) return;
    if (const std::uint32_t id = IdOf(item)) m_selectedId = id;
}

CIDevice* CLeftViewDlg::SelectedObject() const {
    if (m_selectedId == 0 || !g_pDeviceCache) return nullptr;
    return g_pDeviceCache->FindDevice(m_selectedId);
}

bool CLeftViewDlg::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the press before the tree does and then lets it through, so the tree still
    // selects and expands as usual.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress)
        OnTreeClick(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

void CLeftViewDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = height();
    // The bar keeps its full height at the bottom and the tree gets the rest, never less than 0:
    // at a panel height of 300 the tree has none and the bar starts at -52.
    m_tree->setGeometry(0, 0, width(), std::max(0, h - 350));
    m_bar->setGeometry(0, h - kBarHeight, width(), kBarHeight);
}

void CLeftViewDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A COLORREF has red in its low byte, so this is red 0x00, green 0x86, blue 0xDF. It is filled
    // first because the image covers only its own height.
    painter.fillRect(rect(), ColorFromRef(0xDF8600));
    if (!m_background.isNull())
        DrawImageInRect(&painter, QRect(0, 0, width(), m_background.height()), false, &m_background);
}

void CLeftViewDlg::keyPressEvent(QKeyEvent* event) {
    // Returning without the base call keeps the event accepted; the base class would ignore it and
    // let the key travel on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}
