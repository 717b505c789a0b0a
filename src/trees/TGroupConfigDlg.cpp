/*
 * Lets the user put channels from a device tree into groups, take them out, reorder them and edit
 * a group's settings. Mouse, arrow keys and menu set m_currentGroupItem and m_currentDeviceItem,
 * and the button and command handlers act on those two; a drop finds its group under the pointer
 * instead. An edit goes to GroupStore first, and only when that succeeds do g_pGroupTreeDlg and
 * the item shown here follow. RebuildTrees fills both trees and drops the two current pointers,
 * since the items they named are gone. The group tree is a copy of the panel's tree, so an edit
 * has to change both.
 */
#include "trees/TGroupConfigDlg.h"

#include "Style/SkinLook.h"
#include "Style/CColorStatic.h"
#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "Style/ResourceImages.h"
#include "Style/SkinPaths.h"
#include "Style/WholeItemText.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/WindowPlacement.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/DialogSeams.h"
#include "trees/GroupIcons.h"
#include "trees/GroupStore.h"
#include "trees/LiveTreeCopy.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TreeHooks.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace GroupConfig;

namespace {

// Null when nothing is selected, which the selection handlers below take as no change.
QTreeWidgetItem* SelectedItem(const QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

constexpr int kIdRole = Qt::UserRole;          // group ID or ChannelID
constexpr int kImageRole = Qt::UserRole + 1;   // which icon: tells groups from channels
constexpr int kUniqueIdRole = Qt::UserRole + 2;  // device tree: the object's run-time identifier
// Zero is also what an unset role reads as, so an item without kImageRole would pass for a group;
// channel items must set it.
constexpr int kGroupImage = 0;
constexpr int kChannelImage = 2;
constexpr int kDeviceIconSize = 18;

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& rect) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(rect);
    return button;
}

}  // namespace

// ui-text-ids: 10764 10767 10772 10773
TGroupConfigDlg::TGroupConfigDlg(QWidget* parent) : TBaseDialog(parent) {
    // Made without a parent by its callers; it opens centred over the main window all the same
    // (a place set here and nowhere else would leave it at the screen's corner).
    resize(800, 600);
    if (!parent) CentreWindowOver(this, ShownMainWindow());
    m_deviceTree = new TDragTreeCtrl(this);
    m_deviceTree->setGeometry(FixedDialogUnitRect(30, 40, 159, 305));
    m_deviceTree->setIconSize(QSize(kDeviceIconSize, kDeviceIconSize));
    // Dragging is wanted on this tree only; a drop comes back as WM_TREE_ITEM_DROPPED through
    // OnMessage.
    m_deviceTree->m_bEnableDrag = true;
    m_add = MakeButton(this, QStringLiteral("==>"), FixedDialogUnitRect(225, 77, 68, 17));
    m_remove = MakeButton(this, QStringLiteral("<=="), FixedDialogUnitRect(225, 135, 68, 18));
    m_up = MakeButton(this, GetLangText(10772), FixedDialogUnitRect(225, 194, 68, 18));
    m_down = MakeButton(this, GetLangText(10773), FixedDialogUnitRect(225, 253, 68, 18));
    m_groupTree = new QTreeWidget(this);
    m_groupTree->setHeaderHidden(true);
    m_groupTree->setGeometry(FixedDialogUnitRect(341, 40, 159, 305));
    m_groupTree->setIconSize(QSize(16, 16));
    m_groupTree->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
    ShowWholeItemTexts(*m_deviceTree);
    ShowWholeItemTexts(*m_groupTree);
    m_label = CColorStatic::Create(this, GetLangText(10767), RGBRef(0, 0, 0));
    m_label->setGeometry(FixedDialogUnitRect(343, 24, 69, 8));
    m_title = CColorStatic::Create(this, GetLangText(10764), kSkinTitleColour);
    m_title->setGeometry(FixedDialogUnitRect(7, 3, 118, 18));
    m_close = new CPngButton(this);
    m_close->LoadImage(SkinFile(QStringLiteral("vista\\close.png")), false);
    m_close->setGeometry(FixedDialogUnitRect(514, 3, 15, 14));

    m_groupIcon = GroupIcon(kIconConfigGroup);
    m_selectedGroupIcon = GroupIcon(kIconConfigGroupSelected);
    m_channelIcon = GroupIcon(kIconGroupChannel);
    // The strip holds square icons side by side, and the keyed colour is its background.
    const QImage strip = KeyOutColour(QImage(SkinFile(QStringLiteral("ImageList.bmp"))), RGBRef(205, 205, 207));
    // Only whole icons are cut: a strip 60 pixels wide gives three of 18 and the last 6 pixels are
    // ignored. An unreadable file gives none, and the device items then show text alone.
    for (int i = 0; !strip.isNull() && (i + 1) * kDeviceIconSize <= strip.width(); ++i)
        m_deviceIcons.emplace_back(QPixmap::fromImage(StripImage(strip, i, kDeviceIconSize)));

    connect(m_add, &QPushButton::clicked, this, &TGroupConfigDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &TGroupConfigDlg::OnRemove);
    connect(m_up, &QPushButton::clicked, this, &TGroupConfigDlg::OnUp);
    connect(m_down, &QPushButton::clicked, this, &TGroupConfigDlg::OnDown);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Mouse and context-menu events of an item view arrive at its viewport, so the filter has to
    // sit there and not on the tree itself.
    m_groupTree->viewport()->installEventFilter(this);
    m_deviceTree->viewport()->installEventFilter(this);
    // A row reached with the arrow keys is the one the buttons act on, as a clicked one is.
    connect(m_groupTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // After a mouse click the event filter has already set the current item, so the comparison
        // below keeps the handler from running twice. An empty selection leaves the current item
        // as it is.
        QTreeWidgetItem* item = SelectedItem(m_groupTree);
        if (item && item != m_currentGroupItem) OnGroupTreeClick(item);
    });
    connect(m_deviceTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* item = SelectedItem(m_deviceTree);
        if (item && item != m_currentDeviceItem) OnDeviceTreeClick(item);
    });
}

