/*
 * Shows the live tree's objects in a second tree and carries the operator's edits through to the
 * database, the live tree, the device cache and the running video. A right click opens a menu in
 * ShowMenu, the chosen id goes to RouteCommand, and OnCommand selects the method that does the
 * work. Deletions commit the rows first, stop the video through CheckNodeState while the live
 * items still exist, and then remove the items and the object. The dialogs come from one shared
 * table of functions, and a command whose function is not set does nothing.
 */
#include "trees/TConfigTree.h"

#include "Style/CMyMenu.h"
#include "Style/SkinPaths.h"
#include "devices/CDevArea.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/EventTextTable.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/IVideoGrid.h"
#include "trees/LiveTreeCopy.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"
#include "trees/TreeWalk.h"

#include <QtGui/QCursor>

using namespace ConfigMenu;

namespace {

constexpr int kIconSize = 18;
constexpr QRgb kIconMask = 0xFFCDCDCF;  // RGB(205, 205, 207)
// DeviceAssignInfo holds rows for devices and areas under one DevID column, so each delete also
// gives the DevType. Without it, deleting device 7 would also take the row of area 7.
constexpr int kDevTypeDevice = 4;
constexpr int kDevTypeArea = 32;

// Whatever is neither an area nor a channel counts as a device; null does not.
bool IsDevice(CIDevice* object) { return object && !object->IsArea() && !object->IsChannel(); }

QString EventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}

// The && chain stops at the first statement that fails and returns false, possibly with earlier
// deletes already done. It therefore has to run inside a DbTransaction, which the callers leave
// without Commit on false. The GroupCHMng rows are deleted for the given user only.
bool DeleteDeviceRows(int devId, int userId) {
    return ExecuteSQL(QStringLiteral("DELETE FROM [DevMng] where DevID = ?"), {devId}) &&
           ExecuteSQL(QStringLiteral("DELETE FROM [ChannelMng] where DevID = ?"), {devId}) &&
           ExecuteSQL(QStringLiteral("DELETE FROM [MapPinMng] where DevID = ?"), {devId}) &&
           ExecuteSQL(QStringLiteral("DELETE FROM [GroupCHMng] where DevID = ? and UserID = ?"), {devId, userId}) &&
           ExecuteSQL(QStringLiteral("DELETE FROM [DeviceAssignInfo] where DevID = ? and DevType = ?"),
                      {devId, kDevTypeDevice});
}

// Pre-order over a configuration-tree subtree: the rows of each area and device, and the log
// text each one writes once the whole deletion has been committed.
bool DeleteNodeRows(QTreeWidgetItem* item, int userId, std::vector<int>& logTexts) {
    return WalkTreePreOrder(item, [&](QTreeWidgetItem* each) {
        CIDevice* object = TBaseTree::ItemObject(each);
        // A channel item matches neither branch, since its rows go with its device. An area
        // holding two devices thus yields the texts 10107, 10102, 10102.
        if (object && object->IsArea()) {
            if (!ExecuteSQL(QStringLiteral("DELETE FROM AreaMng where AreaID = ? "), {object->GetID()}) ||
                !ExecuteSQL(QStringLiteral("DELETE FROM DeviceAssignInfo where DevID = ? and DevType = ? "),
                            {object->GetID(), kDevTypeArea}))
                return TreeWalkStep::Stop;
            logTexts.push_back(10107);
        } else if (IsDevice(object)) {
            if (!DeleteDeviceRows(object->GetID(), userId)) return TreeWalkStep::Stop;
            logTexts.push_back(10102);
        }
        return TreeWalkStep::Descend;
    });
}

}  // namespace

ConfigTreeDialogs& GetConfigTreeDialogs() {
    // Built on first use and kept until the program ends, so a caller may hold the returned
    // reference. A reset assigns to this same object and does not replace it.
    static ConfigTreeDialogs dialogs;
    return dialogs;
}

void ResetConfigTreeDialogs() { GetConfigTreeDialogs() = ConfigTreeDialogs(); }

TConfigTree::TConfigTree(QWidget* parent) : TBaseTree(parent) {}

void TConfigTree::Clear() {
    // The current item is reset before clear() deletes the items it could point to.
    SetCurrent(nullptr);
    clear();
}

