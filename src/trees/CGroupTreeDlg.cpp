/*
 * Shows channel groups as a two-level tree and opens them on the video grid, from a context menu
 * or by a drop. Each item carries its id under Qt::UserRole and its image index under UserRole +
 * 1, which also tells groups from channels. A right click passes through the viewport's event
 * filter to OnRClickTree and OnCommand; a drop arrives as a message with an id and leads to
 * QueryDrayInWnd. Opening either way finds the group in m_groups, copies it, stops the grid and
 * starts the copy.
 */
#include "trees/CGroupTreeDlg.h"

#include "Style/CMyMenu.h"
#include "Style/SkinPaths.h"
#include "Style/WholeItemText.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"
#include "trees/DialogSeams.h"
#include "Style/PaintedCaption.h"
#include "trees/GroupIcons.h"
#include "trees/IVideoGrid.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TreeHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace {

// The header picture, loaded at the first paint that finds it and kept for the program run.
const QImage& HeaderPicture() {
    static QImage picture;
    if (picture.isNull()) picture.load(SkinFile(QStringLiteral("vista\\DEV_normal_en.bmp")));
    return picture;
}

uint32_t MonotonicMs() {
    // Time counts from the first call, and the cast wraps after 2^32 ms, about 49.7 days, so only
    // unsigned differences between two readings mean anything.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return uint32_t(clock.elapsed());
}

}  // namespace

CGroupTreeDlg::CGroupTreeDlg(QWidget* parent) : QWidget(parent), m_tree(this) {}

CGroupTreeDlg::~CGroupTreeDlg() {
    KillCycleTimer();
    // The global is left alone when it already names another panel.
    if (g_pGroupTreeDlg == this) SetGlobalGroupTree(nullptr);
}

bool CGroupTreeDlg::OnInitDialog() {
    // A second call changes nothing: the size stays as it is and the groups are not loaded again.
    if (m_initialised) return true;
    m_initialised = true;
    resize(223, 408);
    m_images[kShownImage] = GroupIcon(kIconGroupShown);
    m_images[kNormalImage] = GroupIcon(kIconGroup);
    m_images[kChannelImage] = GroupIcon(kIconGroupChannel);
    m_tree.setIconSize(QSize(16, 16));
    m_tree.setRootIsDecorated(true);
    m_tree.setUniformRowHeights(true);
    m_tree.setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
    ShowWholeItemTexts(m_tree);
    m_tree.m_bEnableDrag = true;
    // A drop posts the item's id, and a channel's id can be a group's: only groups are dragged,
    // so a channel dragged out opens no group and stops no video.
    m_tree.SetDraggable([this](const QTreeWidgetItem* item) { return IsGroupItem(item); });
    // A scroll area gets its mouse and context menu events on the viewport, so the filter sits
    // there and not on the tree itself.
    m_tree.viewport()->installEventFilter(this);
    m_tree.setGeometry(TreeRect(rect()));
    ReloadGroups();
    return true;
}

void CGroupTreeDlg::SetClock(Clock clock) { m_clock = std::move(clock); }

// An empty clock falls back to the process-wide one.
uint32_t CGroupTreeDlg::Now() const { return m_clock ? m_clock() : MonotonicMs(); }

int CGroupTreeDlg::UserId() const { return TreeLoggedInUser().userId; }

QRect CGroupTreeDlg::TreeRect(const QRect& client) {
    // QRect corners are inclusive: a 223 by 408 client has its bottom right at (222, 407), so the
    // tree runs from (2, 40) to (220, 407), which is 219 by 368.
    return QRect(QPoint(client.left() + 2, client.top() + 40), QPoint(client.right() - 2, client.bottom()));
}

void CGroupTreeDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_tree.setGeometry(TreeRect(rect()));
}

// ui-text-ids: 10767
void CGroupTreeDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& header = HeaderPicture();
    if (!header.isNull()) painter.drawImage(QPoint(0, 0), header);
    painter.setPen(Qt::white);
    DrawCaption(painter, *this, SectionHeaderBox(width()), Qt::AlignLeft | Qt::AlignTop, SectionHeaderFont(), GetLangText(10767));
}

void CGroupTreeDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().toPoint().y() < kHeaderHeight) {
        // The flag changes before the signal, so a directly connected slot already finds the new
        // state.
        m_bExpanded = !m_bExpanded;
        emit arrangeSections(kSectionNumber);
    }
    QWidget::mouseReleaseEvent(event);
}

