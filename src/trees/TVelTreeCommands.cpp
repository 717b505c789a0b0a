// The live tree's operator commands and the state updates other parts of the program ask of it.
#include "trees/TVelTree.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"
#include "platform/Trace.h"
#include "Style/CMyMenu.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"
#include "trees/TreeRules.h"

#include <QtGui/QCursor>
#include <array>

namespace {
// False for null, so the arming walks can pass on whatever ItemObject returns without a check of
// their own.
bool IsArmable(CIDevice* object) { return object && (object->GetType() == DEV_DVS || object->IsIPCamera()); }

// The preview window that shows a channel, null when it shows none.
IPreviewWnd* WindowShowing(CIDevice* channel) {
    IVideoGrid* grid = TreeVideoGrid();
    // An index of -1 means the channel is in no window; it is tested here so that the grid is
    // never asked for that index.
    if (!grid || !channel || channel->GetPlayWndIndex() == -1) return nullptr;
    return grid->GetWnd(channel->GetPlayWndIndex());
}
}  // namespace

// Gathers the object's state and the user's rights into plain facts, lets LiveTreeMenu choose the
// entries and passes the chosen command to RouteCommand. In live view, a connected channel with
// stream type 0 and a user with the live-view right give a grayed, checked play entry, a separator
// and an enabled stop entry.
void TVelTree::OnRClickItem(CIDevice* object) {
    if (!object) return;
    TreeMenuFacts facts;
    facts.kind = object->GetType();
    facts.userRight = TreeLoggedInUser().userRight;
    facts.previewMode = TreePreviewMode();
    facts.connected = object->IsConnected() != 0;
    facts.streamType = object->GetStreamType();
    facts.armed = object->IsDefence() != 0;
    const std::vector<TreeMenuItem> items = LiveTreeMenu(facts);
    // The list is empty during a tour, and for a channel or device when the user lacks the
    // live-view right.
    if (items.empty()) return;

    CMyMenu menu(130, 20, this);
    std::array<MenuItemData, 8> data;  // lives until the menu has closed
    for (size_t i = 0; i < items.size() && i < data.size(); ++i) {
        const TreeMenuItem& item = items[i];
        data[i].text = item.command ? GetLangText(item.textId) : QString();
        data[i].type = item.command ? 1 : 0;
        unsigned flags = MF_OWNERDRAW | (item.command ? 0u : MF_SEPARATOR);
        if (item.grayed) flags |= MF_GRAYED;
        if (item.checked) flags |= MF_CHECKED;
        // The menu gets the address of the slot, so the storage must not move while entries are
        // added; a growing vector could relocate those already handed over.
        menu.AppendMenu(flags, item.command, &data[i]);
    }
    const int command = TrackMenu(menu, QCursor::pos());
    if (command != 0) RouteCommand(command);
}

int TVelTree::TrackMenu(CMyMenu& menu, const QPoint& screenPos) {
    // TPM_RETURNCMD makes the chosen id the return value, which OnRClickItem needs to route the
    // command itself.
    return menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
}

void TVelTree::OnCommand(int commandId, CIDevice* object) {
    switch (commandId) {
    case CMD_PLAY_CHANNEL: OnPlayChannel(object); break;
    case CMD_STOP_CHANNEL: OnStopChannel(object); break;
    case CMD_ARM_DEVICE: ArmDevice(object); break;
    case CMD_DISARM_DEVICE: DisarmDevice(object); break;
    case CMD_ARM_AREA: ArmArea(object); break;
    case CMD_DISARM_AREA: DisarmArea(object); break;
    case CMD_EXPAND_AREA: ExpandObject(object); break;
    default: break;
    }
}

// The message names only the channel, so the choice of window is left to the grid. Without a grid
// window nothing happens.
void TVelTree::OnPlayChannel(CIDevice* channel) {
    IVideoGrid* grid = TreeVideoGrid();
    if (channel && grid && grid->GridWindow())
        SendMsg(grid->GridWindow(), WM_PLAY_IN_SELECTED_WINDOW, WPARAM(channel), 0);
}

void TVelTree::OnStopChannel(CIDevice* channel) {
    IPreviewWnd* window = WindowShowing(channel);
    // The window is asked what it shows now, because stopping it on the channel's stored index
    // alone could end another channel's picture.
    if (window && window->CurrentChannel() == channel) window->StopPlay();
}

// ScheduleID becomes 0 whether the device is armed or disarmed, so switching by hand also drops
// the schedule it had. Returns false for null or a failed update.
bool TVelTree::WriteDefence(CIDevice* device, int armed) {
    if (!device) return false;
    VTRACE("update DevMng set IsDefence='%d', ScheduleID='%d' where DevID = %d", armed, 0, device->GetID());
    // ExecuteSQL shows a failure under caption 10122; the object then keeps its values.
    if (!ExecuteSQL(QStringLiteral("update DevMng set IsDefence=?, ScheduleID=? where DevID = ?"),
                    {armed, 0, device->GetID()}))
        return false;
    device->SetDefence(armed);
    device->SetScheduleID(0);
    return true;
}

void TVelTree::ArmDevice(CIDevice* device) { WriteDefence(device, 1); }
void TVelTree::DisarmDevice(CIDevice* device) { WriteDefence(device, 0); }

// Covers the item itself and everything below it, one stack frame per level. Any flag other than 1
// disarms. Each device has its own update, so a failed one keeps its state while the walk goes on
// to the rest.
void TVelTree::SetDefenceTree(QTreeWidgetItem* item, int flag) {
    if (!item) return;
    CIDevice* object = ItemObject(item);
    if (IsArmable(object)) WriteDefence(object, flag == 1 ? 1 : 0);
    for (int i = 0; i < item->childCount(); ++i) SetDefenceTree(item->child(i), flag);
}

