// The loaded groups and their tree: rebuilding, and the entry points through which the
// configuration dialogs keep them in step with the rows they have written.
#include "trees/CGroupTreeDlg.h"

#include "trees/GroupStore.h"

// Builds a top-level item with the group ID in UserRole and the image index in UserRole + 1, the
// role SetGroupImage later rewrites together with the icon. The tree owns the item; the caller
// keeps the returned pointer in hTreeItem.
QTreeWidgetItem* CGroupTreeDlg::InsertGroupItem(const DEV_GROUP& group) {
    auto* item = new QTreeWidgetItem(QStringList(group.GroupName));
    item->setData(0, Qt::UserRole, group.ID);
    item->setData(0, Qt::UserRole + 1, kNormalImage);
    item->setIcon(0, m_images[kNormalImage]);
    m_tree.addTopLevelItem(item);
    return item;
}

// Uses the same two roles as a group item, but UserRole holds a channel ID here, so the number
// alone does not tell a group from a channel.
QTreeWidgetItem* CGroupTreeDlg::InsertChannelItem(QTreeWidgetItem* groupItem, const _tagGROUPCH& channel) {
    auto* item = new QTreeWidgetItem(QStringList(channel.Name));
    item->setData(0, Qt::UserRole, channel.ChannelID);
    item->setData(0, Qt::UserRole + 1, kChannelImage);
    item->setIcon(0, m_images[kChannelImage]);
    groupItem->addChild(item);
    return item;
}

// Does nothing for an unknown group or one without an item. The image must be 0 to 2, as it
// indexes m_images directly.
void CGroupTreeDlg::SetGroupImage(int groupId, int image) {
    DEV_GROUP* group = FindGroup(groupId);
    if (!group || !group->hTreeItem) return;
    group->hTreeItem->setData(0, Qt::UserRole + 1, image);
    group->hTreeItem->setIcon(0, m_images[image]);
}

void CGroupTreeDlg::SetEveryGroupImage(int image) {
    for (auto& [id, group] : m_groups) SetGroupImage(id, image);
}

bool CGroupTreeDlg::ReloadGroups() {
    // Cleared first, because the next line deletes the item it may point to.
    m_rClickItem = nullptr;
    m_tree.clear();
    m_groups = GroupStore::LoadGroups(UserId());
    m_cycle.Clear();
    for (auto& [id, group] : m_groups) {
        // The map iterates by key, so groups are offered to the tour in ascending ID.
        if (group.Circle) m_cycle.AddGroup(group);
        group.hTreeItem = InsertGroupItem(group);
        for (_tagGROUPCH& channel : group.ChannelList) channel.hTreeItem = InsertChannelItem(group.hTreeItem, channel);
    }
    return true;
}

// On false, out is left untouched. On true it is a copy whose hTreeItem pointers still refer to
// the live tree, so they last no longer than those items.
bool CGroupTreeDlg::GetGroup(int groupId, DEV_GROUP& out) const {
    const auto found = m_groups.find(groupId);
    if (found == m_groups.end()) return false;
    out = found->second;
    return true;
}

bool CGroupTreeDlg::GetGroupChannel(int groupId, int channelId, _tagGROUPCH& out) const {
    const auto found = m_groups.find(groupId);
    if (found == m_groups.end()) return false;
    const int at = found->second.FindChannel(channelId);
    if (at < 0) return false;
    out = found->second.ChannelList[at];
    return true;
}

bool CGroupTreeDlg::UpdateGroupInfo(int groupId, const QString& name, int delay, int circle, int layout) {
    DEV_GROUP* group = FindGroup(groupId);
    if (!group) return false;
    // Cut the same way as in LoadGroups, so memory and a later reload agree on the name.
    group->GroupName = CutGroupText(name);
    group->Delay = delay;
    group->Circle = circle;
    group->Layout = layout;
    if (group->hTreeItem) group->hTreeItem->setText(0, group->GroupName);
    if (circle) {
        // AddGroup runs only when UpdateGroup reports false, which lets a group just switched into
        // the tour join it.
        if (!m_cycle.UpdateGroup(groupId, *group)) m_cycle.AddGroup(*group);
    } else {
        m_cycle.RemoveGroup(groupId);  // the tour keeps its timer even when the list empties
    }
    return true;
}

