#pragma once
// The tour groups in the configuration database: GroupInfo rows are shared by every user,
// GroupCHMng rows belong to one user (UserID). Every value is bound; each edit runs in one
// transaction, so a refused write changes no row and the caller leaves its memory as it was.
#include "trees/TourGroup.h"

#include <map>

namespace GroupStore {

// Every GroupInfo row in ID order with the user's channels of each (GroupSeq order). Circle is
// 1 only for a row marked so that holds at least one of the user's channels; nothing is written.
// A failed read (reported) ends the load; what was read before it stays.
std::map<int, DEV_GROUP> LoadGroups(int userId);
// Appends the user's channels of a group, as LoadGroups reads them.
bool LoadGroupChannels(DEV_GROUP& group, int groupId, int userId);

// A channel added to a group: its row, and the group takes part in the tour again.
bool AddChannelRows(const _tagGROUPCH& channel, int userId);
// A channel taken out of a group; the group leaves the tour when the user has no channel left
// in it. `groupEmptied` tells which.
bool RemoveChannelRows(int groupId, int channelId, int userId, bool* groupEmptied = nullptr);
// Every channel of the user taken out of the group, which leaves the tour.
bool ClearGroupRows(int groupId, int userId);
// Swaps a channel with the one before it: the neighbour gets its old position plus one, the
// moved channel the neighbour's old position. False, and nothing written, when the neighbour's
// row cannot be read.
bool MoveChannelUp(int groupId, int movedChannelId, int neighbourChannelId, int userId);
bool UpdateGroupInfoRow(int groupId, const QString& name, int delay, int layout, int circle);

}  // namespace GroupStore
