/*
 * Keeps the servers in a map ordered by identifier and holds one lock around each access to it.
 */
#include "devices/VtduMgr.h"

#include <iterator>

VtduMgr g_VtduMgr;

VtduMgr::~VtduMgr() = default;

int VtduMgr::GetCount() {
    UtilsMutex::ScopedLock lock(m_Lock);
    return int(m_Servers.size());
}

int VtduMgr::GetAt(int index, VtduInfo* out) {
    if (index < 0 || !out) return -1;
    UtilsMutex::ScopedLock lock(m_Lock);
    // GetCount takes m_Lock again on this thread, so UtilsMutex has to stay recursive.
    if (index >= GetCount()) return -1;
    *out = std::next(m_Servers.begin(), index)->second;
    return 0;
}

int VtduMgr::Find(int svrId, VtduInfo* out) {
    UtilsMutex::ScopedLock lock(m_Lock);
    auto it = m_Servers.find(svrId);
    if (it == m_Servers.end() || !out) return -1;
    *out = it->second;
    return 0;
}

int VtduMgr::Add(const VtduInfo& info) {
    UtilsMutex::ScopedLock lock(m_Lock);
    m_Servers[info.SvrID] = info;
    return 0;
}