bool TConfigTree::InitTree() {
    LoadImageList(SkinFile(QStringLiteral("ImageList.bmp")), kIconSize, kIconMask);
    Clear();
    bool top = true;
    const int copied = CopyLiveTree([&](QTreeWidgetItem* parent, CIDevice* object) {
        // The first node copied is the root and takes image 0; CopyImageOf picks the image for
        // those after it.
        QTreeWidgetItem* item = NewCopyItem(object->GetName(), top ? 0 : CopyImageOf(object), object);
        top = false;
        (parent ? parent : invisibleRootItem())->addChild(item);
        return item;
    });
    // With nothing copied there is no top-level item to expand, and the caller gets false.
    if (!copied) return false;
    ExpandAll(topLevelItem(0));
    return true;
}

// The starting item is opened whatever it shows. Below it an item with no object stays closed too,
// and nothing beneath a closed item is visited.
void TConfigTree::ExpandAll(QTreeWidgetItem* item) {
    WalkTreePreOrder(item, [item](QTreeWidgetItem* each) {
        CIDevice* object = ItemObject(each);
        // Recorders stay closed: their channels show when the operator opens them.
        if (each != item && !(object && (object->IsArea() || object->IsIPCamera()))) return TreeWalkStep::SkipBelow;
        each->setExpanded(true);
        return TreeWalkStep::Descend;
    });
}

// A null object inserts nothing and returns null; a null parent puts the item at the top level.
QTreeWidgetItem* TConfigTree::InsertObjectItem(QTreeWidgetItem* parent, CIDevice* object) {
    if (!object) return nullptr;
    QTreeWidgetItem* item = NewCopyItem(object->GetName(), object->IsChannel() ? 4 : 1, object);
    (parent ? parent : invisibleRootItem())->addChild(item);
    return item;
}

// Searches the whole tree from the top, because an object's GetTreeItem refers to its item in the
// live tree and not to the one here.
QTreeWidgetItem* TConfigTree::ItemOf(CIDevice* object) const {
    if (!object) return nullptr;
    QTreeWidgetItemIterator it(const_cast<TConfigTree*>(this));
    for (; *it; ++it)
        if (ItemObject(*it) == object) return *it;
    return nullptr;
}

// The page that does not apply is hidden before the other is shown. An area or null hides both,
// and null also leaves the buttons as they are, which DeleteDevice uses to take the deleted device
// off the page.
void TConfigTree::OnClickItem(CIDevice* object) {
    if (!m_owner) return;
    const bool enabled = TreeUserHasRight(USER_RIGHT_EDIT_DEVICES);
    if (IsDevice(object)) {
        m_owner->ShowChannelPage(nullptr, false);
        m_owner->ShowDevicePage(object, enabled);
    } else if (object && object->IsChannel()) {
        m_owner->ShowDevicePage(nullptr, false);
        m_owner->ShowChannelPage(object, enabled);
    } else {
        m_owner->ShowDevicePage(nullptr, false);
        m_owner->ShowChannelPage(nullptr, false);
    }
    if (object) m_owner->UpdateButtons();
}

void TConfigTree::OnDblClickItem(CIDevice* object) {
    if (object && m_owner) m_owner->UpdateButtons();
}

int TConfigTree::TrackMenu(CMyMenu& menu, const QPoint& screenPos) {
    return menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
}

void TConfigTree::OnRClickItem(CIDevice* object) {
    if (!TreeUserHasRight(USER_RIGHT_EDIT_DEVICES)) return;
    ShowMenu(object);
}

