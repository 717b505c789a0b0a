#include "trees/TourGroup.h"

int DEV_GROUP::FindChannel(int channelId) const {
    for (size_t i = 0; i < ChannelList.size(); ++i)
        if (ChannelList[i].ChannelID == channelId) return int(i);
    return -1;
}

QString CutGroupText(const QString& text) { return text.left(kGroupNameMaxChars); }

QString GroupChannelName(const QString& deviceName, const QString& channelName) {
    return CutGroupText(deviceName + QLatin1Char('_') + channelName);
}
