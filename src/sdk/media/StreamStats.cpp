#include "StreamStats.h"

#include <algorithm>

namespace media {

void StreamStats::addPacket(int64_t nowMs, int bytes, bool video) {
    m_packets.push_back({nowMs, bytes, video});
    dropOld(nowMs);
}

void StreamStats::dropOld(int64_t nowMs) {
    while (!m_packets.empty() && nowMs - m_packets.front().ms > m_windowMs) m_packets.pop_front();
}

// The rates are taken over the time the window really covers, so a stream that
// has just started does not read as slow.
int64_t StreamStats::spanMs(int64_t nowMs) const {
    if (m_packets.empty()) return 0;
    return std::max<int64_t>(nowMs - m_packets.front().ms, 1);
}

int StreamStats::kbps(int64_t nowMs) const {
    int64_t bits = 0, span = 0;
    for (const Arrival& a : m_packets)
        if (nowMs - a.ms <= m_windowMs) bits += int64_t(a.bytes) * 8;
    span = spanMs(nowMs);
    if (span < 200) span = std::max<int64_t>(span, 1000);  // too short to tell: count as one second
    return span ? int(bits / span) : 0;
}

int StreamStats::fps(int64_t nowMs) const {
    int frames = 0;
    int64_t first = -1;
    for (const Arrival& a : m_packets) {
        if (!a.video || nowMs - a.ms > m_windowMs) continue;
        if (first < 0) first = a.ms;
        ++frames;
    }
    if (frames < 2) return frames;
    // Frames between the first and the last arrival, over the time between them.
    int64_t last = first;
    for (const Arrival& a : m_packets)
        if (a.video) last = a.ms;
    int64_t span = last - first;
    if (span <= 0) return frames;
    return int(((frames - 1) * 1000 + span / 2) / span);
}

}  // namespace media