// ui-text-ids: 11118 11119
void TVelTree::ArmAreaCommand(int armed) {
    // The target is the tree's current item; the object passed to ArmArea or DisarmArea is not
    // used.
    QTreeWidgetItem* areaItem = CurrentItem();
    if (!areaItem) return;
    const int answer = MyMessageBox(GetLangText(armed ? 11118 : 11119), GetLangText(10292), MB_YESNOCANCEL, this).DoModal();
    if (answer == IDCANCEL) return;
    if (answer == IDOK) {
        SetDefenceTree(areaItem, armed);  // the area and every sub-area
        return;
    }
    // Only direct children are visited, so devices inside sub-areas keep their flag.
    for (int i = 0; i < areaItem->childCount(); ++i) {  // No: the area's own devices only
        CIDevice* object = ItemObject(areaItem->child(i));
        if (IsArmable(object)) WriteDefence(object, armed);
    }
}

void TVelTree::ArmArea(CIDevice*) { ArmAreaCommand(1); }
void TVelTree::DisarmArea(CIDevice*) { ArmAreaCommand(0); }

void TVelTree::ExpandObject(CIDevice* object) {
    if (object) ExpandAll(object->GetTreeItem());
}

// The icon the item shows now is the starting state, so a report that changes nothing hands it
// back. State 2 with flag 1 turns icon 4 into 5, or into 7 while the channel records.
void TVelTree::ChangeChIcon(CIDevice* object, int state, int flag) {
    if (!object || !object->IsChannel() || !object->GetTreeItem()) return;
    QTreeWidgetItem* item = object->GetTreeItem();
    const bool connected = object->IsConnected() != 0;
    // This only traces; ChannelIconAfterState keeps the current icon in the same case.
    if (state == CHSTATE_RELINKING && !connected) VTRACE("ChangeChIcon 设备已经停止了\n");
    const int current = ItemImage(item);
    const int next = ChannelIconAfterState(current, state, flag, connected, object->IsRecordStreamRecording() != 0);
    if (next != current) SetItemImage(item, next);
}

// Icon and online flag change together: code 12 gives icon 2 and online 0, code 11 gives icon 1
// and online 1. Other codes change nothing.
void TVelTree::UpdateCameraState(CIDevice* object, int code) {
    if (!object || !object->IsIPCamera()) return;
    if (code == CAMERA_REACHABLE) {
        SetItemImage(object->GetTreeItem(), ICON_DEVICE);
        object->SetOnline(1);
    } else if (code == CAMERA_UNREACHABLE) {
        SetItemImage(object->GetTreeItem(), ICON_CAMERA_OFFLINE);
        object->SetOnline(0);
    }
}

CIDevice* TVelTree::UpdateChannel(CIDevice* channel) {
    if (!channel) return nullptr;
    // The reload comes before the text is set, because the item takes its name from the object and
    // would otherwise show the one from before the save.
    if (g_pDeviceCache) g_pDeviceCache->ReloadChannel(channel);
    if (QTreeWidgetItem* item = channel->GetTreeItem()) item->setText(0, channel->GetName());
    if (IPreviewWnd* window = WindowShowing(channel)) window->UpdateTitle();
    return channel;
}

bool TVelTree::UpdateDevice(CIDevice* device) {
    if (!device) return false;
    if (g_pDeviceCache) g_pDeviceCache->ReloadDevice(device);
    QTreeWidgetItem* item = device->GetTreeItem();
    // A device without a tree item still counts as updated, since its object has been reloaded by
    // then.
    if (!item) return true;
    item->setText(0, device->GetName());
    for (int i = 0; i < item->childCount(); ++i)
        if (IPreviewWnd* window = WindowShowing(ItemObject(item->child(i)))) window->UpdateTitle();
    return true;
}

bool TVelTree::ChangeDeviceVtdu(int devId, int vtduId) {
    CIDevice* device = g_pDeviceCache ? g_pDeviceCache->FindDeviceByID(devId) : nullptr;
    if (!device) return false;
    // An unchanged id counts as success and leaves the running streams alone.
    if (device->GetVtduID() == vtduId) return true;
    // Set before the restarts below, so that the streams do not reopen while the device still
    // holds the old id.
    device->SetVtduID(vtduId);
    QTreeWidgetItem* item = device->GetTreeItem();
    for (int i = 0; item && i < item->childCount(); ++i) {
        CIDevice* channel = ItemObject(item->child(i));
        // Every open stream reconnects by the new path, for its windows and its recording alike.
        if (channel && channel->HoldsAnyStream()) GetTreeHooks().restartChannelStreams(channel);
    }
    return true;
}

CIDevice* TVelTree::SetChannelRecSchedule(int channelId, int recScheduleId) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindChannel(channelId) : nullptr;
    if (!channel) return nullptr;
    channel->SetRecScheduleID(recScheduleId);
    // Only 0, which means no plan, acts on the recording, and it stops it. Another id is stored
    // and starts nothing here, unlike in ApplyChannelRecSchedule.
    if (recScheduleId == 0)
        if (const auto& stop = GetTreeHooks().stopChannelRecord) stop(channel);
    return channel;
}

CIDevice* TVelTree::ApplyChannelRecSchedule(CIDevice* channel, int recScheduleId) {
    if (!channel) return nullptr;
    channel->SetRecScheduleID(recScheduleId);
    // A channel put into a plan that is not recording yet starts now; taking a channel out of
    // every plan (0) must never start a recording.
    if (recScheduleId != 0 && !channel->IsRecordStreamRecording()) {
        // The hook is a switch that would stop a running recording, so the test above is what
        // makes this call a start.
        const auto& toggle = GetTreeHooks().toggleChannelRecord;
        if (toggle) toggle(channel);
    }
    return channel;
}