void CGroupTreeDlg::keyPressEvent(QKeyEvent* event) {
    // The embedded panel never closes on Escape or Enter.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key also keeps it from passing on to a parent widget, where a dialog would
        // act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CGroupTreeDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree.viewport() && event->type() == QEvent::ContextMenu) {
        // The event's position is in viewport coordinates, which is what itemAt expects.
        OnRClickTree(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CGroupTreeDlg::event(QEvent* e) { return DispatchMsgEvent(this, e) || QWidget::event(e); }

LPARAM CGroupTreeDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_TREE_ITEM_DROPPED) {
        // The message names the group by id; a group deleted meanwhile finds no item.
        const auto isGroup = [this](QTreeWidgetItem* item) { return IsGroupItem(item); };
        // The filter matters because a channel may have the same id as a group. An id without a
        // group is expected to come back as null, which QueryDrayInWnd turns away.
        return QueryDrayInWnd(m_tree.FindItemWithDeviceId(uint32_t(msg.wParam()), isGroup));
    }
    return 0;
}

void CGroupTreeDlg::timerEvent(QTimerEvent* event) {
    // An m_timerId of 0 means no cycle is running; ticks of other timers go to the base class.
    if (event->timerId() == m_timerId && m_timerId != 0) {
        DoCycle();
        return;
    }
    QWidget::timerEvent(event);
}

bool CGroupTreeDlg::OwnsItem(QTreeWidgetItem* item) const {
    if (!item) return false;
    // A posted item may have been deleted meanwhile: only an item still in this tree counts.
    for (int i = 0; i < m_tree.topLevelItemCount(); ++i) {
        // The pointer is only compared, never read, so a stale one may be passed in. Groups and
        // their direct children are searched, nothing deeper.
        QTreeWidgetItem* group = m_tree.topLevelItem(i);
        if (group == item) return true;
        for (int c = 0; c < group->childCount(); ++c)
            if (group->child(c) == item) return true;
    }
    return false;
}

bool CGroupTreeDlg::IsGroupItem(const QTreeWidgetItem* item) const {
    if (!item) return false;
    // This reads the item, so a pointer that may be stale has to pass OwnsItem first.
    const int image = item->data(0, Qt::UserRole + 1).toInt();
    return image == kNormalImage || image == kShownImage;
}

DEV_GROUP* CGroupTreeDlg::FindGroup(int groupId) {
    const auto found = m_groups.find(groupId);
    // The result points into m_groups and holds only while that entry stands; callers that go on
    // to stop or start video take a copy.
    return found == m_groups.end() ? nullptr : &found->second;
}

DEV_GROUP* CGroupTreeDlg::GroupOfItem(QTreeWidgetItem* item) {
    // Only the id is looked up, not the kind of item: a channel whose id equals a group's would
    // yield that group, so test IsGroupItem first.
    return item ? FindGroup(item->data(0, Qt::UserRole).toInt()) : nullptr;
}

int CGroupTreeDlg::TrackMenu(CMyMenu& menu, const QPoint& screenPos) {
    // With TPM_RETURNCMD the chosen command comes back as the result, and 0 means nothing was
    // chosen.
    return menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
}

QPoint CGroupTreeDlg::PointerScreenPos() const { return QCursor::pos(); }

// ui-text-ids: 10243 10639 10640 10642
void CGroupTreeDlg::OnRClickTree(const QPoint& viewportPos) {
    QTreeWidgetItem* item = m_tree.itemAt(viewportPos);
    // Stored even when null, so a click on empty space also forgets the item of the previous
    // click.
    m_rClickItem = item;
    if (!item) return;
    m_tree.setCurrentItem(item);
    if (!IsGroupItem(item)) return;
    const DEV_GROUP* group = GroupOfItem(item);
    if (!group) return;
    const bool hasChannels = !group->ChannelList.empty();
    const bool shown = item->data(0, Qt::UserRole + 1).toInt() == kShownImage;

    CMyMenu menu(150, 20);
    // The menu is given the addresses of these items, so they must live until TrackMenu returns.
    MenuItemData open, properties, next, close, separator;
    open.text = GetLangText(10639);
    properties.text = GetLangText(10640);
    next.text = GetLangText(10642);
    close.text = GetLangText(10243);
    const bool tourMode = TreePreviewMode() == PREVIEW_MODE_TOUR;
    auto flags = [](bool grey) { return MF_OWNERDRAW | (grey ? MF_GRAYED : 0u); };
    // A shown group can only be closed. Otherwise opening and switching exclude each other by
    // mode: a group with channels and Circle 1 has Open enabled outside tour mode, and in tour
    // mode has Open grey and Next enabled unless paused. A group without channels has all three
    // entries grey.
    if (shown) {
        menu.AppendMenu(MF_OWNERDRAW, GroupMenu::kCloseGroup, &close);
    } else {
        const bool greyOpen = !hasChannels || tourMode;
        const bool greyNext = m_paused || !hasChannels || !tourMode || group->Circle == 0;
        menu.AppendMenu(flags(greyOpen), GroupMenu::kOpenGroup, &open);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &separator);
        menu.AppendMenu(flags(!hasChannels), GroupMenu::kGroupProperties, &properties);
        menu.AppendMenu(flags(greyNext), GroupMenu::kSwitchTourGroup, &next);
    }
    const int command = TrackMenu(menu, m_tree.viewport()->mapToGlobal(viewportPos));
    if (command) OnCommand(command);
}

