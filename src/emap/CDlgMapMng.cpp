/*
 * Shows a map beside two trees, one of maps and one of devices, and lets the user drag a channel
 * from the device tree onto the map. The constructor builds the parts through OnInitDialog, and
 * LayoutChildren places them again on each resize. The device tree is a copy of the live one,
 * remade at each show; its items hold identifiers that are looked up again before use. An event
 * filter on both viewports handles right clicks, double clicks and drags, and a drop ends as a
 * message posted to the map view.
 */
#include "emap/CDlgMapMng.h"

#include "Style/WholeItemText.h"

#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "emap/CMapToolDlg.h"
#include "emap/MapGeometry.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/WindowPlacement.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"

#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {
constexpr int kObjectIdRole = Qt::UserRole;  // device tree: the object's run-time identifier
// Device tree: the number DeviceImage gave. The drag code reads it back to tell a channel from
// other items.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;  // map tree: the name as stored
constexpr int kChannelImage = 4;
constexpr QRgb kImageListMask = 0xFFCDCDCF;  // RGB(205, 205, 207)

// One set of hooks for the whole process, built at first use. Either hook may be unset, so callers
// test it before the call.
CDlgMapMng::VideoHooks& Video() {
    static CDlgMapMng::VideoHooks hooks;
    return hooks;
}

// The icons of a size x size strip, its mask colour transparent; none when it does not load.
std::vector<QIcon> LoadIconStrip(const QString& path, int size) {
    std::vector<QIcon> icons;
    const QImage strip(path);
    // Takes whole icons only: a strip 40 pixels wide at size 16 gives those at x = 0 and 16, and
    // the last 8 pixels are ignored.
    for (int x = 0; !strip.isNull() && x + size <= strip.width(); x += size) {
        const QImage icon = strip.copy(x, 0, size, size);
        QPixmap pixmap = QPixmap::fromImage(icon);
        pixmap.setMask(QBitmap::fromImage(icon.createMaskFromColor(kImageListMask, Qt::MaskInColor)));
        icons.emplace_back(pixmap);
    }
    return icons;
}

// Only type 2 yields kChannelImage, so this mapping decides which items can be dragged as well as
// how they look.
int DeviceImage(CIDevice* object) {
    switch (object->GetType()) {
    case 1:
    case 4:
    case 16: return 1;
    case 2: return kChannelImage;
    default: return 0;
    }
}
}  // namespace

void CDlgMapMng::SetVideoHooks(VideoHooks hooks) { Video() = std::move(hooks); }

CDlgMapMng::CDlgMapMng(QWidget* parent)
    : QWidget(parent, Qt::Window), m_mapTree(new QTreeWidget(this)), m_deviceTree(new QTreeWidget(this)) {
    OnInitDialog();
}

// Left to the QWidget destructor, the view would be destroyed after this panel's own members,
// while it still has the panel as its host.
CDlgMapMng::~CDlgMapMng() {
    // The view goes first: it writes the default map and lets go of its pins' channels.
    delete m_mapView;
    m_mapView = nullptr;
}

bool CDlgMapMng::OnInitDialog() {
    if (m_initialised) return true;
    setWindowTitle(GetLangText(10917));
    // Channels of one recorder differ at the end of their names: cut in the middle.
    ShowWholeItemTexts(*m_mapTree);
    ShowWholeItemTexts(*m_deviceTree);
    m_mapView = new CMapView(this);
    m_mapView->SetHost(this);
    m_mapView->LoadPinIconSet();
    m_mapView->OnInitialUpdate();
    // Set only once the view exists, because LayoutChildren uses m_mapView on the strength of this
    // flag alone. The toolbar is made later and is tested by its own pointer.
    m_initialised = true;
    m_toolBar = new CMapToolDlg(this);
    m_toolBar->show();

    m_mapImages = LoadIconStrip(GetSkinDir() + QStringLiteral("ImageList2.bmp"), 16);
    m_mapTree->setHeaderHidden(true);
    m_mapTree->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(184, 185, 189); }"));
    m_mapTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree.
    m_mapTree->viewport()->installEventFilter(this);
    connect(m_mapTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // itemChanged also fires when the program changes an item. Code that does so raises
        // m_settingLabel first, or its change would be handled as an edit by the user.
        if (!m_settingLabel) OnMapLabelEdited(item, item->text(0));
    });

    m_deviceImages = LoadIconStrip(GetSkinDir() + QStringLiteral("ImageList.bmp"), 18);
    m_deviceTree->setHeaderHidden(true);
    m_deviceTree->setIconSize(QSize(18, 18));
    m_deviceTree->viewport()->installEventFilter(this);

    // The whole work area, title bar included, so the close box stays on the screen.
    FillWorkArea(this);
    LayoutChildren();
    return true;
}

