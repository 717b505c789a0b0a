/*
 * Reads tour groups and their channels from the database and writes changes back. Group rows are
 * shared by all users, while channel rows carry a user ID, so loading joins the shared groups with
 * one user's channels. Each writing function runs its statements in a transaction and returns true
 * only after the commit. The functions touch no tree or tour; the loaded structures leave here
 * without tree items, which the panel fills in.
 */
#include "trees/GroupStore.h"

#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"


namespace GroupStore {

// Appends to ChannelList without clearing it, so a caller that reloads must empty the list first.
// The result is true even when no row is found. Rows with equal GroupSeq follow their ID, which
// keeps the order stable.
bool LoadGroupChannels(DEV_GROUP& group, int groupId, int userId) {
    // The channel and device names come with the rows (empty when either row is gone), rather
    // than by two look-ups per channel.
    Recordset rows = OpenRecordset(
        QStringLiteral("SELECT m.GroupSeq, m.ChannelID, m.GroupID, m.DevID, c.ChName, d.ServerName "
                       "FROM [GroupCHMng] m LEFT JOIN [ChannelMng] c ON c.ChannelID = m.ChannelID "
                       "LEFT JOIN [DevMng] d ON d.DevID = m.DevID "
                       "where m.GroupID = ? and m.UserID = ? order by m.GroupSeq asc, m.ID asc"),
        {groupId, userId});
    for (; !rows.IsEOF(); rows.MoveNext()) {
        _tagGROUPCH channel;
        channel.GroupSeq = VariantToInt(rows.Field(QStringLiteral("GroupSeq")));
        channel.ChannelID = VariantToInt(rows.Field(QStringLiteral("ChannelID")));
        channel.GroupID = VariantToInt(rows.Field(QStringLiteral("GroupID")));
        channel.DevID = VariantToInt(rows.Field(QStringLiteral("DevID")));
        channel.Name = GroupChannelName(VariantToString(rows.Field(QStringLiteral("ServerName"))),
                                        VariantToString(rows.Field(QStringLiteral("ChName"))));
        group.ChannelList.push_back(channel);
    }
    return true;
}

std::map<int, DEV_GROUP> LoadGroups(int userId) {
    std::map<int, DEV_GROUP> groups;
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [GroupInfo] order by ID asc"));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        DEV_GROUP group;
        group.ID = VariantToInt(rows.Field(QStringLiteral("ID")));
        group.GroupName = CutGroupText(VariantToString(rows.Field(QStringLiteral("GroupName"))));
        group.Layout = VariantToInt(rows.Field(QStringLiteral("layout")));
        group.Delay = VariantToInt(rows.Field(QStringLiteral("Delay")));
        const int circle = VariantToInt(rows.Field(QStringLiteral("Circle")));
        LoadGroupChannels(group, group.ID, userId);
        // Kept out of this user's tour in memory only: the row is every user's.
        group.Circle = circle != 0 && !group.ChannelList.empty() ? 1 : 0;
        // Keyed by ID, which gives the panel its ascending order.
        groups[group.ID] = group;
    }
    return groups;
}

namespace {
// Changes the flag on the group row itself, so it applies to every user and not just the one whose
// channels changed.
bool SetCircle(int groupId, int circle) {
    return ExecuteSQL(QStringLiteral("update GroupInfo set  Circle=? where ID=?"), {circle, groupId});
}
}  // namespace

bool AddChannelRows(const _tagGROUPCH& channel, int userId) {
    DbTransaction transaction(Database::Shared());
    if (!ExecuteSQL(QStringLiteral("insert into GroupCHMng(ChannelID,DevID,GroupID,GroupSeq, UserID) "
                                   "values(?,?,?,?,?)"),
                    {channel.ChannelID, channel.DevID, channel.GroupID, channel.GroupSeq, userId}))
        return false;
    // The new channel row and the flag belong together: if either statement fails, the function
    // returns before the commit.
    if (!SetCircle(channel.GroupID, 1)) return false;
    return transaction.Commit();
}

bool RemoveChannelRows(int groupId, int channelId, int userId, bool* groupEmptied) {
    DbTransaction transaction(Database::Shared());
    if (!ExecuteSQL(QStringLiteral("DELETE  FROM [GroupCHMng] where GroupID = ? and ChannelID = ? and UserID=?"),
                    {groupId, channelId, userId}))
        return false;
    // Counts what is left after the deletion, within the same transaction. Of two channels,
    // removing one leaves a row and the flag alone; removing the second leaves none and clears it.
    const Recordset left = OpenRecordset(QStringLiteral("SELECT * FROM [GroupCHMng] where GroupID = ? and UserID=?"),
                                         {groupId, userId});
    // Separates a failed query from an empty result, which would otherwise pass for an emptied
    // group.
    if (!left.IsOpen()) return false;
    const bool emptied = left.RowCount() == 0;
    if (emptied && !SetCircle(groupId, 0)) return false;
    if (!transaction.Commit()) return false;
    // Written only after the commit, so on false the caller's value is unchanged; null is
    // accepted.
    if (groupEmptied) *groupEmptied = emptied;
    return true;
}

bool ClearGroupRows(int groupId, int userId) {
    DbTransaction transaction(Database::Shared());
    if (!ExecuteSQL(QStringLiteral("DELETE  FROM [GroupCHMng] where GroupID = ? and UserID=?"), {groupId, userId}))
        return false;
    if (!SetCircle(groupId, 0)) return false;
    return transaction.Commit();
}

// Takes the neighbour's position for the moved channel and puts the neighbour one further down.
// With the neighbour at 3 and the moved channel at 4, they end at 4 and 3. The moved channel's old
// position is never read, so the two are expected to be adjacent.
bool MoveChannelUp(int groupId, int movedChannelId, int neighbourChannelId, int userId) {
    DbTransaction transaction(Database::Shared());
    Recordset neighbour = OpenRecordset(
        QStringLiteral("SELECT * FROM [GroupCHMng] where ChannelID =? and GroupID = ? and UserID = ?"),
        {neighbourChannelId, groupId, userId});
    // Without a neighbour row there is no position to take, and nothing is written.
    if (!neighbour.IsOpen() || neighbour.RowCount() == 0) return false;
    neighbour.MoveLast();
    const int position = VariantToInt(neighbour.Field(QStringLiteral("GroupSeq")));
    const QString update = QStringLiteral(
        "update GroupCHMng set GroupSeq=? where ChannelID = ? and GroupID = ? and UserID = ?");
    if (!ExecuteSQL(update, {position + 1, neighbourChannelId, groupId, userId})) return false;
    if (!ExecuteSQL(update, {position, movedChannelId, groupId, userId})) return false;
    return transaction.Commit();
}

// The order here is delay, layout, circle, whereas CGroupTreeDlg::UpdateGroupInfo takes delay,
// circle, layout. All are int, so the compiler does not notice a swap.
bool UpdateGroupInfoRow(int groupId, const QString& name, int delay, int layout, int circle) {
    DbTransaction transaction(Database::Shared());
    if (!ExecuteSQL(QStringLiteral("update GroupInfo set  GroupName=?, Delay=?,Layout=?, Circle=? where ID=?"),
                    {name, delay, layout, circle, groupId}))
        return false;
    return transaction.Commit();
}

}  // namespace GroupStore
