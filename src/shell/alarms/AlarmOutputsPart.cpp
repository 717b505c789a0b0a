#include "shell/alarms/AlarmOutputsPart.h"

#include "devices/CIDevice.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/QtAlarmSoundPlayer.h"
#include "trees/TreeHooks.h"

AlarmOutputsPart::AlarmOutputsPart(QWidget* frame, std::unique_ptr<AlarmSoundPlayer> player)
    : m_player(player ? std::move(player) : std::make_unique<QtAlarmSoundPlayer>()),
      m_sound(std::make_unique<AlarmSoundThread>(*m_player)),
      m_popups(std::make_unique<AlarmVideoPopups>(frame)) {
    m_sound->Start();
    SetAlarmOutputs(this);
    // A channel deleted in the configuration tree leaves no pop-up behind.
    GetTreeHooks().closeAlarmPopupsOf = [this](CIDevice* channel) {
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) {
            int index = -1;
            if (!m_popups->FindAlarmPopup(channel->GetTreeKey(), &index)) break;
            m_popups->CloseAlarmPopup(index);
        }
    };
}

AlarmOutputsPart::~AlarmOutputsPart() {
    if (&GetAlarmOutputs() == this) SetAlarmOutputs(nullptr);
    GetTreeHooks().closeAlarmPopupsOf = nullptr;
    m_sound->Stop();
    m_popups.reset();
}

void AlarmOutputsPart::StopAlarmSound() { m_sound->StopAlarmSound(); }

void AlarmOutputsPart::PlayAlarmSound(const std::string& file, int seconds) { m_sound->PlayAlarmSound(file, seconds); }

void AlarmOutputsPart::AutoVideoPopup(uint32_t channelUniqueId) { m_popups->linkageAutoVedioPopup(channelUniqueId); }
