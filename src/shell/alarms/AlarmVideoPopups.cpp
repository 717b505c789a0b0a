#include "shell/alarms/AlarmVideoPopups.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/ScreenLock.h"

#include <cstring>

namespace {

// Where the windows first stand: cascaded from (240, 75).
constexpr int kFirstLeft = 240, kFirstTop = 75, kStepLeft = 40, kStepTop = 25;

bool ShowsTreeKey(const CMapVideoDlg& window, const char* treeKey) {
    return window.IsInUse() && std::strcmp(window.ChannelKey().constData(), treeKey) == 0;
}

}  // namespace

AlarmVideoPopups::AlarmVideoPopups(QWidget* parent) {
    for (int i = 0; i < kWindowCount; ++i) {
        m_windows[i] = std::make_unique<CMapVideoDlg>(i, parent);
        m_windows[i]->move(kFirstLeft + i * kStepLeft, kFirstTop + i * kStepTop);
        m_windows[i]->SetCloseHandler([this](CMapVideoDlg& window) { EndShowing(window); });
    }
}

AlarmVideoPopups::~AlarmVideoPopups() {
    for (auto& window : m_windows)
        if (window->IsInUse()) EndShowing(*window);
}

CMapVideoDlg* AlarmVideoPopups::Window(int index) const {
    return index >= 0 && index < kWindowCount ? m_windows[index].get() : nullptr;
}

bool AlarmVideoPopups::MayUse() const {
    // A locked screen shows no live video, whichever lock holds it and whether or not its
    // unlock dialog is open.
    return !IsLoginDialogOpen() && !IsScreenLocked() && (CurrentUser().userRight & kLiveViewRight) != 0;
}

int AlarmVideoPopups::AutoVideoPopup(CIDevice* channel, int flag) {
    if (!channel || !MayUse()) return 0;
    return flag ? Show(channel) : Close(channel);
}

int AlarmVideoPopups::linkageAutoVedioPopup(uint32_t uniqueId, const QString& /*alarmKind*/) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    return channel ? AutoVideoPopup(channel, 1) : 0;
}

int AlarmVideoPopups::FreePopupSlot() const {
    for (int i = 0; i < kWindowCount; ++i)
        if (!m_windows[i]->IsInUse()) return i;
    return -1;
}

int AlarmVideoPopups::FindAlarmPopup(const char* treeKey, int* index) const {
    if (!treeKey) return 0;
    for (int i = 0; i < kWindowCount; ++i) {
        if (!ShowsTreeKey(*m_windows[i], treeKey)) continue;
        if (index) *index = i;
        return 1;
    }
    return 0;
}

void AlarmVideoPopups::CloseAlarmPopup(int index) {
    if (CMapVideoDlg* window = Window(index)) window->OnClose();
}

int AlarmVideoPopups::Show(CIDevice* channel) {
    // A channel already shown is not shown twice, but its window comes forward: a click on the
    // main window may have put it behind, and a later alarm would otherwise go unseen.
    for (const auto& window : m_windows) {
        if (!ShowsTreeKey(*window, channel->GetTreeKey())) continue;
        BringForward(*window);
        return 1;
    }
    const int idx = FreePopupSlot();
    if (idx < 0) return 1;
    CMapVideoDlg& window = *m_windows[idx];
    // The window knows the channel by identifier and holds its stream through it, as any window
    // does: the configuration dialogs may delete the channel while the pop-up shows it.
    window.SetChannel(channel->GetUniqueID(), QByteArray(channel->GetTreeKey()));
    if (!channel->OpenWindowView(window.VideoArea())) VTRACE("alarm pop-up: live view failed");
    // The channel knows its window: a pin's double click then brings this window forward.
    channel->SetMapVideoOpen(1);
    channel->SetMapVideoIndex(idx);
    window.SetInUse(true);
    CIDevice* device = channel->GetParent();
    window.setWindowTitle(QStringLiteral("%1 %2").arg(device ? device->GetName() : QString(), channel->GetName()));
    BringForward(window);
    return 1;
}

void AlarmVideoPopups::BringForward(CMapVideoDlg& window) {
    if (window.isMinimized()) window.showNormal();
    else window.show();
    window.raise();  // in front, yet the keyboard stays with the window the operator types in
}

int AlarmVideoPopups::Close(CIDevice* channel) {
    if (!channel->IsMapVideoOpen()) return 1;
    CMapVideoDlg* window = Window(channel->GetMapVideoIndex());
    if (window && ShowsTreeKey(*window, channel->GetTreeKey())) {
        EndShowing(*window);
        return 1;
    }
    channel->SetMapVideoOpen(0);
    channel->SetMapVideoIndex(-1);
    return 1;
}

void AlarmVideoPopups::EndShowing(CMapVideoDlg& window) {
    // The channel (when it still exists) is no longer shown here, and the window lets its stream
    // go, which runs on for its other holders. A channel deleted meanwhile closed its streams
    // with it.
    if (CIDevice* shown = window.Channel()) {
        if (shown->GetMapVideoIndex() == window.Index()) {
            shown->SetMapVideoOpen(0);
            shown->SetMapVideoIndex(-1);
        }
        shown->CloseWindowView(window.VideoArea());
    }
    window.setWindowTitle(QString());
    window.SetInUse(false);
    window.hide();
}