// ui-text-ids: 10623 10624 10625 10626 10627 10212 10629 10630
void TConfigTree::ShowMenu(CIDevice* object) {
    const bool levelOne = TreeLoggedInUser().userLevel == 1;
    // The menus are given the addresses of these entries, so the entries are declared ahead of the
    // menus and outlive them.
    MenuItemData addArea, addDevice, deleteArea, deleteDevice, search, modifyArea, remote, devices, separator;
    addArea.text = GetLangText(10623);
    addDevice.text = GetLangText(10624);
    deleteArea.text = GetLangText(10625);
    deleteDevice.text = GetLangText(10626);
    search.text = GetLangText(10627);
    modifyArea.text = GetLangText(10212);
    remote.text = GetLangText(10629);
    devices.text = GetLangText(10630);
    const QPoint at = QCursor::pos();
    int command = 0;
    if (!object) {
        // On empty space the menu opens only for a level 1 user and only while the tree has no
        // top-level item, so a second root cannot be added from here.
        if (!levelOne || topLevelItemCount() != 0) return;
        CMyMenu menu(130, 20);
        menu.AppendMenu(MF_OWNERDRAW, kAddArea, &addArea);
        command = TrackMenu(menu, at);
        SetCurrent(nullptr);  // the root: the new area goes to the top level
        if (command) RouteCommand(command);
        return;
    }
    if (object->IsArea()) {
        if (!levelOne) return;
        CMyMenu menu(130, 20);
        menu.AppendMenu(MF_OWNERDRAW, kAddArea, &addArea);
        // Kept as a text comparison of the parent row's ParentAreaID; an INTEGER column never
        // reads "00000", so the item is never greyed.
        const QString guard = GetFieldWhere(QStringLiteral("AreaMng"), QStringLiteral("ParentAreaID"),
                                            QStringLiteral("AreaID"), object->GetParentID());
        menu.AppendMenu(MF_OWNERDRAW | (guard == QLatin1String("00000") ? MF_GRAYED : 0u), kDeleteArea, &deleteArea);
        menu.AppendMenu(MF_OWNERDRAW, kModifyArea, &modifyArea);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &separator);
        auto* sub = new CMyMenu(170, 20, &menu);
        sub->AppendMenu(MF_OWNERDRAW, kAddDevice, &addDevice);
        sub->AppendMenu(MF_OWNERDRAW, kLanSearch, &search);
        // This entry is made by addMenu and not by AppendMenu, so its text and the address of its
        // MenuItemData are set by hand.
        QAction* action = menu.addMenu(sub);
        action->setText(devices.text);
        action->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&devices)));
        command = TrackMenu(menu, at);
    } else if (object->IsIPCamera()) {
        CMyMenu menu(110, 20);
        menu.AppendMenu(MF_OWNERDRAW, kRemoteConfig, &remote);
        if (levelOne) menu.AppendMenu(MF_OWNERDRAW, kDeleteDevice, &deleteDevice);
        command = TrackMenu(menu, at);
    } else if (IsDevice(object)) {
        CMyMenu menu(110, 20);
        if (levelOne) menu.AppendMenu(MF_OWNERDRAW, kDeleteDevice, &deleteDevice);
        command = TrackMenu(menu, at);
    } else {
        // A channel has no menu; the click only refreshes the buttons.
        if (m_owner) m_owner->UpdateButtons();
        return;
    }
    if (command) RouteCommand(command);
    if (m_owner) m_owner->UpdateButtons();
}

void TConfigTree::OnCommand(int commandId, CIDevice* object) {
    switch (commandId) {
    // A null object is valid here and means a new top-level area. The deletions, the rename and
    // the remote configuration need an object and are skipped without one.
    case kAddArea: AddArea(object); break;
    case kAddDevice: ManualAddDevice(object); break;
    case kDeleteArea:
        if (object) DeleteArea(object);
        break;
    case kDeleteDevice:
        if (object) DeleteDevice(object);
        break;
    case kLanSearch: AutoSearchDevices(); break;
    case kModifyArea:
        if (object) ModifyArea(object);
        break;
    case kRemoteConfig:
        if (object && GetConfigTreeDialogs().runRemoteConfig) {
            RemoteConfigRequest request;
            request.address = object->GetIP();
            request.userName = object->GetUserName();
            request.password = object->GetPassword();
            request.httpPort = object->GetHttpPort();
            request.devicePort = object->GetPort();
            request.vtduId = object->GetVtduID();
            GetConfigTreeDialogs().runRemoteConfig(request);
        }
        break;
    default: break;
    }
}

// The event text with the tail appended goes both to the log server and to TreeNotify, so the two
// show the same wording.
void TConfigTree::Log(int eventText, const QString& tail) {
    const QString text = EventText(eventText) + tail;
    LogServer().WriteLog(1, 10003, text);
    TreeNotify(0, text);
}

