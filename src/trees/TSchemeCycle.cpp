/*
 * Keeps the groups a tour steps through and hands them out one at a time as copies. TakeNext wraps
 * the cursor and leaves the copying to TakeAtCursor, which also fills m_current; GetCurrent
 * returns that copy until the next take, even if the listed group has changed since. Reset rewinds
 * the cursor and clears both flags but keeps the groups and the dwell.
 */
#include "trees/TSchemeCycle.h"

using Lock = UtilsMutex::ScopedLock;

int TSchemeCycle::IndexOf(int groupId) const {
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].ID == groupId) return int(i);
    return -1;
}

void TSchemeCycle::AddGroup(const DEV_GROUP& group) {
    Lock lock(m_lock);
    m_groups.push_back(group);
}

bool TSchemeCycle::UpdateGroup(int groupId, const DEV_GROUP& group) {
    Lock lock(m_lock);
    const int index = IndexOf(groupId);
    if (index < 0) return false;
    m_groups[index] = group;
    return true;
}

void TSchemeCycle::RemoveGroup(int groupId) {
    Lock lock(m_lock);
    const int index = IndexOf(groupId);
    if (index >= 0) m_groups.erase(m_groups.begin() + index);
}

bool TSchemeCycle::AddChannel(int groupId, const _tagGROUPCH& channel) {
    Lock lock(m_lock);
    const int index = IndexOf(groupId);
    if (index < 0) return false;
    m_groups[index].ChannelList.push_back(channel);
    return true;
}

bool TSchemeCycle::RemoveChannel(int groupId, int channelId) {
    Lock lock(m_lock);
    const int index = IndexOf(groupId);
    if (index < 0) return false;
    auto& channels = m_groups[index].ChannelList;
    const int at = m_groups[index].FindChannel(channelId);
    if (at < 0) return false;
    channels.erase(channels.begin() + at);
    return true;
}

bool TSchemeCycle::HasGroup(int groupId) {
    Lock lock(m_lock);
    return IndexOf(groupId) >= 0;
}

bool TSchemeCycle::IsEmpty() {
    Lock lock(m_lock);
    return m_groups.empty();
}

int TSchemeCycle::GetCount() {
    Lock lock(m_lock);
    return int(m_groups.size());
}

void TSchemeCycle::Clear() {
    Lock lock(m_lock);
    m_groups.clear();
}

bool TSchemeCycle::TakeAtCursor(DEV_GROUP& out) {
    Lock lock(m_lock);
    if (m_groups.empty() || m_cursor < 0 || m_cursor >= int(m_groups.size())) return false;
    m_current = m_groups[m_cursor];
    out = m_current;
    ++m_cursor;
    return true;
}

bool TSchemeCycle::TakeNext(DEV_GROUP& out) {
    Lock lock(m_lock);
    if (m_groups.empty()) return false;
    // With three groups the cursor stands at 3 after the last one was taken, and goes back to 0
    // here.
    if (m_cursor >= int(m_groups.size()) || m_cursor < 0) m_cursor = 0;
    // Locks m_lock a second time, so the mutex must let its holding thread enter again.
    return TakeAtCursor(out);
}

bool TSchemeCycle::GetCurrent(DEV_GROUP& out) {
    Lock lock(m_lock);
    if (m_groups.empty()) return false;
    out = m_current;
    return true;
}

bool TSchemeCycle::SeekGroup(int groupId) {
    const int index = IndexOf(groupId);
    if (index < 0) return false;
    m_cursor = index;
    return true;
}

void TSchemeCycle::Reset() {
    m_switchPending = 0;
    m_enabled = 0;
    m_cursor = 0;
}

int TSchemeCycle::GetRemainingSeconds(uint32_t now) const {
    // A start of 0xFFFFFF00 and a now of 0x100 give 512 milliseconds.
    const uint32_t elapsed = now - m_startTick;
    // A dwell of 10 gives 7 after 3500 milliseconds and -2 after 12000, so callers must expect
    // negative values.
    return m_dwell - int(elapsed / 1000);
}