// The trees are child widgets, deleted by the base class after this class's own members are gone.
// A selection change while they are torn down would run the lambdas on those members, so the
// connections are cut first.
TGroupConfigDlg::~TGroupConfigDlg() {
    disconnect(m_groupTree, nullptr, this, nullptr);
    disconnect(m_deviceTree, nullptr, this, nullptr);
}

QTreeWidget* TGroupConfigDlg::GroupTree() const { return m_groupTree; }

// Looks a button up by its GroupConfig ID; any other ID gives null.
QPushButton* TGroupConfigDlg::Button(int id) const {
    switch (id) {
    case kAdd: return m_add;
    case kRemove: return m_remove;
    case kUp: return m_up;
    case kDown: return m_down;
    default: return nullptr;
    }
}

int TGroupConfigDlg::UserId() const { return TreeLoggedInUser().userId; }

void TGroupConfigDlg::showEvent(QShowEvent* event) {
    RebuildTrees();
    TBaseDialog::showEvent(event);
}

bool TGroupConfigDlg::event(QEvent* e) { return DispatchMsgEvent(this, e) || TBaseDialog::event(e); }

LPARAM TGroupConfigDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_TREE_ITEM_DROPPED)  // the device tree names the dragged object by its id
        return OnItemDropped(m_deviceTree->FindItemWithDeviceId(uint32_t(msg.wParam())));
    return 0;
}

// Watches both viewports and turns presses into the click handlers. Left presses are passed on
// afterwards, so the tree still does its own selecting and dragging.
bool TGroupConfigDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::ContextMenu) {
        const bool context = event->type() == QEvent::ContextMenu;
        const QPoint pos = context ? static_cast<QContextMenuEvent*>(event)->pos()
                                   : static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == m_groupTree->viewport()) {
            // Null over empty space, and the handlers accept that: the current item is cleared and
            // the buttons then have no group item to work on.
            QTreeWidgetItem* item = m_groupTree->itemAt(pos);
            if (context) {
                // Handled completely here, so the tree does not get the context-menu event as
                // well.
                OnGroupTreeRClick(item, m_groupTree->viewport()->mapToGlobal(pos));
                return true;
            }
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnGroupTreeClick(item);
        } else if (watched == m_deviceTree->viewport() && !context &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            OnDeviceTreeClick(m_deviceTree->itemAt(pos));
        }
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TGroupConfigDlg::RebuildTrees() {
    RebuildDeviceTree();
    RebuildGroupTree();
}