// The channel is taken by value so that its hTreeItem can be filled in before the copies go to the
// list and the tour.
bool CGroupTreeDlg::AddGroupChannel(QTreeWidgetItem* groupItem, int groupId, _tagGROUPCH channel) {
    DEV_GROUP* group = FindGroup(groupId);
    if (!group || !groupItem) return false;
    channel.hTreeItem = InsertChannelItem(groupItem, channel);
    group->ChannelList.push_back(channel);
    if (m_cycle.HasGroup(groupId)) {
        m_cycle.AddChannel(groupId, channel);
    } else if (group->ChannelList.size() == 1) {
        // A first channel brings its group into the tour: an empty group that gains one has size 1
        // and joins, while a group outside the tour growing from three to four stays out.
        group->Circle = 1;
        m_cycle.AddGroup(*group);
    }
    return true;
}

void CGroupTreeDlg::StopTourWhenEmpty() {
    if (!m_tourRunning || !m_cycle.IsEmpty()) return;
    KillCycleTimer();
    m_tourRunning = 0;
    m_paused = 0;
}

bool CGroupTreeDlg::RemoveGroupChannel(QTreeWidgetItem* channelItem, int groupId, int channelId) {
    // Ownership is tested first, and only then is the item asked whether it is a group; a group
    // item is spared, since deleting it would take its children with it. The item goes even when
    // the group or channel is not found below and false is returned.
    if (OwnsItem(channelItem) && !IsGroupItem(channelItem)) {
        if (channelItem == m_rClickItem) m_rClickItem = nullptr;
        delete channelItem;
    }
    DEV_GROUP* group = FindGroup(groupId);
    if (!group) return false;
    const int at = group->FindChannel(channelId);
    if (at < 0) return false;
    group->ChannelList.erase(group->ChannelList.begin() + at);
    m_cycle.RemoveChannel(groupId, channelId);
    if (group->ChannelList.empty()) {
        // The group must leave the list before StopTourWhenEmpty, which tests whether the list is
        // empty.
        if (m_cycle.HasGroup(groupId)) m_cycle.RemoveGroup(groupId);
        StopTourWhenEmpty();
        group->Circle = 0;
    }
    return true;
}

bool CGroupTreeDlg::ClearGroupChannels(int groupId) {
    if (m_cycle.HasGroup(groupId)) m_cycle.RemoveGroup(groupId);
    StopTourWhenEmpty();
    DEV_GROUP* group = FindGroup(groupId);
    if (!group) return false;
    group->ChannelList.clear();
    group->Circle = 0;
    if (group->hTreeItem) {
        // takeChildren detaches the items and qDeleteAll frees them, so a remembered right-click
        // item among them has to be forgotten first.
        if (m_rClickItem && m_rClickItem->parent() == group->hTreeItem) m_rClickItem = nullptr;
        qDeleteAll(group->hTreeItem->takeChildren());
    }
    return true;
}

void CGroupTreeDlg::ReloadGroupChannels(int groupId) {
    DEV_GROUP* group = FindGroup(groupId);
    if (!group) return;
    // Only the order changed: a group of the tour keeps its place in it, with its new order.
    const bool inTour = m_cycle.HasGroup(groupId);
    if (group->hTreeItem) {
        if (m_rClickItem && m_rClickItem->parent() == group->hTreeItem) m_rClickItem = nullptr;
        qDeleteAll(group->hTreeItem->takeChildren());
    }
    // LoadGroupChannels appends, so without this the old channels would appear twice.
    group->ChannelList.clear();
    GroupStore::LoadGroupChannels(*group, groupId, UserId());
    if (group->hTreeItem)
        for (_tagGROUPCH& channel : group->ChannelList) channel.hTreeItem = InsertChannelItem(group->hTreeItem, channel);
    // Done after the new items exist, so the group handed to the tour carries their pointers and
    // not those of the deleted ones.
    if (inTour) m_cycle.UpdateGroup(groupId, *group);
}

bool CGroupTreeDlg::IsChannelInGroups(int channelId) const {
    for (const auto& [id, group] : m_groups)
        if (group.FindChannel(channelId) >= 0) return true;
    return false;
}

void CGroupTreeDlg::RemoveChannelFromAllGroups(int channelId) {
    // Copies are gathered first because RemoveGroupChannel erases from the lists being searched. A
    // channel in groups 2 and 5 gives two entries, one removal each.
    std::vector<_tagGROUPCH> found;
    for (const auto& [id, group] : m_groups) {
        const int at = group.FindChannel(channelId);
        if (at >= 0) found.push_back(group.ChannelList[at]);
    }
    for (const _tagGROUPCH& channel : found) RemoveGroupChannel(channel.hTreeItem, channel.GroupID, channel.ChannelID);
}

int CGroupTreeDlg::GetCurrentGroupId() {
    DEV_GROUP current;
    // Zero stands for no current group, and PreviewStop relies on that.
    return m_cycle.GetCurrent(current) ? current.ID : 0;
}

int CGroupTreeDlg::GetGroupCount() { return m_cycle.GetCount(); }
