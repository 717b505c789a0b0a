#include "trees/TVelTree.h"

#include "devices/CChannel.h"
#include "devices/CDevArea.h"
#include "devices/DeviceObjectFactory.h"
#include "devices/DeviceRowReader.h"
#include "devices/DeviceRowSet.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Messages.h"
#include "platform/Trace.h"
#include "Style/SkinPaths.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"
#include "trees/TreeRules.h"
#include "trees/TreeWalk.h"

#include <QtCore/QSet>
#include <memory>
#include <vector>

namespace {
constexpr int kIconSize = 18;

// False when the area was reached before.
bool Reach(QSet<int>& reached, int areaId) {
    if (reached.contains(areaId)) return false;
    reached.insert(areaId);
    return true;
}
constexpr QRgb kIconMask = 0xCDCDCF;  // RGB(205, 205, 207)

bool Register(CIDevice* object) { return g_pDeviceCache && g_pDeviceCache->AddDevice(object); }
}  // namespace

TVelTree::TVelTree(QWidget* parent) : TBaseTree(parent) {}
TVelTree::~TVelTree() = default;

bool TVelTree::InitTree() {
    LoadBackground(SkinFile(QStringLiteral("ServerTreeBk.bmp")), 1);
    LoadImageList(SkinFile(QStringLiteral("ImageList.bmp")), kIconSize, kIconMask);
    setIconSize(QSize(kIconSize, kIconSize));
    const TreeUser user = TreeLoggedInUser();
    m_userSeesAll = user.userLevel == 1;
    if (m_userSeesAll) {
        Reload();
        return true;
    }
    LoadAssignments();
    // Devices hang only under areas: without an assigned area the user sees nothing.
    if (!m_assignedAreas.empty()) Reload();
    return true;
}

bool TVelTree::Reload() {
    setUpdatesEnabled(false);
    Clear();
    SetCurrent(nullptr);
    ReadChannelPins();
    LoadAreas(invisibleRootItem(), 0);
    m_channelPins.clear();
    expandAll();
    setUpdatesEnabled(true);
    return true;
}

void TVelTree::LoadAssignments() {
    DeviceRowSet rows;
    if (!rows.Open(QStringLiteral("SELECT * FROM [DeviceAssignInfo] where UserID=? "), {TreeLoggedInUser().userId}))
        return;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        AssignmentEntry entry{rows.Number("UserID"), rows.Number("DevType"), rows.Number("DevID"), rows.Number("ParentID")};
        if (entry.devType == DEV_AREA) m_assignedAreas.push_back(entry);
        else if (entry.devType == DEV_IPC) m_assignedDevices.push_back(entry);
    }
}

bool TVelTree::IsAreaAssigned(int areaId) const {
    for (const AssignmentEntry& entry : m_assignedAreas)
        if (entry.devId == areaId) return true;
    return false;
}

bool TVelTree::IsDeviceAssigned(int devId) const {
    for (const AssignmentEntry& entry : m_assignedDevices)
        if (entry.devId == devId) return true;
    return false;
}

void TVelTree::ReadChannelPins() {
    // One pass over the pins instead of one per channel; rows come in PinID order, so the
    // first pin seen for a channel is its lowest.
    m_channelPins.clear();
    DeviceRowSet pins;
    if (!pins.Open(QStringLiteral("SELECT * FROM [MapPinMng] order by PinID asc"))) return;
    for (; !pins.IsEOF(); pins.MoveNext()) {
        const int channelId = pins.Number("ChannelID");
        if (!m_channelPins.contains(channelId)) m_channelPins.insert(channelId, pins.Number("PinID"));
    }
}

