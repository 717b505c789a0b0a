/*
 * Ties the alarm sound and the video pop-ups to the rest of the program for as long as one object
 * lives. The constructor installs the object as the alarm outputs and gives the e-map and the
 * channel tree callbacks that capture it; the destructor takes these back before the sound thread
 * and the windows go. Sound and pop-up requests are passed straight on, while a map pin is reached
 * through the main frame's view.
 */
#include "shell/alarms/AlarmOutputsPart.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapPin.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/QtAlarmSoundPlayer.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/TChildView.h"
#include "trees/TreeHooks.h"

// The sound thread holds a reference to the player, so m_player must stay declared before m_sound:
// it is then built first and destroyed last.
AlarmOutputsPart::AlarmOutputsPart(QWidget* frame, std::unique_ptr<AlarmSoundPlayer> player)
    : m_player(player ? std::move(player) : std::make_unique<QtAlarmSoundPlayer>()),
      m_sound(std::make_unique<AlarmSoundThread>(*m_player)),
      m_popups(std::make_unique<AlarmVideoPopups>(frame)),
      m_frame(frame) {
    SetAlarmOutputs(this);
    // A pin's double click shows its channel in these windows too, or brings forward the one
    // that shows it already.
    CDlgMapMng::SetVideoHooks({[this](CIDevice* channel) {
        int index = -1;
        if (m_popups->FindAlarmPopup(channel->GetTreeKey(), &index)) {
            m_popups->Window(index)->show();
            m_popups->Window(index)->raise();
            return;
        }
        m_popups->AutoVideoPopup(channel, 1);
    },
                              [this](int index) {
                                  if (CMapVideoDlg* window = m_popups->Window(index)) {
                                      window->show();
                                      window->raise();
                                  }
                              }});
    // A channel deleted in the configuration tree leaves no pop-up behind.
    GetTreeHooks().closeAlarmPopupsOf = [this](CIDevice* channel) {
        // Each round closes one window, until none shows the channel; the bound ends the loop even
        // if a closed window still matched.
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) {
            int index = -1;
            if (!m_popups->FindAlarmPopup(channel->GetTreeKey(), &index)) break;
            m_popups->CloseAlarmPopup(index);
        }
    };
}

AlarmOutputsPart::~AlarmOutputsPart() {
    // If another object has been installed meanwhile, it stays installed.
    if (&GetAlarmOutputs() == this) SetAlarmOutputs(nullptr);
    CDlgMapMng::SetVideoHooks({});
    GetTreeHooks().closeAlarmPopupsOf = nullptr;
    // Joined while the player that the thread calls still exists.
    m_sound->Stop();
    m_popups.reset();
}

void AlarmOutputsPart::StopAlarmSound() { m_sound->StopAlarmSound(); }

void AlarmOutputsPart::PlayAlarmSound(const std::string& file, int seconds) { m_sound->PlayAlarmSound(file, seconds); }

void AlarmOutputsPart::AutoVideoPopup(uint32_t channelUniqueId) { m_popups->linkageAutoVedioPopup(channelUniqueId); }

void AlarmOutputsPart::FlashMapPin(uint32_t channelUniqueId) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(channelUniqueId) : nullptr;
    if (!channel) {
        VTRACE("e-map: alarmed channel %u not found", channelUniqueId);
        return;
    }
    // Through the main view's top tool bar, which holds the e-map panel.
    auto* frame = qobject_cast<CMainFrame*>(m_frame);
    auto* panel = frame && frame->View() ? qobject_cast<CDlgMapMng*>(frame->View()->TopBar().Emap()) : nullptr;
    if (!panel) return;
    // Only a pin on the map now in the panel can be marked; without one the call does nothing.
    if (CMapPin* pin = panel->MapView()->FindPinByChannel(channel)) pin->SetAlarm(true);
}