void CGroupTreeDlg::OnCommand(int commandId) {
    // The tree may have changed while the menu was open, so the clicked item is checked and its
    // group looked up again.
    DEV_GROUP* group = GroupOfItem(OwnsItem(m_rClickItem) ? m_rClickItem : nullptr);
    if (!group) return;
    IVideoGrid* grid = TreeVideoGrid();
    switch (commandId) {
    case GroupMenu::kOpenGroup: {
        // The copy keeps the group's data usable even if m_groups changes while the grid stops.
        const DEV_GROUP copy = *group;
        if (grid) grid->StopAll();
        SetEveryGroupImage(kNormalImage);
        StartScheme(copy, 0);
        break;
    }
    case GroupMenu::kCloseGroup:
        if (grid) grid->StopAll();
        SetEveryGroupImage(kNormalImage);
        break;
    case GroupMenu::kGroupProperties: ShowGroupProperties(*group); break;
    case GroupMenu::kSwitchTourGroup: {
        // Only the id is needed after the running group stops, so the group pointer is not used
        // past that point.
        const int target = group->ID;
        DEV_GROUP current;
        if (m_cycle.GetCurrent(current)) StopScheme(current);
        SelectNextGroup(target);
        break;
    }
    default: break;
    }
}

void CGroupTreeDlg::ShowGroupProperties(const DEV_GROUP& group) {
    TAddGroupDlg dialog(this);
    dialog.m_name = group.GroupName;
    dialog.m_dwellText = QString::number(group.Delay);
    dialog.m_layout = group.Layout;
    dialog.m_circle = group.Circle;
    dialog.m_mode = TAddGroupDlg::kViewMode;
    // The dialog gets just the number of channels, not the list.
    dialog.m_channelCount = int(group.ChannelList.size());
    RunTreeDialog(dialog);  // shown only: nothing is stored
}

// ui-text-ids: 11041
LPARAM CGroupTreeDlg::QueryDrayInWnd(QTreeWidgetItem* item) {
    // The order matters: OwnsItem compares addresses, and only an item it finds is read by
    // IsGroupItem.
    if (!OwnsItem(item) || !IsGroupItem(item)) return 0;
    IVideoGrid* grid = TreeVideoGrid();
    if (!grid) return 0;
    // The pointer is read when the message is handled, not when the button was released; a
    // negative index means it is over no video window.
    const int windowIndex = grid->HitTest(PointerScreenPos());
    if (windowIndex < 0) return 0;
    // A drop opens a group in live mode only; in other modes the user gets a message and the grid
    // stays as it is.
    if (TreePreviewMode() == PREVIEW_MODE_LIVE) {
        VTRACE("QueryDrayInWnd nWndIndex = %d", windowIndex);
        OpenGroupAt(item, windowIndex);
    } else {
        MyMessageBox(GetLangText(11041), GetLangText(10292), MB_OK, this).DoModal();
    }
    return 0;
}

void CGroupTreeDlg::OpenGroupAt(QTreeWidgetItem* item, int windowIndex) {
    const DEV_GROUP* group = GroupOfItem(item);
    if (!group) return;
    const DEV_GROUP copy = *group;
    if (IVideoGrid* grid = TreeVideoGrid()) grid->StopAll();
    // The group starts at the window it was dropped on, whereas the menu's open command starts at
    // window 0.
    StartScheme(copy, windowIndex);
}
