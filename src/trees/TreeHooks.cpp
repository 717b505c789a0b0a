/*
 * Holds the one set of callbacks through which the trees reach the application, filled with
 * defaults on first use. The shorthands look their hook up on each call, so a replacement takes
 * effect at once. With an empty hook they return a default answer or do nothing.
 */
#include "trees/TreeHooks.h"

#include "devices/CIDevice.h"

namespace {
TreeHooks DefaultHooks() {
    // notify and closeAlarmPopupsOf get no default and stay empty, so a caller must test them
    // before calling.
    TreeHooks hooks;
    hooks.loggedInUser = [] { return TreeUser(); };
    hooks.previewMode = [] { return PREVIEW_MODE_LIVE; };
    hooks.toggleChannelRecord = [](CIDevice*) {};
    hooks.stopChannelRecord = [](CIDevice*) {};
    hooks.endChannelRecordings = [](CIDevice*) {};
    hooks.restartChannelStreams = [](CIDevice* channel) { channel->ReopenStreams(); };
    hooks.windowReleasedChannel = [](CIDevice*) {};
    return hooks;
}
}  // namespace

TreeHooks& GetTreeHooks() {
    static TreeHooks hooks = DefaultHooks();
    return hooks;
}

void ResetTreeHooks() { GetTreeHooks() = DefaultHooks(); }

TreeUser TreeLoggedInUser() {
    const auto& hook = GetTreeHooks().loggedInUser;
    return hook ? hook() : TreeUser();
}

int TreePreviewMode() {
    const auto& hook = GetTreeHooks().previewMode;
    return hook ? hook() : PREVIEW_MODE_LIVE;
}

bool TreeUserHasRight(unsigned right) { return (TreeLoggedInUser().userRight & right) != 0; }

void TreeNotify(int kind, const QString& text) {
    if (const auto& notify = GetTreeHooks().notify) notify(kind, text);
}
