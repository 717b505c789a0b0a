#include "trees/TreeRules.h"

#include "devices/DeviceKinds.h"
#include "trees/TreeHooks.h"

int ChannelIconAfterState(int currentIcon, int state, int flag, bool connected, bool recording) {
    // The record mark follows the channel's recording, not the window: a channel recording with
    // no window shows it, a window opened or closed on it keeps it, and it goes when the
    // recording ends, whatever report comes last.
    switch (state) {
    case CHSTATE_PLAYING_A:
    case CHSTATE_PLAYING_B:
    case CHSTATE_PLAYING_C:
        if (recording) return ICON_CHANNEL_RECORDING;
        return flag != 0 ? ICON_CHANNEL_LIVE : ICON_CHANNEL;
    case CHSTATE_RELINKING:
        // A report that arrives after the stream was stopped must not mark a stopped channel.
        return connected ? ICON_CHANNEL_RELINKING : currentIcon;
    case CHSTATE_RECORD:
        if (recording) return ICON_CHANNEL_RECORDING;
        return connected ? ICON_CHANNEL_LIVE : ICON_CHANNEL;
    default:
        return currentIcon;
    }
}

DropOutcome DecideDrop(const DropFacts& facts) {
    if (facts.treeRect.contains(facts.releasePos)) return DropOutcome::Nothing;
    if (facts.gridRect.isEmpty() || !facts.gridRect.contains(facts.releasePos)) return DropOutcome::Nothing;
    if (!facts.isChannel || facts.itemIcon == ICON_CHANNEL_RELINKING || facts.gridWindowIndex < 0)
        return DropOutcome::Nothing;
    return facts.previewMode == PREVIEW_MODE_LIVE ? DropOutcome::PostToGrid : DropOutcome::RefuseDuringTour;
}

bool DragCursorAllowed(const QPoint& screenPos, const QRect& gridRect, int itemIcon) {
    const QRect target = gridRect.adjusted(0, 0, 0, -kGridToolStripHeight);
    return target.contains(screenPos) && itemIcon != ICON_CHANNEL_RELINKING;
}

// ui-text-ids: 10046 10047 11114 11115 11116 11117 11135
std::vector<TreeMenuItem> LiveTreeMenu(const TreeMenuFacts& facts) {
    if (facts.previewMode == PREVIEW_MODE_TOUR) return {};
    const bool liveRight = (facts.userRight & USER_RIGHT_LIVE_VIEW) != 0;
    if (facts.kind == DEV_CHANNEL && liveRight) {
        const bool playsMainStream = facts.connected && facts.streamType == 0;
        return {{CMD_PLAY_CHANNEL, 10046, playsMainStream, playsMainStream},
                {0, 0, false, false},
                {CMD_STOP_CHANNEL, 10047, !facts.connected, false}};
    }
    if ((facts.kind == DEV_DVS || facts.kind == DEV_IPC) && liveRight)
        return {{CMD_ARM_DEVICE, 11114, facts.armed, false}, {CMD_DISARM_DEVICE, 11115, !facts.armed, false}};
    if (facts.kind == DEV_AREA)
        return {{CMD_EXPAND_AREA, 11135, false, false},
                {CMD_ARM_AREA, 11116, false, false},
                {CMD_DISARM_AREA, 11117, false, false}};
    return {};
}
