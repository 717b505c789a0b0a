// The tour: each group that takes part is shown for its dwell, then taken off the grid (its
// streams keep running until the tour ends) and the next one is started a tick later.
#include "trees/CGroupTreeDlg.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"
#include "trees/IVideoGrid.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

namespace {

// Size of the table of taken windows in StartScheme, so window indexes 0 to 63 can be given out.
constexpr int kMaxWindows = 64;

// Null when there is no device cache or the channel is not in it; the callers skip such a channel
// and go on with the rest.
CIDevice* FindGroupChannel(const _tagGROUPCH& channel) {
    CIDevice* object = g_pDeviceCache ? g_pDeviceCache->FindChannel(channel.ChannelID) : nullptr;
    if (!object) VTRACE("Find Device[%d] Failed", channel.ChannelID);
    return object;
}

// Null means the channel is in no window: a negative play index, no grid, or no window at that
// index.
IPreviewWnd* WindowOf(CIDevice* channel) {
    IVideoGrid* grid = TreeVideoGrid();
    const int index = channel->GetPlayWndIndex();
    return grid && index >= 0 ? grid->GetWnd(index) : nullptr;
}

// A stream that no window shows any more is let go as closing its window would let it go: a
// recording started by hand ends with it, and the live tree shows the channel idle.
void StopUnshownChannel(CIDevice* channel) {
    // The hook is optional and runs before the live view is stopped.
    if (const auto& released = GetTreeHooks().windowReleasedChannel) released(channel);
    channel->StopLiveView();
    if (g_pDeviceTree) g_pDeviceTree->ChangeChIcon(channel, 5, 0);
}

}  // namespace

// Zero marks no timer, so this may be called whether or not one is running.
void CGroupTreeDlg::KillCycleTimer() {
    if (m_timerId) killTimer(m_timerId);
    m_timerId = 0;
}

bool CGroupTreeDlg::StartCycle() {
    DEV_GROUP group;
    // With no group to take, nothing has been changed yet and a running tour goes on.
    if (!m_cycle.TakeAtCursor(group)) return false;
    m_cycle.m_dwell = group.Delay;
    m_cycle.m_enabled = 1;
    StartScheme(group, 0);
    VTRACE("start Cycle 1 %u", Now());
    // Counted from here, so the time spent starting the channels is not taken from the dwell.
    m_cycle.m_startTick = Now();
    m_cycle.m_switchPending = 0;
    // A restart must end the old timer first, or two would tick and only the newer could be killed
    // by its id.
    KillCycleTimer();
    m_timerId = startTimer(kCyclePeriodMs);
    m_tourRunning = 1;
    m_paused = 0;
    return true;
}

// Works in two steps, one per tick. When the dwell is over, one call takes the current group off
// the grid and sets m_switchPending; the next call, about 50 ms later, starts the following group
// and restarts the dwell. A tour of one group returns at once, so that group simply stays shown.
void CGroupTreeDlg::DoCycle() {
    if (!m_cycle.m_enabled || m_cycle.IsEmpty() || m_cycle.GetCount() == 1) return;
    if (!m_cycle.m_switchPending) {
        if (m_cycle.GetRemainingSeconds(Now()) > 0) return;
        DEV_GROUP current;
        if (m_cycle.GetCurrent(current)) ChangeScheme(current);
        VTRACE("DoCycle ChangeScheme[%s] %u, Finish one turn", qPrintable(current.GroupName), Now());
        m_cycle.m_switchPending = 1;
        return;
    }
    DEV_GROUP next;
    // On failure the pending flag stays set, so the next tick tries again.
    if (!m_cycle.TakeNext(next)) return;
    VTRACE("DoCycle StartScheme[%s] %u", qPrintable(next.GroupName), Now());
    m_cycle.m_dwell = next.Delay;
    StartScheme(next, 0);
    m_cycle.m_startTick = Now();
    m_cycle.m_switchPending = 0;
}

