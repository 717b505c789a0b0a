/*
 * Builds the text of an event flood by arithmetic on record numbers. Parse turns a query into
 * settings, Due works out from elapsed time and the count already sent how many records to make,
 * and Records makes them. A record depends only on its number and the settings, so the caller
 * keeps one running count per connection and gives it to both Due and Records.
 */
#include "SimEventFlood.h"

#include <civetweb.h>

#include <QtCore/QList>

#include <algorithm>

namespace {

const char* const kKnownKinds[] = {"motion", "event201", "videolost", "alarmin", "event301"};

// A missing value, or one too long for the buffer with its ending NUL, comes back empty.
QByteArray Value(const QByteArray& query, const char* name) {
    char value[256] = {};
    const int length = mg_get_var(query.constData(), static_cast<size_t>(query.size()), name, value, sizeof value);
    return length < 0 ? QByteArray() : QByteArray(value, length);
}

// A cheap, repeatable scramble of the record's number: the same flood sends the same garbage.
std::uint64_t Mix(std::uint64_t n) {
    n ^= n >> 33;
    n *= 0xff51afd7ed558ccdULL;
    n ^= n >> 33;
    return n;
}

QByteArray Garbage(std::uint64_t n) {
    const std::uint64_t bits = Mix(n);
    switch (bits % 4) {
    case 0: return "alarm ch=" + QByteArray::number(static_cast<qulonglong>(bits % 100000)) + " kind=motion on=1\n";
    case 1: return "alarm ch=1 kind=" + QByteArray::number(static_cast<qulonglong>(bits), 16) + " on=7\n";
    case 2: {
        QByteArray bytes(48, '\0');
        // The bytes come out as 1 to 255, so none is NUL; line feeds are blanked below to keep the
        // garbage to one line.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(Mix(n + static_cast<std::uint64_t>(i)) % 255 + 1);
        bytes.replace('\n', ' ');
        return bytes + '\n';
    }
    default: return QByteArray(static_cast<int>(bits % 2000) + 1, 'x') + '\n';
    }
}

}  // namespace

bool SimEventFlood::Parse(const QByteArray& query, int channelCount, SimEventFlood& flood, QByteArray& why) {
    SimEventFlood parsed;
    parsed.channels = std::max(1, channelCount);
    if (Value(query, "stop") == "1") {
        flood = parsed;
        return true;
    }
    // Splitting an empty value gives one empty item, so a query without kinds is refused here.
    // Records divides by kinds.size() and relies on that.
    for (const QByteArray& kind : Value(query, "kinds").split(',')) {
        if (std::none_of(std::begin(kKnownKinds), std::end(kKnownKinds), [&](const char* k) { return kind == k; })) {
            why = "unknown kind " + kind + "\n";
            return false;
        }
        parsed.kinds.push_back(kind);
    }
    const QByteArray on = Value(query, "on");
    parsed.on = on == "both" ? kBoth : on == "0" ? 0 : 1;
    bool ok = true;
    const QByteArray rate = Value(query, "rate");
    parsed.rate = rate.isEmpty() ? 0 : rate.toInt(&ok);
    const QByteArray garbage = Value(query, "garbage");
    bool garbageOk = true;
    parsed.garbagePercent = garbage.isEmpty() ? 0 : garbage.toInt(&garbageOk);
    if (!ok || !garbageOk || parsed.rate < 0 || parsed.garbagePercent < 0 || parsed.garbagePercent > 100) {
        why = "need rate>=0 and garbage=0..100\n";
        return false;
    }
    parsed.active = true;
    flood = parsed;
    return true;
}

QByteArray SimEventFlood::Records(std::uint64_t first, int count) const {
    QByteArray bytes;
    for (std::uint64_t n = first; n < first + static_cast<std::uint64_t>(count); ++n) {
        if (garbagePercent > 0 && static_cast<int>(Mix(n) % 100) < garbagePercent) {
            bytes += Garbage(n);
            continue;
        }
        // Kinds turn fastest, then channels, then on and off. With 2 kinds, 2 channels and kBoth,
        // records 0 and 1 are channel 1 on, 2 and 3 are channel 2 on, and 4 to 7 repeat them as
        // off.
        const QByteArray& kind = kinds[n % kinds.size()];
        const int channel = static_cast<int>(n / kinds.size() % static_cast<std::uint64_t>(channels)) + 1;
        const bool isOn = on == kBoth ? (n / kinds.size() / static_cast<std::uint64_t>(channels)) % 2 == 0 : on == 1;
        bytes += "alarm ch=" + QByteArray::number(channel) + " kind=" + kind + " on=" + (isOn ? "1" : "0") + "\n";
    }
    return bytes;
}

int SimEventFlood::Due(std::int64_t elapsedMs, std::uint64_t sent, int most) const {
    if (rate == 0) return most;
    // At 50 a second, 1000 ms in with 30 sent, 20 are due. A sender that fell behind catches up by
    // at most `most` a call.
    const auto due = static_cast<std::int64_t>(static_cast<long double>(rate) * elapsedMs / 1000) -
                     static_cast<std::int64_t>(sent);
    return static_cast<int>(std::clamp<std::int64_t>(due, 0, most));
}
