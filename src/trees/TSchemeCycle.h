#pragma once
// The tour list: copies of the groups that take part in the tour, in ascending ID order, and
// where the cycle stands (which group to take next, since when the current one shows, whether a
// switch is due). The list operations hold the lock; the flags, the dwell, the cursor and the
// start tick belong to the user-interface thread.
#include "foundation/UtilsMutex.h"
#include "trees/TourGroup.h"

#include <cstdint>

class TSchemeCycle {
public:
    int m_switchPending = 0;
    int m_enabled = 0;
    int m_dwell = 0;
    int m_cursor = 0;
    uint32_t m_startTick = 0;

    void AddGroup(const DEV_GROUP& group);
    bool UpdateGroup(int groupId, const DEV_GROUP& group);
    void RemoveGroup(int groupId);
    bool AddChannel(int groupId, const _tagGROUPCH& channel);
    bool RemoveChannel(int groupId, int channelId);
    bool HasGroup(int groupId);
    bool IsEmpty();
    int GetCount();
    void Clear();
    // The group at the cursor into out and the current copy; the cursor moves on (no wrap).
    bool TakeAtCursor(DEV_GROUP& out);
    // As TakeAtCursor, starting over at 0 when the cursor is at or past the end.
    bool TakeNext(DEV_GROUP& out);
    bool GetCurrent(DEV_GROUP& out);
    // The cursor onto the first listed group with that ID; false (cursor kept) when none.
    bool SeekGroup(int groupId);
    void Reset();
    // Dwell minus the whole seconds since the start tick; the difference is taken unsigned, so
    // the millisecond clock's wrap-around does no harm.
    int GetRemainingSeconds(uint32_t now) const;

private:
    int IndexOf(int groupId) const;  // caller holds the lock

    std::vector<DEV_GROUP> m_groups;
    UtilsMutex m_lock;
    DEV_GROUP m_current;
};
