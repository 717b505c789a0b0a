#include "shell/alarms/AlarmOutputsPart.h"

#include "shell/alarms/AlarmSoundThread.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/QtAlarmSoundPlayer.h"

AlarmOutputsPart::AlarmOutputsPart(QWidget* frame, std::unique_ptr<AlarmSoundPlayer> player)
    : m_player(player ? std::move(player) : std::make_unique<QtAlarmSoundPlayer>()),
      m_sound(std::make_unique<AlarmSoundThread>(*m_player)),
      m_popups(std::make_unique<AlarmVideoPopups>(frame)) {
    SetAlarmOutputs(this);
}

AlarmOutputsPart::~AlarmOutputsPart() {
    if (&GetAlarmOutputs() == this) SetAlarmOutputs(nullptr);
    m_sound->Stop();
    m_popups.reset();
}

void AlarmOutputsPart::StopAlarmSound() { m_sound->StopAlarmSound(); }

void AlarmOutputsPart::PlayAlarmSound(const std::string& file, int seconds) { m_sound->PlayAlarmSound(file, seconds); }

void AlarmOutputsPart::AutoVideoPopup(uint32_t channelUniqueId) { m_popups->linkageAutoVedioPopup(channelUniqueId); }
