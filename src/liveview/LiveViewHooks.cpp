/*
 * Keeps one process-wide set of callbacks through which the live view reaches the application. The
 * set is built with defaults on first use; whoever calls GetLiveViewHooks() can replace single
 * entries, and the shorthand functions read the current entry on each call and test it for
 * emptiness before calling. The default tour entries work on g_pGroupTreeDlg, and the default mode
 * entries share one variable.
 */
#include "liveview/LiveViewHooks.h"

#include "foundation/EventTextTable.h"
#include "foundation/TGlobal.h"
#include "platform/ProgramDir.h"
#include "trees/CGroupTreeDlg.h"

namespace {
int g_defaultPreviewMode = 1;

// The tour panel's groups in ID order, as the window menu lists them.
TourMenuState PanelTourState() {
    TourMenuState state;
    // Without a panel the menu gets the default state: not paused, current group 0 and no groups.
    if (!g_pGroupTreeDlg) return state;
    state.paused = g_pGroupTreeDlg->IsPaused();
    state.currentGroupId = g_pGroupTreeDlg->GetCurrentGroupId();
    for (const auto& [id, group] : g_pGroupTreeDlg->Groups())
        state.groups.push_back({id, group.GroupName, int(group.ChannelList.size())});
    return state;
}

// Item p of the menu is the p-th group of the map, whatever its ID.
void SwitchPanelTourGroup(int position) {
    // Positions count from 1; one beyond the last group falls out of the loop and switches
    // nothing.
    if (!g_pGroupTreeDlg || position < 1) return;
    int index = 0;
    for (const auto& entry : g_pGroupTreeDlg->Groups()) {
        if (++index == position) {
            // With groups 3, 7 and 12, position 2 switches to group 7. Returning at once means the
            // map is not walked any further after the switch.
            g_pGroupTreeDlg->SwitchToGroup(entry.first);
            return;
        }
    }
}

LiveViewHooks DefaultHooks() {
    LiveViewHooks hooks;
    // The mode lives outside the hook set, so a reset has to put it back to 1 here, or the
    // previous mode would survive.
    g_defaultPreviewMode = 1;
    // No bits set, so every test in LiveViewUserHasRight fails until the application supplies the
    // real rights.
    hooks.userRight = [] { return 0u; };
    hooks.previewMode = [] { return g_defaultPreviewMode; };
    hooks.setPreviewMode = [](int mode) { g_defaultPreviewMode = mode; };
    hooks.captureFolder = [] { return QString(); };
    hooks.windowCountSetting = [] { return 4; };
    hooks.layoutVariantSetting = [] { return 0; };
    hooks.saveLayoutSetting = [] { return false; };
    hooks.rememberWindowCount = [](int) {};
    hooks.rememberShowCaption = [](int) {};
    hooks.notify = [](int, const QString&, const QString&) {};
    hooks.toggleChannelRecord = [](CIDevice*) {};
    hooks.windowReleasedChannel = [](CIDevice*) {};
    hooks.tourState = PanelTourState;
    hooks.switchTourGroup = SwitchPanelTourGroup;
    hooks.mainStreamOnDbClick = [] { return false; };
    hooks.showPicture = [] { return false; };
    hooks.popupPicture = [](const QString&) {};
    return hooks;
}
}  // namespace

LiveViewHooks& GetLiveViewHooks() {
    static LiveViewHooks hooks = DefaultHooks();
    return hooks;
}

// Assigns into the same object, so references to the set stay valid, but every replaced entry is
// lost.
void ResetLiveViewHooks() { GetLiveViewHooks() = DefaultHooks(); }

bool LiveViewUserHasRight(unsigned right) {
    const auto& hook = GetLiveViewHooks().userRight;
    // One common bit is enough: if `right` combines several bits, having any of them passes.
    return hook && (hook() & right) != 0;
}

int LiveViewPreviewMode() {
    const auto& hook = GetLiveViewHooks().previewMode;
    return hook ? hook() : 1;
}

void LiveViewSetPreviewMode(int mode) {
    if (const auto& hook = GetLiveViewHooks().setPreviewMode) hook(mode);
}

QString LiveViewCaptureFolder() {
    const auto& hook = GetLiveViewHooks().captureFolder;
    const QString folder = hook ? hook() : QString();
    // An empty setting would put the pictures at the root of the file system.
    return folder.trimmed().isEmpty() ? GetProgramDir() + QStringLiteral("Capture") : folder;
}

void LiveViewNotify(int kind, const QString& text, const QString& extra) {
    if (const auto& hook = GetLiveViewHooks().notify) hook(kind, text, extra);
}

bool LiveViewMainStreamOnDbClick() {
    const auto& hook = GetLiveViewHooks().mainStreamOnDbClick;
    return hook && hook();
}

bool LiveViewShowPicture() {
    const auto& hook = GetLiveViewHooks().showPicture;
    return hook && hook();
}

void LiveViewPopupPicture(const QString& path) {
    if (const auto& hook = GetLiveViewHooks().popupPicture) hook(path);
}

QString LiveViewEventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}
