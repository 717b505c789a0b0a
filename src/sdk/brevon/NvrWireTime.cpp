#include "sdk/brevon/NvrWireTime.h"

namespace nvr {

// Subtracting the standard-time bias from the local calendar value taken with daylight
// saving off leaves exactly the fields counted as UTC, so that is what is computed.
std::uint32_t WireTimeOfFields(const SYSTEMTIME& local) {
    const std::int64_t seconds = UtcTimeToSeconds(local);
    return seconds < 0 ? 0u : static_cast<std::uint32_t>(seconds);
}

SYSTEMTIME FieldsOfWireTime(std::uint32_t wire) { return SecondsToUtcTime(wire); }

std::pair<std::uint32_t, std::uint32_t> WireDayRange(int year, int month, int day) {
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(year);
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    const std::uint32_t start = WireTimeOfFields(t);
    return {start, start + 86399};
}

}  // namespace nvr
