#pragma once
// Keeps the armed devices' event connections in line with the registry: checked every second
// (timer 114), so arming, disarming, deleting or editing a device from any window (tree menu,
// arming form, device page, restore) takes effect within a second, and at start once the
// devices are loaded. The check compares and opens or closes only what changed. A device that
// refuses the event login is told once (notification and log row naming it): its alarms do not
// arrive until its user name and password are put right.
#include "devices/ArmedEventWatch.h"
#include "shell/frame/MainFrameEvents.h"

#include <memory>

class ChannelViews;

class ArmedEventWatchPart : public MainFrameEvents {
public:
    static constexpr int kSyncTimer = 114;

    explicit ArmedEventWatchPart(std::shared_ptr<ChannelViews> views);
    void OnTimerWork(int timerId) override;
    const ArmedEventWatch& Watch() const { return m_watch; }
    void SetViews(std::shared_ptr<ChannelViews> views) { m_views = std::move(views); }

private:
    void TellRefusal(std::uint32_t deviceId);

    std::shared_ptr<ChannelViews> m_views;
    ArmedEventWatch m_watch;
};
