#pragma once
// A hostile device's event channel: alarm records of the chosen kinds at a chosen rate or as
// fast as TCP takes them, with a share of garbage among them. Turned on and off by
//   GET /sim/flood?kinds=motion,event301&on=0|1|both&rate=N&garbage=PERCENT   (rate 0: as fast as
//   the connection takes them; both: on and off in turn)
//   GET /sim/flood?stop=1
#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

struct SimEventFlood {
    static constexpr int kBoth = 2;

    bool active = false;
    std::vector<QByteArray> kinds;
    int on = 1;  // 0, 1 or kBoth
    int rate = 0;  // records a second; 0 as fast as the connection takes them
    int garbagePercent = 0;
    int channels = 1;

    // Reads a /sim/flood query; false with the reason in `why`.
    static bool Parse(const QByteArray& query, int channelCount, SimEventFlood& flood, QByteArray& why);
    // Records number `first` to `first + count - 1` of the flood, one a line (garbage too is
    // ended by a line feed, so the stream goes on after it).
    QByteArray Records(std::uint64_t first, int count) const;
    // How many records are due `elapsedMs` after the connection's flood began, `sent` already sent;
    // at most `most`.
    int Due(std::int64_t elapsedMs, std::uint64_t sent, int most) const;
};
