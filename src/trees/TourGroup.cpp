/*
 * Searches a tour group's channels by id and works out the position and the length-limited name
 * for a channel joining it.
 */
#include "trees/TourGroup.h"

#include <algorithm>

int DEV_GROUP::FindChannel(int channelId) const {
    for (size_t i = 0; i < ChannelList.size(); ++i)
        if (ChannelList[i].ChannelID == channelId) return int(i);
    return -1;
}

int NextGroupSeq(const DEV_GROUP& group) {
    // Starting at -1 gives 0 for an empty group; positions 0, 2 and 5 give 6.
    int highest = -1;
    for (const _tagGROUPCH& channel : group.ChannelList) highest = std::max(highest, channel.GroupSeq);
    return highest + 1;
}

QString CutGroupText(const QString& text) { return text.left(kGroupNameMaxChars); }

QString GroupChannelName(const QString& deviceName, const QString& channelName) {
    return CutGroupText(deviceName + QLatin1Char('_') + channelName);
}