// ---- Window -----------------------------------------------------------------------------

void CDlgMapMng::SetShowTrees(bool show) {
    m_showTrees = show;
    LayoutChildren();
}

void CDlgMapMng::LayoutChildren() {
    const MapPanelRects rects = MapPanelLayout(size(), m_showTrees);
    if (m_toolBar) m_toolBar->setGeometry(rects.toolBar);
    m_mapTree->setGeometry(rects.mapTree);
    m_deviceTree->setGeometry(rects.deviceTree);
    m_mapTree->setVisible(m_showTrees);
    m_deviceTree->setVisible(m_showTrees);
    if (m_initialised) m_mapView->setGeometry(rects.mapView);
}

void CDlgMapMng::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CDlgMapMng::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(39, 39, 39));
}

void CDlgMapMng::closeEvent(QCloseEvent* event) {
    // Closing only hides the panel, so the view and the loaded trees live on for the next show.
    event->ignore();
    hide();
}

void CDlgMapMng::keyPressEvent(QKeyEvent* event) {
    // A panel never closes like a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void CDlgMapMng::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Remade at each show, so devices added, renamed or removed since the last one appear
    // correctly.
    FillDeviceTree();
    // The zero timer lets the show event finish first. With this panel as its context, the call is
    // dropped if the panel is destroyed before then.
    if (!m_untoldPictureMissing.isEmpty()) QTimer::singleShot(0, this, [this] { TellMissingPictures(); });
}

void CDlgMapMng::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // edit mode as it is. Only a hide by the program ends it.
    if (m_toolBar && !event->spontaneous()) m_toolBar->LeaveEditSilently();
}

bool CDlgMapMng::IsEditMode() const { return m_toolBar && m_toolBar->m_bEdit; }

void CDlgMapMng::AutoVideoPopup(CIDevice* channel) {
    if (Video().open) Video().open(channel);
}

void CDlgMapMng::ShowMapVideo(int index) {
    if (Video().show) Video().show(index);
}

bool CDlgMapMng::event(QEvent* e) { return DispatchMsgEvent(this, e) || QWidget::event(e); }

LPARAM CDlgMapMng::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    case WM_RELOAD_MAP_TREE: ReloadMapTree(); return 0;
    case WM_MAPNAME_EDITED: {
        auto* item = reinterpret_cast<QTreeWidgetItem*>(msg.wParam());
        if (!item) return 1;
        const QString name = item->text(0);
        // Sent, not posted: the item is alive. Renaming the root matches no row.
        if (ExecuteSQL(QStringLiteral("update MapMng set MapName = ? where MapID = ?"), {name, MapIdOf(item)})) {
            // Setting the role emits itemChanged too, which must not count as another edit.
            m_settingLabel = true;
            item->setData(0, kNameRole, name);
            m_settingLabel = false;
        }
        return 0;
    }
    default: return 0;
    }
}

// ---- Device tree and dropping channels --------------------------------------------------

void CDlgMapMng::FillDeviceTree() {
    m_deviceTree->clear();
    // clear() has deleted the items, so a remembered one would dangle.
    m_dragItem = nullptr;
    QTreeWidgetItem* liveRoot = g_pDeviceTree ? g_pDeviceTree->topLevelItem(0) : nullptr;
    CIDevice* rootObject = TBaseTree::ItemObject(liveRoot);
    if (!rootObject) return;
    auto* root = new QTreeWidgetItem(m_deviceTree, QStringList(rootObject->GetName()));
    // The root gets no kImageRole; it reads back as 0, which is not kChannelImage, so the root
    // cannot be dragged.
    root->setData(0, kObjectIdRole, rootObject->GetUniqueID());
    if (!m_deviceImages.empty()) root->setIcon(0, m_deviceImages[0]);
    CopyDeviceItems(liveRoot, root);
    ExpandDeviceItem(root);
}

