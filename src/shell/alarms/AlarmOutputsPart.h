#pragma once
// The frame's part that makes alarms heard and seen: the alarm-sound thread and the four
// alarm video pop-ups. While it exists it is the program's AlarmOutputs, so alarm handling
// and the reachability check reach the sound and the pop-ups through GetAlarmOutputs().
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmSoundPlayer.h"
#include "shell/frame/MainFrameEvents.h"

#include <memory>

class AlarmSoundThread;
class AlarmVideoPopups;
class QWidget;

class AlarmOutputsPart : public MainFrameEvents, public AlarmOutputs {
public:
    // player: what the sound thread plays through; null plays with Qt Multimedia. The thread
    // starts with Sound().Start(), in the frame's service order.
    explicit AlarmOutputsPart(QWidget* frame, std::unique_ptr<AlarmSoundPlayer> player = nullptr);
    // Silences and joins the sound thread, ends the pop-ups and uninstalls itself.
    ~AlarmOutputsPart() override;

    // WM_STOP_ALARM: the operator silenced the alarms.
    void StopAlarmSound() override;

    void PlayAlarmSound(const std::string& file, int seconds) override;
    void AutoVideoPopup(uint32_t channelUniqueId) override;
    // Gives the pin of the alarmed channel on the shown map its alarm look.
    void FlashMapPin(uint32_t channelUniqueId) override;

    AlarmSoundThread& Sound() { return *m_sound; }
    AlarmVideoPopups& Popups() { return *m_popups; }

private:
    std::unique_ptr<AlarmSoundPlayer> m_player;
    std::unique_ptr<AlarmSoundThread> m_sound;
    std::unique_ptr<AlarmVideoPopups> m_popups;
    QWidget* m_frame;
};