// Items carry the run-time identifier and not a pointer, so the object is looked up anew at each
// use. Callers must be ready for null.
CIDevice* TGroupConfigDlg::DeviceItemObject(const QTreeWidgetItem* item) {
    if (!item || !g_pDeviceCache) return nullptr;
    return g_pDeviceCache->FindNode(item->data(0, kUniqueIdRole).toUInt(), DEV_AREA);
}

void TGroupConfigDlg::RebuildDeviceTree() {
    m_deviceTree->clear();
    // clear() has deleted the items, and the selection handler ignores an empty selection, so the
    // pointer must be reset by hand.
    m_currentDeviceItem = nullptr;
    CopyLiveTree([this](QTreeWidgetItem* parent, CIDevice* object) {
        auto* item = new QTreeWidgetItem(QStringList(object->GetName()));
        const int image = CopyImageOf(object);
        // An image index beyond the icons cut from the strip leaves the item without an icon.
        if (image < int(m_deviceIcons.size())) item->setIcon(0, m_deviceIcons[size_t(image)]);
        item->setData(0, kUniqueIdRole, object->GetUniqueID());
        item->setData(0, TDragTreeCtrl::kDeviceIdRole, object->GetUniqueID());  // what a drag posts
        // The item has to be in the tree before it is expanded below, because setExpanded does
        // nothing on an item that belongs to no tree.
        if (parent)
            parent->addChild(item);
        else
            m_deviceTree->addTopLevelItem(item);
        // Every branch that is not a channel opens, so all channels show.
        if (!object->IsChannel()) item->setExpanded(true);
        return item;
    });
}

// Builds the same item for a rebuild and for a fresh add; the group item owns it from then on.
QTreeWidgetItem* TGroupConfigDlg::AppendChannelItem(QTreeWidgetItem* groupItem, const QString& text, int channelId) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    item->setIcon(0, m_channelIcon);
    item->setData(0, kIdRole, channelId);
    item->setData(0, kImageRole, kChannelImage);
    groupItem->addChild(item);
    return item;
}

// Copies the groups from the panel's tree, not from the database. Without a panel the tree stays
// empty.
void TGroupConfigDlg::RebuildGroupTree() {
    m_groupTree->clear();
    m_currentGroupItem = nullptr;
    if (!g_pGroupTreeDlg) return;
    // Top-level items of the panel are read as groups and their children as channels; both keep
    // their ID under Qt::UserRole.
    QTreeWidget& panel = g_pGroupTreeDlg->Tree();
    for (int i = 0; i < panel.topLevelItemCount(); ++i) {
        QTreeWidgetItem* source = panel.topLevelItem(i);
        auto* group = new QTreeWidgetItem(QStringList(source->text(0)));
        QIcon icon = m_groupIcon;
        // The selected look is added to a copy of the icon, so the view switches pictures with the
        // selection and no handler is needed.
        icon.addPixmap(m_selectedGroupIcon.pixmap(16, 16), QIcon::Selected);
        group->setIcon(0, icon);
        group->setData(0, kIdRole, source->data(0, Qt::UserRole));
        group->setData(0, kImageRole, kGroupImage);
        m_groupTree->addTopLevelItem(group);
        for (int c = 0; c < source->childCount(); ++c)
            AppendChannelItem(group, source->child(c)->text(0), source->child(c)->data(0, Qt::UserRole).toInt());
    }
}

// False for null too, so a negative answer means a channel only once the caller has ruled out
// null.
bool TGroupConfigDlg::IsGroupItem(QTreeWidgetItem* item) const {
    return item && item->data(0, kImageRole).toInt() == kGroupImage;
}

void TGroupConfigDlg::Select(QTreeWidgetItem* item) {
    // Set before setCurrentItem, so the selection handler finds nothing new and does not call
    // OnGroupTreeClick. The move buttons are therefore not refreshed here; OnUp and OnDown do that
    // themselves.
    m_currentGroupItem = item;
    m_groupTree->setCurrentItem(item);
}

