#pragma once
// The records of a device's event channel (see docs/device-protocol.md, "Device events"):
// one text line per record, "<type> key=value ...". Pure functions, so the parser can be
// tested as a table and fuzzed; nothing here touches a socket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devevents {

// Longest record with its line feed; a longer line is dropped whole.
constexpr std::size_t kMaxRecordBytes = 256;
// Channels are numbered from 1.
constexpr int kMaxChannel = 255;
constexpr std::size_t kMaxNameBytes = 63;

enum class AlarmKind { Motion, Event201, VideoLost, AlarmInput, Event301 };

// The library message code of an alarm kind (0x200, 0x201, 0x202, 0x203, 0x301).
int AlarmMessageCode(AlarmKind kind);
// "motion", "event201", "videolost", "alarmin", "event301".
const char* AlarmKindName(AlarmKind kind);
bool AlarmKindFromName(std::string_view name, AlarmKind& kind);

struct EventRecord {
    enum class Type { Hello, Alarm, Ping, Unknown };
    Type type = Type::Unknown;
    std::string name;  // hello: the device's name
    int channels = 0;  // hello: how many channels the device has
    int channel = 0;   // alarm: 1 .. kMaxChannel
    AlarmKind kind = AlarmKind::Motion;
    bool on = false;
};

enum class ParseResult { Ok, Malformed };

// One line without its line feed (a trailing carriage return is allowed). Unknown record
// types parse as Type::Unknown so a newer device can add records; unknown keys are skipped.
// A known record with a missing or bad field, a duplicate key, a control byte or an
// over-long line is Malformed; `why` then says what was wrong (for a trace line).
ParseResult ParseEventRecord(std::string_view line, EventRecord& record, std::string* why = nullptr);

// The line a device sends for an alarm, without the line feed.
std::string FormatAlarmRecord(int channel, AlarmKind kind, bool on);

// Cuts a byte stream into lines. A line that grows beyond kMaxRecordBytes is dropped up to
// its line feed and counted, so a peer that never sends a line feed cannot grow memory.
class LineReader {
public:
    // Appends the complete lines found in the bytes (without their line feeds) to `lines`.
    void Feed(const char* data, std::size_t size, std::vector<std::string>& lines);
    std::size_t OverlongDropped() const { return m_overlongDropped; }
    void Reset();

private:
    std::string m_partial;
    bool m_discarding = false;
    std::size_t m_overlongDropped = 0;
};

}  // namespace devevents
