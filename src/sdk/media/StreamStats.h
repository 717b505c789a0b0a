#pragma once
#include <cstdint>
#include <deque>

namespace media {

// Received bit rate and video frame rate over a sliding window of packet arrivals.
class StreamStats {
public:
    explicit StreamStats(int64_t windowMs = 2000) : m_windowMs(windowMs) {}
    void addPacket(int64_t nowMs, int bytes, bool video);
    int kbps(int64_t nowMs) const;
    int fps(int64_t nowMs) const;
    void reset() { m_packets.clear(); }

private:
    struct Arrival {
        int64_t ms;
        int bytes;
        bool video;
    };
    void dropOld(int64_t nowMs);
    int64_t spanMs(int64_t nowMs) const;
    int64_t m_windowMs;
    std::deque<Arrival> m_packets;
};

}  // namespace media
