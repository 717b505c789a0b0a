#pragma once
// Linux NVR times on the wire are local wall-clock fields counted as if they were UTC seconds:
// the recorder keeps no zone. The client sends the local calendar value of a time and reads
// the fields of a wire time back as a local time, so a recording made at 00:00 on the NVR
// shows 00:00 whatever the PC's zone or daylight saving.
#include "platform/WinTime.h"

#include <cstdint>
#include <utility>

namespace nvr {

std::uint32_t WireTimeOfFields(const SYSTEMTIME& local);
SYSTEMTIME FieldsOfWireTime(std::uint32_t wire);
// 00:00:00 and 23:59:59 of one day, as a Linux search asks for them.
std::pair<std::uint32_t, std::uint32_t> WireDayRange(int year, int month, int day);

}  // namespace nvr