// Items are built below a detached top-level area item and then put into the tree in one step,
// so the view is told once per top-level area instead of once per item. The area table is read
// once and walked with a list of its own, not by recursion: however deep the areas nest, the stack
// stays flat and no query runs per area.
void TVelTree::LoadAreas(QTreeWidgetItem* parentItem, int parentAreaId) {
    AreasByParent areas;
    DeviceRowSet rows;
    if (!rows.Open(QStringLiteral("SELECT * FROM [AreaMng] order by AreaID asc"))) return;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        DeviceRecord record;
        FillAreaRecord(rows, record);
        areas[record.ParentID].push_back(record);
    }
    std::vector<AreaLevel> pending{{parentItem, parentAreaId}};
    std::vector<QTreeWidgetItem*> detached;
    // Each area is met once: a row that names itself (or an area inside it) as its parent would
    // otherwise be walked again and again, for as long as memory lasts.
    QSet<int> reached{parentAreaId};
    while (!pending.empty()) {
        const AreaLevel level = pending.back();
        pending.pop_back();
        std::vector<DeviceRecord> rows = areas.value(level.areaId);
        std::erase_if(rows, [&reached](const DeviceRecord& row) { return !Reach(reached, row.ID); });
        std::vector<AreaLevel> children;
        LoadAreaLevel(rows, level.item, level.areaId, level.item == parentItem ? &detached : nullptr, children);
        // Pushed last first, so the first area's sub-areas come first, as the rows are ordered.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    for (QTreeWidgetItem* item : detached) parentItem->addChild(item);
}

// One level: the areas directly in parentAreaId, each with its devices. Their items go into
// detached when given (the top level), else under parentItem; children receives them in order.
void TVelTree::LoadAreaLevel(const std::vector<DeviceRecord>& level, QTreeWidgetItem* parentItem, int parentAreaId,
                             std::vector<QTreeWidgetItem*>* detached, std::vector<AreaLevel>& children) {
    for (DeviceRecord record : level) {
        if (!m_userSeesAll && !IsAreaAssigned(record.ID)) continue;
        record.ParentID = parentAreaId;
        record.AreaID = parentAreaId;
        record.UniqueID = uint32_t(NextSequenceId());
        FormatAreaTreeKey(record);
        auto area = std::make_unique<CDevArea>(record);
        if (!g_pDeviceCache || !g_pDeviceCache->AddArea(area.get())) continue;
        CIDevice* object = area.release();
        QTreeWidgetItem* item = NewItem(record.Name, ICON_AREA, object);
        VTRACE("InsertItem Area hCurItem = %p name = %s pDevice=%p\n", static_cast<void*>(item),
               qPrintable(record.Name), static_cast<void*>(object));
        const bool devicesLoaded = LoadDeviceRows(item, record.ID);
        if (detached) detached->push_back(item);
        else parentItem->addChild(item);
        if (!devicesLoaded) return;  // a failed device query ends this level
        children.push_back({item, record.ID});
    }
}

void TVelTree::LoadDevices(QTreeWidgetItem* areaItem, int areaId) { LoadDeviceRows(areaItem, areaId); }

bool TVelTree::LoadDeviceRows(QTreeWidgetItem* areaItem, int areaId) {
    DeviceRowSet rows;
    if (!rows.Open(QStringLiteral("SELECT * FROM [DevMng] where AreaID =? order by DevID asc"), {areaId})) return false;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        DeviceRecord record;
        FillDeviceRecord(rows, record);
        if (!m_userSeesAll && !IsDeviceAssigned(record.ID)) continue;
        record.AreaID = areaId;
        record.UniqueID = uint32_t(NextSequenceId());
        FormatDeviceTreeKey(record);
        std::unique_ptr<CIDevice> device = MakeDeviceObject(record.nType, record);
        if (!device) {
            VTRACE("~~~~~~~~~~~~~~~~未知类型设备------------\n");
            continue;
        }
        if (!Register(device.get())) continue;
        CIDevice* object = device.release();
        QTreeWidgetItem* item = AppendItem(areaItem, record.Name, ICON_DEVICE, object);
        VTRACE("InsertItem Dev =%p  hCurItem = %p  hParentItem = %p name = %s\n", static_cast<void*>(object),
               static_cast<void*>(item), static_cast<void*>(areaItem), qPrintable(record.Name));
        LoadChannels(item, record.ID, areaId, object);
    }
    return true;
}