// With a null parent the request keeps parentId 0 and the area goes to the top level. The dialog
// runs before anything is built, so a cancel adds no item, object or log entry.
void TConfigTree::AddArea(CIDevice* parentArea) {
    const auto& run = GetConfigTreeDialogs().runAreaDialog;
    if (!run) return;
    AreaDialogRequest request;
    request.mode = 0;
    if (parentArea) {
        request.parentName = parentArea->GetName();
        request.parentId = parentArea->GetID();
    } else {
        SetCurrent(nullptr);
    }
    const std::optional<AreaDialogResult> result = run(request);
    if (!result) return;
    QTreeWidgetItem* parentItem = parentArea ? ItemOf(parentArea) : nullptr;

    DeviceRecord record;
    record.nType = DEV_AREA;
    record.ID = result->areaId;
    // ParentID and AreaID both take the id of the area above; the new area's own id, which the
    // dialog returns, is in ID.
    record.ParentID = request.parentId;
    record.AreaID = request.parentId;
    record.Name = result->name;
    FormatAreaTreeKey(record);
    record.UniqueID = uint32_t(NextSequenceId());
    // One object serves this tree, the live tree and the device cache, which is why later edits
    // can find an item by comparing pointers.
    auto* area = new CDevArea(record);

    QTreeWidgetItem* item = NewCopyItem(result->name, 0, area);
    (parentItem ? parentItem : invisibleRootItem())->addChild(item);
    setCurrentItem(item);
    SetCurrent(item);
    ExpandAll(item);

    if (g_pDeviceTree) {
        // The live parent comes from the object's own tree item, while the parent in this tree had
        // to be searched for with ItemOf.
        QTreeWidgetItem* liveParent = request.parentId == 0 || !parentArea ? nullptr : parentArea->GetTreeItem();
        QTreeWidgetItem* liveItem = g_pDeviceTree->AppendItem(liveParent, result->name, 0, area);
        g_pDeviceTree->setCurrentItem(liveItem);
    }
    if (g_pDeviceCache) g_pDeviceCache->AddArea(area);
    Log(10105, result->name);
}

void TConfigTree::ModifyArea(CIDevice* area) {
    const auto& run = GetConfigTreeDialogs().runAreaDialog;
    if (!run || !area) return;
    QTreeWidgetItem* item = ItemOf(area);
    AreaDialogRequest request;
    request.mode = 1;
    request.name = area->GetName();
    request.areaId = area->GetID();
    // A top-level area has no parent item, so the dialog gets an empty parent name.
    if (item && item->parent()) request.parentName = item->parent()->text(0);
    const std::optional<AreaDialogResult> result = run(request);
    if (!result) return;
    // The new name is set in three places: this tree's item, the device cache and the live tree's
    // item. An item that does not exist is skipped without stopping the others.
    if (item) item->setText(0, result->name);
    if (g_pDeviceCache) g_pDeviceCache->RenameDevice(area, result->name);
    if (area->GetTreeItem()) area->GetTreeItem()->setText(0, result->name);
    Log(10106);
}

void TConfigTree::ManualAddDevice(CIDevice*) {
    // The area is the object selected in the tree, not the argument. Without a selected object the
    // dialog is not opened.
    CIDevice* area = CurrentObject();
    const auto& run = GetConfigTreeDialogs().runAddDevice;
    if (!area || !run) return;
    const std::optional<QString> name = run(m_owner, area->GetID(), area->GetName());
    if (!name) return;
    // This method inserts no item itself; after OK it opens the selected branch and logs the name
    // that the dialog returned.
    ExpandAll(CurrentItem());
    Log(10101, *name);
}

void TConfigTree::AutoSearchDevices() {
    if (const auto& run = GetConfigTreeDialogs().runLanSearch) run(this);
}

