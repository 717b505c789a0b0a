#pragma once
// The process-wide cache of transfer servers, by server identifier. It hands out copies
// only; records come and change but are never removed while the program runs.
#include "devices/VtduInfo.h"
#include "foundation/UtilsMutex.h"

#include <map>

class VtduMgr {
public:
    VtduMgr() = default;
    virtual ~VtduMgr();

    int GetCount();
    // Copies the record at position index of ascending identifier order: 0, or -1 when
    // the index is out of range (out untouched).
    int GetAt(int index, VtduInfo* out);
    // Copies the record with that identifier: 0, or -1 when none (out untouched).
    int Find(int svrId, VtduInfo* out);
    // Stores a copy, replacing the record of the same identifier. Returns 0.
    int Add(const VtduInfo& info);

private:
    std::map<int32_t, VtduInfo> m_Servers;
    UtilsMutex m_Lock;
};

extern VtduMgr g_VtduMgr;

// Reads every StreamSvrMng row (by SvrID) into g_VtduMgr: 1 when a row was read, 0 for
// an empty table. Rows read before a database error stay in the cache.
int LoadStreamServers();