// Allows a move only where a neighbour exists. With three channels, index 0 can only go down (0 +
// 1 < 3) and index 2 only up (2 + 1 is not below 3). Groups cannot move, and null leaves the
// buttons unchanged.
void TGroupConfigDlg::EnableMoveButtons(QTreeWidgetItem* item) {
    if (!item) return;
    QTreeWidgetItem* parent = item->parent();
    if (IsGroupItem(item) || !parent) {
        m_up->setEnabled(false);
        m_down->setEnabled(false);
        return;
    }
    const int index = parent->indexOfChild(item);
    m_up->setEnabled(index > 0);
    m_down->setEnabled(index + 1 < parent->childCount());
}

void TGroupConfigDlg::OnGroupTreeClick(QTreeWidgetItem* item) {
    m_currentGroupItem = item;
    EnableMoveButtons(item);
}

void TGroupConfigDlg::OnDeviceTreeClick(QTreeWidgetItem* item) {
    // Stored first, so that the selection change raised by setCurrentItem is recognised as already
    // handled.
    m_currentDeviceItem = item;
    if (item) m_deviceTree->setCurrentItem(item);
}

// Gives back the chosen command ID instead of having it sent; the caller takes 0 as nothing
// chosen.
int TGroupConfigDlg::TrackMenu(CMyMenu& menu, const QPoint& screenPos) {
    return menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
}

QPoint TGroupConfigDlg::PointerScreenPos() const { return QCursor::pos(); }

// ui-text-ids: 10768 10769 10628
void TGroupConfigDlg::OnGroupTreeRClick(QTreeWidgetItem* item, const QPoint& screenPos) {
    // Done before the menu opens because OnCommand acts on the current item, not on one handed to
    // it. A right click on empty space clears the selection and shows no menu.
    Select(item);
    if (!item) return;
    CMyMenu menu(180, 20);
    // The menu receives the addresses of these, so they have to live until TrackMenu returns.
    MenuItemData modify, empty, remove, separator;
    modify.text = GetLangText(10768);
    empty.text = GetLangText(10769);
    remove.text = GetLangText(10628);
    if (IsGroupItem(item)) {
        menu.AppendMenu(MF_OWNERDRAW, kCmdModifyGroup, &modify);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &separator);
        // Emptying is greyed for a group without channels; OnCommand checks the same condition
        // again.
        menu.AppendMenu(MF_OWNERDRAW | (item->childCount() == 0 ? MF_GRAYED : 0u), kCmdEmptyGroup, &empty);
    } else {
        menu.AppendMenu(MF_OWNERDRAW, kCmdRemoveChannel, &remove);
    }
    if (const int command = TrackMenu(menu, screenPos)) OnCommand(command);
}

// Checks the item's kind again for each command, so a command that does not fit the current item
// does nothing.
void TGroupConfigDlg::OnCommand(int commandId) {
    QTreeWidgetItem* item = m_currentGroupItem;
    if (!item) return;
    if (commandId == kCmdModifyGroup && IsGroupItem(item)) ModifyGroup(item);
    if (commandId == kCmdEmptyGroup && IsGroupItem(item) && item->childCount() > 0) EmptyGroup(item);
    // Deletes the item when it succeeds, so nothing after this may use it.
    if (commandId == kCmdRemoveChannel && !IsGroupItem(item)) RemoveChannelItem(item);
}

void TGroupConfigDlg::ShowMessage(int textId) {
    MyMessageBox(GetLangText(textId), GetLangText(10292), MB_OK, this).DoModal();
}

// ui-text-ids: 10864 10865
void TGroupConfigDlg::OnAdd() {
    // The group is checked first: with neither a group nor a channel chosen, only message 10864
    // appears.
    if (!IsGroupItem(m_currentGroupItem)) return ShowMessage(10864);
    CIDevice* object = DeviceItemObject(m_currentDeviceItem);
    if (!object || !object->IsChannel()) return ShowMessage(10865);
    AddChannelToGroup(m_currentGroupItem, object);
}