void TConfigTree::CheckNodeState(QTreeWidgetItem* liveItem) {
    if (!liveItem) return;
    CIDevice* object = ItemObject(liveItem);
    if (object && object->IsChannel()) {
        // The pop-up first, then the grid window: each lets the channel's stream go as it closes.
        if (const auto& close = GetTreeHooks().closeAlarmPopupsOf) close(object);
        const int link = object->GetLinkState();
        // Link states 1 to 5 are the ones with a stream to stop. If the grid has a window at the
        // channel's index, that window is told to stop; with no grid, no window or an index of -1,
        // the channel's live view is stopped directly.
        if (link >= 1 && link <= 5) {
            IVideoGrid* grid = TreeVideoGrid();
            const int index = object->GetPlayWndIndex();
            IPreviewWnd* window = grid && index >= 0 ? grid->GetWnd(index) : nullptr;
            if (window)
                window->StopPlay();
            else
                object->StopLiveView();
        }
        if (const auto& end = GetTreeHooks().endChannelRecordings) end(object);
        if (g_pGroupTreeDlg && g_pGroupTreeDlg->IsChannelInGroups(object->GetID()))
            g_pGroupTreeDlg->RemoveChannelFromAllGroups(object->GetID());
    }
    // Areas and devices have nothing to stop themselves, so for them the call only passes on to
    // the items below.
    for (int i = 0; i < liveItem->childCount(); ++i) CheckNodeState(liveItem->child(i));
}

void TConfigTree::RemoveFromLiveTree(CIDevice* object) {
    QTreeWidgetItem* liveItem = object->GetTreeItem();
    // The live item is deleted only if it really belongs to the live tree; an item of another
    // widget is left alone.
    if (g_pDeviceTree && liveItem && liveItem->treeWidget() == g_pDeviceTree) {
        g_pDeviceTree->DeleteNode(liveItem);  // the objects below go back to the registry
        delete liveItem;
    }
    // The item may have just been deleted, so the object must not keep a pointer to it. The cache
    // entry goes last, after the final use of the object here.
    object->SetTreeItem(nullptr);
    if (g_pDeviceCache) g_pDeviceCache->RemoveDevice(object);
}

// ui-text-ids: 10042
void TConfigTree::DeleteDevice(CIDevice* device) {
    if (MyMessageBox(GetLangText(10042), GetLangText(10292), MB_OKCANCEL, this).DoModal() != IDOK) return;
    {
        // The inner block ends the transaction before video and views are touched. If a statement
        // or the commit fails, the method returns with both trees unchanged.
        DbTransaction transaction(Database::Shared());
        if (!DeleteDeviceRows(device->GetID(), TreeLoggedInUser().userId) || !transaction.Commit()) return;
    }
    // This has to come before RemoveFromLiveTree, which deletes the live items that the walk goes
    // through.
    CheckNodeState(device->GetTreeItem());
    QTreeWidgetItem* item = ItemOf(device);
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    // Deleting a QTreeWidgetItem also takes it out of its parent, so the parent is read first. The
    // selection then moves up to it, or to null for a top-level item.
    delete item;
    if (parent) setCurrentItem(parent);
    SetCurrent(parent);
    RemoveFromLiveTree(device);
    Log(10102);
    OnClickItem(nullptr);
}

// ui-text-ids: 10065
void TConfigTree::DeleteArea(CIDevice* area) {
    if (MyMessageBox(GetLangText(10065), GetLangText(10292), MB_OKCANCEL, this).DoModal() != IDOK) return;
    // The rows to delete are found by walking this tree's subtree, so an area without an item here
    // ends the command before the database is touched.
    QTreeWidgetItem* item = ItemOf(area);
    if (!item) return;
    std::vector<int> logTexts;
    {
        DbTransaction transaction(Database::Shared());
        if (!DeleteNodeRows(item, TreeLoggedInUser().userId, logTexts) || !transaction.Commit()) return;
    }
    // Walks the live subtree, so the channels under every device of the area are stopped before
    // their items go.
    CheckNodeState(area->GetTreeItem());
    // The subtree leaves the view in one step; item by item costs a pass over the rows each.
    qDeleteAll(item->takeChildren());
    delete item;
    // The view moves its highlight to a neighbouring row: that row is the one the buttons and the
    // page on the right are about, as if it had been clicked.
    QTreeWidgetItem* highlighted = currentItem();
    SetCurrent(highlighted);
    RemoveFromLiveTree(area);
    // The texts were collected during the walk and are written only now, so a deletion that failed
    // leaves no entries. There is one for each area and device, in tree order.
    for (int text : logTexts) Log(text);
    OnClickItem(ItemObject(highlighted));
}
