#pragma once
// Keeps the armed devices' event connections in line with the registry: checked every second
// (timer 114), so arming, disarming, deleting or editing a device from any window (tree menu,
// arming form, device page, restore) takes effect within a second, and at start once the
// devices are loaded. The check compares and opens or closes only what changed.
#include "devices/ArmedEventWatch.h"
#include "shell/frame/MainFrameEvents.h"

class ArmedEventWatchPart : public MainFrameEvents {
public:
    static constexpr int kSyncTimer = 114;

    void OnTimerWork(int timerId) override;
    const ArmedEventWatch& Watch() const { return m_watch; }

private:
    ArmedEventWatch m_watch;
};
