#pragma once
// What alarm handling asks of the parts that make an alarm seen and heard: the alarm sound, the
// alarm video pop-up and the e-map pin. The parts that own them install themselves; until then
// (and in tests that install a recorder) the calls do nothing.
#include <cstdint>
#include <string>

class AlarmOutputs {
public:
    virtual ~AlarmOutputs() = default;
    // Rings the file for the given seconds (the sound thread plays it).
    virtual void PlayAlarmSound(const std::string& /*file*/, int /*seconds*/) {}
    virtual void StopAlarmSound() {}
    // Shows the channel's live video in a floating alarm window.
    virtual void AutoVideoPopup(uint32_t /*channelUniqueId*/) {}
    // Starts the alarm flashing of the channel's pin on the loaded map.
    virtual void FlashMapPin(uint32_t /*channelUniqueId*/) {}
};

// The installed outputs; never null (a do-nothing default).
AlarmOutputs& GetAlarmOutputs();
// Installs outputs the caller keeps alive; null restores the default.
void SetAlarmOutputs(AlarmOutputs* outputs);