void CDlgMapMng::CopyDeviceItems(QTreeWidgetItem* live, QTreeWidgetItem* own) {
    for (int i = 0; i < live->childCount(); ++i) {
        QTreeWidgetItem* liveChild = live->child(i);
        CIDevice* object = TBaseTree::ItemObject(liveChild);
        // An item without an object is left out together with everything below it.
        if (!object) continue;
        auto* item = new QTreeWidgetItem(own, QStringList(object->GetName()));
        // The item keeps the object's identifier: the registry can drop an object meanwhile.
        item->setData(0, kObjectIdRole, object->GetUniqueID());
        const int image = DeviceImage(object);
        item->setData(0, kImageRole, image);
        // The role is set even when the strip is too short for this index, so a channel without an
        // icon can still be dragged.
        if (image < int(m_deviceImages.size())) item->setIcon(0, m_deviceImages[image]);
        CopyDeviceItems(liveChild, item);
    }
}

void CDlgMapMng::ExpandDeviceItem(QTreeWidgetItem* item) {
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // A child that the cache no longer finds stays collapsed, and nothing below it is visited.
        CIDevice* object = g_pDeviceCache ? g_pDeviceCache->FindNode(child->data(0, kObjectIdRole).toUInt(), DEV_AREA) : nullptr;
        if (object && (object->GetType() == DEV_AREA || object->GetType() == DEV_IPC)) ExpandDeviceItem(child);
    }
}

bool CDlgMapMng::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_deviceTree->viewport()) return OnDeviceTreeMouse(event);
    if (watched != m_mapTree->viewport()) return false;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        OnMapTreeRightClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnMapTreeDoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true keeps the double click from the tree, which would otherwise expand or
        // collapse the item.
        return true;
    }
    return false;
}

// Follows one drag through three states: a press remembers the item, enough movement starts the
// drag, and the release drops it. Returning false leaves the event to the tree, so a plain click
// still selects.
bool CDlgMapMng::OnDeviceTreeMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_pressPos = pos;
        m_dragItem = m_deviceTree->itemAt(pos);
        m_dragging = false;
        return false;
    }
    // The distance is the sum of both axes: from (100, 50) to (106, 54) is 6 + 4 = 10, which
    // starts a drag when the system's distance is 10.
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_dragItem && !m_dragging &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_deviceTree->setCurrentItem(m_dragItem);
        // Only a channel can be dropped on a map.
        if (m_dragItem->data(0, kImageRole).toInt() != kChannelImage) {
            // Forgetting the item stops later moves of this press from trying again; the next
            // press sets a new one.
            m_dragItem = nullptr;
            return false;
        }
        m_dragging = true;
        m_deviceTree->viewport()->setCursor(QCursor(QPixmap(GetSkinDir() + QStringLiteral("res/IDC_291.png")), 0, 0));
        return true;
    }
    // Kept from the tree, so that it does not select or scroll while the channel is being dragged.
    if (event->type() == QEvent::MouseMove && m_dragging) return true;
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_dragging) {
        // Judged at the release, where the channel is let go.
        m_dragging = false;
        m_deviceTree->viewport()->unsetCursor();
        // The widget that was pressed receives the mouse until the release, even over the map, so
        // only the global position tells where the channel was let go.
        DropChannel(mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}

void CDlgMapMng::DropChannel(const QPoint& screenPos) {
    const QPoint onView = m_mapView->viewport()->mapFromGlobal(screenPos);
    // A release outside the visible part of the picture ends the drag without a message.
    if (!m_mapView->m_bShowPicture || !m_mapView->GetVisibleImageRect().contains(onView) || !m_dragItem) return;
    const uint32_t uniqueId = m_dragItem->data(0, kObjectIdRole).toUInt();
    CIDevice* object = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    if (!object) return;
    // Tested after the position and the device, so the user is told about edit mode only for a
    // drop that would otherwise count.
    if (!IsEditMode()) {
        MyMessageBox(GetLangText(11055), GetLangText(10292), MB_OK, this).DoModal();
        return;
    }
    auto record = std::make_unique<MapDropRecord>();
    record->channelUniqueId = uniqueId;
    record->screenPos = screenPos;
    // The record travels with the message and carries the identifier, so no device pointer waits
    // in the queue.
    PostMsg(m_mapView, WM_TREE_ITEM_DROPPED, 0, -1, std::move(record));
}
