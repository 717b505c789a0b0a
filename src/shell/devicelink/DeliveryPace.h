#pragma once
// How soon a device's merged events go to the user-interface thread. A device that sends at a
// sane rate has its events delivered at once; one over its rate (more than `perSecond` records in
// the current or the last second) gets a delivery at most every `pauseMs`, so however it floods,
// it costs the UI thread a bounded share of its time and holds back no other device.
// Not thread-safe: its owner locks.
#include <cstdint>
#include <map>
#include <vector>

class DeliveryPace {
public:
    DeliveryPace(int perSecond, int pauseMs) : m_perSecond(perSecond), m_pauseMs(pauseMs) {}

    // One record of `device` at `nowMs` (a monotonic clock).
    void Count(uint32_t device, int64_t nowMs);
    // Whether the device's waiting entries may go now.
    bool Due(uint32_t device, int64_t nowMs) const;
    // The device's entries went at `nowMs`.
    void Delivered(uint32_t device, int64_t nowMs);
    // When the first of `devices` is due (nowMs when one is already).
    int64_t NextDueMs(const std::vector<uint32_t>& devices, int64_t nowMs) const;

private:
    struct Rate {
        int64_t secondStartMs = 0;
        int inSecond = 0;
        int lastSecond = 0;  // records of the second before, when it directly preceded
        int64_t deliveredMs = INT64_MIN / 2;
    };
    bool Over(const Rate& rate, int64_t nowMs) const;

    int m_perSecond;
    int m_pauseMs;
    std::map<uint32_t, Rate> m_rates;
};