// Channels already in a window keep it, and the others fill the free windows in list order from
// firstWindow. With channels A, B and C, firstWindow 0 and B already in window 1, A goes to window
// 0 and C to window 2.
void CGroupTreeDlg::StartScheme(const DEV_GROUP& group, int firstWindow) {
    if (group.ChannelList.empty()) return;
    SetGroupImage(group.ID, kShownImage);
    IVideoGrid* grid = TreeVideoGrid();
    // The layout is changed before the play indexes are read below.
    if (grid) grid->ChangeLayout(group.Layout, 0);
    bool taken[kMaxWindows] = {};
    std::vector<CIDevice*> queued;
    for (const _tagGROUPCH& channel : group.ChannelList) {
        CIDevice* object = FindGroupChannel(channel);
        if (!object) continue;
        const int shownIn = object->GetPlayWndIndex();
        if (shownIn >= 0 && shownIn < kMaxWindows)
            taken[shownIn] = true;  // stays where it is
        else if (shownIn < 0)
            queued.push_back(object);
    }
    int window = qMax(0, firstWindow);
    for (CIDevice* object : queued) {
        while (window < kMaxWindows && taken[window]) ++window;
        // Channels still queued when the windows run out are not started.
        if (window >= kMaxWindows) break;
        taken[window] = true;
        // The window counts as taken even if the grid returns none for it, so the next channel
        // moves on to the next index.
        if (IPreviewWnd* target = grid ? grid->GetWnd(window) : nullptr) target->PlayChannel(object);
    }
}

void CGroupTreeDlg::ChangeScheme(const DEV_GROUP& group) {
    for (const _tagGROUPCH& channel : group.ChannelList) {
        CIDevice* object = FindGroupChannel(channel);
        if (!object) continue;
        // Only detaches, unlike StopScheme, which stops the channel whether or not a window shows
        // it.
        if (IPreviewWnd* window = WindowOf(object)) window->DetachChannel();
    }
    SetGroupImage(group.ID, kNormalImage);
}

void CGroupTreeDlg::StopScheme(const DEV_GROUP& group) {
    for (size_t i = 0; i < group.ChannelList.size(); ++i) {
        VTRACE("StopScheme FindDeviceStart [%d]", int(i));
        CIDevice* object = FindGroupChannel(group.ChannelList[i]);
        if (!object) continue;
        if (IPreviewWnd* window = WindowOf(object))
            window->StopPlay();
        else
            StopUnshownChannel(object);
    }
    SetGroupImage(group.ID, kNormalImage);
}

bool CGroupTreeDlg::PreviewStop() {
    const int currentId = GetCurrentGroupId();
    if (currentId) SetGroupImage(currentId, kNormalImage);
    // Goes through every connected channel rather than the current group, because groups shown
    // earlier in the tour still have streams running without a window.
    std::vector<CIDevice*> connected;
    if (g_pDeviceCache) g_pDeviceCache->GetConnectedChannels(connected);
    for (CIDevice* channel : connected) {
        if (IPreviewWnd* window = WindowOf(channel)) {
            VTRACE("PreviewStop [%s]", qPrintable(channel->GetName()));
            window->StopPlay();
        } else {
            StopUnshownChannel(channel);
            VTRACE("====PreviewStop 2 [%s]", qPrintable(channel->GetName()));
        }
    }
    KillCycleTimer();
    m_cycle.Reset();
    m_tourRunning = 0;
    m_paused = 0;
    return true;
}

void CGroupTreeDlg::TogglePause() {
    if (!m_tourRunning) return;
    // The start tick stays: time spent paused counts against the dwell.
    if (!m_paused) {
        // The timer keeps ticking during a pause; DoCycle returns early while this is 0. With 4
        // seconds of dwell left, a pause of 20 seconds makes the group change on the first tick
        // after resuming.
        m_cycle.m_enabled = 0;
        m_paused = 1;
    } else {
        m_cycle.m_enabled = 1;
        m_paused = 0;
    }
}

bool CGroupTreeDlg::SelectNextGroup(int groupId) {
    if (!m_cycle.SeekGroup(groupId)) return false;
    // Makes the next DoCycle skip the dwell and the detaching step and go straight to TakeNext.
    m_cycle.m_switchPending = 1;
    return true;
}

void CGroupTreeDlg::SwitchToGroup(int groupId) {
    DEV_GROUP current;
    // The current group is read and stopped before SelectNextGroup moves the tour's position.
    if (m_cycle.GetCurrent(current)) StopScheme(current);
    SelectNextGroup(groupId);
}