LPARAM TGroupConfigDlg::OnItemDropped(QTreeWidgetItem* dragged) {
    // Null when no item of the device tree carries the posted identifier.
    if (!dragged || dragged->treeWidget() != m_deviceTree) return 0;
    // The message brings no position, so the pointer is read now and turned into viewport
    // coordinates, which itemAt expects.
    const QPoint pos = m_groupTree->viewport()->mapFromGlobal(PointerScreenPos());
    QTreeWidgetItem* target = m_groupTree->viewport()->rect().contains(pos) ? m_groupTree->itemAt(pos) : nullptr;
    CIDevice* object = DeviceItemObject(dragged);
    // Checked before the target, so dragging something other than a channel gives the message
    // wherever it is dropped, while a channel dropped beside a group is ignored silently.
    if (!object || !object->IsChannel()) {
        ShowMessage(10865);
        return 0;
    }
    if (!IsGroupItem(target)) return 0;
    const int groupId = target->data(0, kIdRole).toInt();
    // Drops are taken for group IDs 1 to 10; a drop on group 11 would end here without a message.
    // OnAdd does not test this range.
    if (groupId < kFirstDropGroup || groupId > kLastDropGroup) return 0;
    AddChannelToGroup(target, object);
    return 0;
}

// ui-text-ids: 10866 10867
void TGroupConfigDlg::AddChannelToGroup(QTreeWidgetItem* groupItem, CIDevice* channel) {
    if (!g_pGroupTreeDlg) return;
    const int groupId = groupItem->data(0, kIdRole).toInt();
    DEV_GROUP group;
    // The panel's record of the group, not the items shown here, decides about duplicates and the
    // channel limit.
    if (!g_pGroupTreeDlg->GetGroup(groupId, group)) return;
    if (group.FindChannel(channel->GetID()) >= 0) return ShowMessage(10867);
    // With 63 channels one more is accepted; with 64 it is refused.
    if (int(group.ChannelList.size()) >= kMaxChannels) return ShowMessage(10866);
    CIDevice* device = channel->GetParent();
    _tagGROUPCH record;
    record.ChannelID = channel->GetID();
    // Without a parent object the device ID comes from the channel's own record, and the name
    // below is built with an empty device name.
    record.DevID = device ? device->GetID() : channel->GetParentID();
    record.GroupSeq = NextGroupSeq(group);
    record.GroupID = groupId;
    record.Name = GroupChannelName(device ? device->GetName() : QString(), channel->GetName());
    if (!GroupStore::AddChannelRows(record, UserId())) return;  // the database layer showed why
    g_pGroupTreeDlg->AddGroupChannel(group.hTreeItem, groupId, record);
    AppendChannelItem(groupItem, record.Name, record.ChannelID);
    groupItem->setExpanded(true);
}

void TGroupConfigDlg::OnRemove() {
    QTreeWidgetItem* item = m_currentGroupItem;
    if (!item) return;
    // A group is emptied after a question; a single channel goes without one.
    if (IsGroupItem(item))
        EmptyGroup(item);
    else
        RemoveChannelItem(item);
}

void TGroupConfigDlg::RemoveChannelItem(QTreeWidgetItem* item) {
    QTreeWidgetItem* groupItem = item->parent();
    if (!groupItem || !g_pGroupTreeDlg) return;
    const int groupId = groupItem->data(0, kIdRole).toInt();
    const int channelId = item->data(0, kIdRole).toInt();
    _tagGROUPCH record;
    // Fetched before anything is deleted, because the panel needs its own tree item from this
    // record. If the panel does not have the channel, the rows still go but the panel is not
    // called.
    const bool loaded = g_pGroupTreeDlg->GetGroupChannel(groupId, channelId, record);
    if (!GroupStore::RemoveChannelRows(groupId, channelId, UserId())) return;
    if (loaded) g_pGroupTreeDlg->RemoveGroupChannel(record.hTreeItem, groupId, channelId);
    const int index = groupItem->indexOfChild(item);
    // Chosen while the item still counts as a child. Of A, B and C, removing B selects A, removing
    // A selects the group, and removing an only channel selects nothing.
    QTreeWidgetItem* next = index > 0 ? groupItem->child(index - 1)
                            : index + 1 < groupItem->childCount() ? groupItem : nullptr;
    // Deleting an item also takes it out of its parent. The view may then pick a row by itself, so
    // Select comes after and also replaces the pointer to the deleted item.
    delete item;
    Select(next);
}