void TVelTree::LoadChannels(QTreeWidgetItem* deviceItem, int devId, int areaId, CIDevice* device) {
    DeviceRowSet rows;
    if (!rows.Open(QStringLiteral("SELECT * FROM [ChannelMng] where DevID =? order by ChannelID asc"), {devId}))
        return;  // the device keeps the channel count of its row
    int count = 0;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        DeviceRecord record;
        FillChannelRecord(rows, record);
        record.ParentID = devId;
        record.AreaID = areaId;
        record.PinID = m_channelPins.value(record.ID, 0);
        record.UniqueID = uint32_t(NextSequenceId());
        FormatChannelTreeKey(record, devId);
        auto channel = std::make_unique<CChannel>(record);
        channel->SetParent(device);
        if (!Register(channel.get())) continue;
        CIDevice* object = channel.release();
        QTreeWidgetItem* item = AppendItem(deviceItem, record.Name, ICON_CHANNEL, object);
        VTRACE("InsertItem Channel=%p  hCurItem = %p  ParentItem = %p name = %s\n", static_cast<void*>(object),
               static_cast<void*>(item), static_cast<void*>(deviceItem), qPrintable(record.Name));
        ++count;
    }
    device->SetChannelNum(count);
}

CIDevice* TVelTree::InsertDev(QTreeWidgetItem* parentItem, int kind, const DeviceRecord& record) {
    std::unique_ptr<CIDevice> device = MakeDeviceObject(kind, record);
    if (!device || !Register(device.get())) return nullptr;
    CIDevice* object = device.release();
    QTreeWidgetItem* item = AppendItem(parentItem, object->GetName(), ICON_DEVICE, object);
    VTRACE("\n InsertDev Name = %s hItem = %p  parentItem = %p pDevice = %p\n", qPrintable(object->GetName()),
           static_cast<void*>(item), static_cast<void*>(parentItem), static_cast<void*>(object));
    return object;
}

CIDevice* TVelTree::InsertAvChannel(CIDevice* device, const DeviceRecord& record) {
    if (!device) return nullptr;
    auto channel = std::make_unique<CChannel>(record);
    channel->SetParent(device);
    if (!Register(channel.get())) return nullptr;
    CIDevice* object = channel.release();
    QTreeWidgetItem* item = AppendItem(device->GetTreeItem(), object->GetName(), ICON_CHANNEL, object);
    VTRACE("\n InsertAvChannel Name = %s hItem = %p  parentItem = %p pDevice = %p\n", qPrintable(object->GetName()),
           static_cast<void*>(item), static_cast<void*>(device->GetTreeItem()), static_cast<void*>(device));
    return object;
}

void TVelTree::ExpandAll(QTreeWidgetItem* item) {
    WalkTreePreOrder(item, [item](QTreeWidgetItem* each) {
        if (CIDevice* object = each != item ? ItemObject(each) : nullptr)
            VTRACE("设备Name = %s Type = %d\n", qPrintable(object->GetName()), object->GetType());
        each->setExpanded(true);
        return TreeWalkStep::Descend;
    });
}

void TVelTree::OnDblClickItem(CIDevice* object) {
    if (!object || TreePreviewMode() == PREVIEW_MODE_TOUR || !object->IsChannel()) return;
    if (!TreeUserHasRight(USER_RIGHT_LIVE_VIEW)) return;
    IVideoGrid* grid = TreeVideoGrid();
    if (grid && grid->GridWindow()) SendMsg(grid->GridWindow(), WM_PLAY_IN_SELECTED_WINDOW, WPARAM(object), 0);
}

void TVelTree::OnClickItem(CIDevice* object) {
    if (!object || !object->IsChannel() || object->GetPlayWndIndex() == -1) return;
    if (IVideoGrid* grid = TreeVideoGrid()) grid->SelectWnd(object->GetPlayWndIndex());
}
