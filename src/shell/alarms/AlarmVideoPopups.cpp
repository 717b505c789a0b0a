#include "shell/alarms/AlarmVideoPopups.h"

#include "devices/CChannel.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/dialogs/LoginSession.h"

#include <cstring>

namespace {

// Where the windows first stand: cascaded from (240, 75).
constexpr int kFirstLeft = 240, kFirstTop = 75, kStepLeft = 40, kStepTop = 25;

bool SameTreeKey(CIDevice* a, CIDevice* b) { return std::strcmp(a->GetTreeKey(), b->GetTreeKey()) == 0; }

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
    return !IsLoginDialogOpen() && (CurrentUser().userRight & kLiveViewRight) != 0;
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
        if (!m_windows[i]->IsInUse() || std::strcmp(m_windows[i]->Channel()->GetTreeKey(), treeKey) != 0) continue;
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
        if (!window->IsInUse() || !SameTreeKey(window->Channel(), channel)) continue;
        BringForward(*window);
        return 1;
    }
    const int idx = FreePopupSlot();
    if (idx < 0) return 1;
    CMapVideoDlg& window = *m_windows[idx];
    CChannel& own = *window.Channel();
    // The window keeps what it shows of the channel (its record, names and keys), never its
    // streams: it holds the channel's stream through the channel, as any window does.
    static_cast<TDeviceBase&>(own) = *channel;
    // The window outlives the registry's objects: the configuration dialogs may delete the device
    // while the pop-up shows it, so the copy finds its device by identifier, never by address.
    CIDevice* device = channel->GetParent();
    own.SetParentByUniqueID(device ? device->GetUniqueID() : 0);
    own.SetProtocolType(channel->GetProtocolType());
    own.SetChannelNo(channel->GetChannelNo());
    own.SetTreeKey(channel->GetTreeKey());
    if (!channel->OpenWindowView(window.VideoArea())) VTRACE("alarm pop-up: live view failed");
    own.SetMapVideoOpen(1);
    own.SetMapVideoIndex(idx);
    // The registry's channel is marked too: a pin's double click then brings this window forward.
    channel->SetMapVideoOpen(1);
    channel->SetMapVideoIndex(idx);
    window.SetInUse(true);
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
    // The window's own channel object, or the registry's channel that the window shows.
    if (window && window->IsInUse() && (window->Channel() == channel || SameTreeKey(window->Channel(), channel))) {
        EndShowing(*window);
        return 1;
    }
    channel->SetMapVideoOpen(0);
    channel->SetMapVideoIndex(-1);
    return 1;
}

void AlarmVideoPopups::EndShowing(CMapVideoDlg& window) {
    CChannel& own = *window.Channel();
    // The registry's channel (when it still exists) is no longer shown here, and the window lets
    // its stream go, which runs on for its other holders. A channel deleted meanwhile closed its
    // streams with it.
    if (CIDevice* shown = g_pDeviceCache ? g_pDeviceCache->FindDevice(own.GetUniqueID()) : nullptr) {
        if (shown->GetMapVideoIndex() == window.Index()) {
            shown->SetMapVideoOpen(0);
            shown->SetMapVideoIndex(-1);
        }
        shown->CloseWindowView(window.VideoArea());
    }
    own.SetMapVideoOpen(0);
    own.SetMapVideoIndex(-1);
    window.setWindowTitle(QString());
    window.SetInUse(false);
    window.hide();
}