// ui-text-ids: 10863
void TGroupConfigDlg::EmptyGroup(QTreeWidgetItem* groupItem) {
    if (!g_pGroupTreeDlg) return;
    // Any answer but OK leaves the group untouched.
    if (MyMessageBox(GetLangText(10863), GetLangText(10292), MB_OKCANCEL, this).DoModal() != IDOK) return;
    const int groupId = groupItem->data(0, kIdRole).toInt();
    if (!GroupStore::ClearGroupRows(groupId, UserId())) return;
    g_pGroupTreeDlg->ClearGroupChannels(groupId);
    // takeChildren hands the items over to the caller, so they must be deleted here. Both callers
    // pass the current item, which is the group itself, so it stays valid.
    qDeleteAll(groupItem->takeChildren());
}

// Swaps a channel with the one above it, in the database first. With A, B, C and C given, B is
// taken from index 1 and put back at index 2, giving A, C, B. OnDown uses this as well, with the
// neighbour below.
bool TGroupConfigDlg::MoveUp(QTreeWidgetItem* item) {
    QTreeWidgetItem* groupItem = item ? item->parent() : nullptr;
    if (!groupItem || IsGroupItem(item) || !g_pGroupTreeDlg) return false;
    const int index = groupItem->indexOfChild(item);
    if (index <= 0) return false;
    QTreeWidgetItem* previous = groupItem->child(index - 1);
    const int groupId = groupItem->data(0, kIdRole).toInt();
    if (!GroupStore::MoveChannelUp(groupId, item->data(0, kIdRole).toInt(), previous->data(0, kIdRole).toInt(),
                                   UserId()))
        return false;
    // The neighbour goes below; the moved item keeps its identity and selection.
    groupItem->insertChild(index, groupItem->takeChild(index - 1));
    // The order has changed in the database by now, so the panel reads the group's channels again.
    g_pGroupTreeDlg->ReloadGroupChannels(groupId);
    return true;
}

void TGroupConfigDlg::OnUp() {
    QTreeWidgetItem* item = m_currentGroupItem;
    if (!item) return;
    MoveUp(item);
    Select(item);
    // The item may have reached the top, and Select does not refresh the buttons.
    EnableMoveButtons(item);
    m_groupTree->setFocus();
}

void TGroupConfigDlg::OnDown() {
    QTreeWidgetItem* item = m_currentGroupItem;
    QTreeWidgetItem* groupItem = item ? item->parent() : nullptr;
    if (!groupItem || IsGroupItem(item)) return;
    const int index = groupItem->indexOfChild(item);
    if (index + 1 >= groupItem->childCount()) return;
    // Moving down is the neighbour below moving up: with A, B, C and A current, MoveUp gets B and
    // the result is B, A, C.
    MoveUp(groupItem->child(index + 1));
    // Here the current item is the one MoveUp takes out and puts back, which can shift the
    // selection and m_currentGroupItem to another row. The local pointer still names the right
    // item and restores both.
    Select(item);
    EnableMoveButtons(item);
    m_groupTree->setFocus();
}

void TGroupConfigDlg::ModifyGroup(QTreeWidgetItem* groupItem) {
    if (!g_pGroupTreeDlg) return;
    const int groupId = groupItem->data(0, kIdRole).toInt();
    DEV_GROUP group;
    // The dialog starts from the panel's record, and nothing is changed if the panel does not know
    // the group.
    if (!g_pGroupTreeDlg->GetGroup(groupId, group)) return;
    TAddGroupDlg dialog(this);
    dialog.m_mode = TAddGroupDlg::kModifyMode;
    dialog.m_name = group.GroupName;
    dialog.m_dwellText = QString::number(group.Delay);
    dialog.m_layout = group.Layout;
    dialog.m_circle = group.Circle;
    dialog.m_channelCount = int(group.ChannelList.size());
    if (RunTreeDialog(dialog) != QDialog::Accepted) return;
    // Converted once, so the database and the panel get the same number.
    const int dwell = LeadingInt(dialog.m_dwellText);
    if (!GroupStore::UpdateGroupInfoRow(groupId, dialog.m_name, dwell, dialog.m_layout, dialog.m_circle)) return;
    // Takes circle before layout, the reverse of the database call above.
    g_pGroupTreeDlg->UpdateGroupInfo(groupId, dialog.m_name, dwell, dialog.m_circle, dialog.m_layout);
    groupItem->setText(0, dialog.m_name);
}
