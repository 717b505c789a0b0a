#pragma once
// A tour group and one channel of it, as the tour-group panel loads them from GroupInfo and
// GroupCHMng (the channels are the logged-in user's rows). Copies are deep.
#include <QtCore/QString>
#include <vector>

class QTreeWidgetItem;

struct _tagGROUPCH {
    int ChannelID = 0;
    int DevID = 0;
    int GroupSeq = 0;
    QString Name;  // "<device name>_<channel name>"
    int GroupID = 0;
    QTreeWidgetItem* hTreeItem = nullptr;
};

struct DEV_GROUP {
    QTreeWidgetItem* hTreeItem = nullptr;
    int ID = 0;
    QString GroupName;
    int Delay = 10;   // dwell in seconds
    int Circle = 1;   // takes part in the tour
    int Layout = 4;   // window count of the grid while the group is shown
    std::vector<_tagGROUPCH> ChannelList;  // in GroupSeq order

    // Index of the first channel with that ChannelID, -1 when none.
    int FindChannel(int channelId) const;
};

// The stored position of a channel added at the end of the group: one past the highest held
// (0 for an empty group). Removals leave gaps, so the count would put the new channel beside one
// already there and the stored order would no longer be the shown one.
int NextGroupSeq(const DEV_GROUP& group);

// Names are kept to 127 characters, as the stored records hold them.
constexpr int kGroupNameMaxChars = 127;
QString CutGroupText(const QString& text);
// The display name of a group's channel: device and channel names joined by an underscore.
QString GroupChannelName(const QString& deviceName, const QString& channelName);
