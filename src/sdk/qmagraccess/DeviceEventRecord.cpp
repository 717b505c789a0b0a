/*
 * Turns the bytes of a device's event connection into checked records, and an alarm back into its
 * line. LineReader holds the unfinished line between reads and hands out whole lines;
 * ParseEventRecord takes one such line, splits it into key and value views and has the check for
 * its type fill the record. Names and message codes of alarm kinds come from one table, used in
 * both directions. Parsing keeps no state between calls, and its views point into the caller's
 * line, so what outlives the call is copied into the record.
 */
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <algorithm>
#include <array>
#include <map>

namespace devevents {

namespace {

struct KindEntry {
    AlarmKind kind;
    const char* name;
    int code;
};

// A new AlarmKind needs a row here: without one it takes the name and code of the first row, and
// its name is not recognised in a record.
constexpr std::array<KindEntry, 5> kKinds{{
    {AlarmKind::Motion, "motion", 0x200},
    {AlarmKind::Event201, "event201", 0x201},
    {AlarmKind::VideoLost, "videolost", 0x202},
    {AlarmKind::AlarmInput, "alarmin", 0x203},
    {AlarmKind::Event301, "event301", 0x301},
}};

const KindEntry& EntryOf(AlarmKind kind) {
    for (const KindEntry& entry : kKinds)
        if (entry.kind == kind) return entry;
    return kKinds[0];
}

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Plain decimal, no sign, within [low, high].
bool ParseBoundedNumber(std::string_view text, int low, int high, int& value) {
    // Four digits at most keep the sum far from overflowing an int. Leading zeros pass within that
    // length: "0007" is 7, "00007" is refused.
    if (text.empty() || text.size() > 4) return false;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < low || number > high) return false;
    value = number;
    return true;
}

// "type key=value key=value": printable ASCII only, tokens separated by spaces.
bool SplitFields(std::string_view line, std::string_view& type, std::map<std::string_view, std::string_view>& fields,
                 std::string* why) {
    // Compared as unsigned, since a byte above 0x7f may be negative as a plain char. A tab is
    // refused here too, so the space is the one separator.
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return Fail(why, "control or non-ASCII byte");
    std::size_t position = 0;
    bool first = true;
    while (position < line.size()) {
        if (line[position] == ' ') {
            ++position;
            continue;
        }
        // The last token has no space after it; min turns the "not found" position into the line's
        // end.
        const std::size_t end = std::min(line.find(' ', position), line.size());
        const std::string_view token = line.substr(position, end - position);
        position = end;
        if (first) {
            type = token;
            first = false;
            continue;
        }
        // Cut at the first equals sign: "name=a=b" gives the value "a=b". An empty value passes
        // here and is left to the field's own check.
        const std::size_t equals = token.find('=');
        if (equals == std::string_view::npos || equals == 0) return Fail(why, "field without key=value");
        // emplace keeps the first value and reports the second, so a repeated key fails even when
        // nobody reads that key.
        if (!fields.emplace(token.substr(0, equals), token.substr(equals + 1)).second)
            return Fail(why, "duplicate key");
    }
    if (first) return Fail(why, "empty record");
    return true;
}

bool ParseHello(const std::map<std::string_view, std::string_view>& fields, EventRecord& record, std::string* why) {
    const auto name = fields.find("name");
    const auto channels = fields.find("channels");
    if (name == fields.end() || name->second.empty() || name->second.size() > kMaxNameBytes)
        return Fail(why, "hello: bad name");
    if (channels == fields.end() || !ParseBoundedNumber(channels->second, 1, kMaxChannel, record.channels))
        return Fail(why, "hello: bad channels");
    record.name = std::string(name->second);
    return true;
}

bool ParseAlarm(const std::map<std::string_view, std::string_view>& fields, EventRecord& record, std::string* why) {
    const auto channel = fields.find("ch");
    const auto kind = fields.find("kind");
    const auto on = fields.find("on");
    // The channel is stored before the later fields are checked, so a failure below leaves the
    // record half filled; ParseEventRecord clears it.
    if (channel == fields.end() || !ParseBoundedNumber(channel->second, 1, kMaxChannel, record.channel))
        return Fail(why, "alarm: bad ch");
    if (kind == fields.end() || !AlarmKindFromName(kind->second, record.kind)) return Fail(why, "alarm: bad kind");
    if (on == fields.end() || (on->second != "0" && on->second != "1")) return Fail(why, "alarm: bad on");
    record.on = on->second == "1";
    return true;
}

}  // namespace

int AlarmMessageCode(AlarmKind kind) { return EntryOf(kind).code; }

const char* AlarmKindName(AlarmKind kind) { return EntryOf(kind).name; }

bool AlarmKindFromName(std::string_view name, AlarmKind& kind) {
    for (const KindEntry& entry : kKinds) {
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

ParseResult ParseEventRecord(std::string_view line, EventRecord& record, std::string* why) {
    record = EventRecord{};
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The 1 stands for the line feed already cut off: 255 characters pass, 256 do not.
    if (line.size() + 1 > kMaxRecordBytes) {
        Fail(why, "record too long");
        return ParseResult::Malformed;
    }
    // A line of spaces alone puts typeStart at its end and gives an empty first token, which goes
    // on to SplitFields and fails there as an empty record.
    const std::size_t typeStart = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view firstToken = line.substr(typeStart, line.find(' ', typeStart) - typeStart);
    // A newer device's own records are skipped whatever they hold.
    if (!firstToken.empty() && firstToken != "hello" && firstToken != "alarm" && firstToken != "ping")
        return ParseResult::Ok;
    std::string_view type;
    std::map<std::string_view, std::string_view> fields;
    if (!SplitFields(line, type, fields, why)) return ParseResult::Malformed;
    bool ok = true;
    if (type == "hello") {
        record.type = EventRecord::Type::Hello;
        ok = ParseHello(fields, record, why);
    } else if (type == "alarm") {
        record.type = EventRecord::Type::Alarm;
        ok = ParseAlarm(fields, record, why);
    } else if (type == "ping") {
        // A ping needs no fields, but any it carries have already had to pass SplitFields.
        record.type = EventRecord::Type::Ping;
    }
    if (!ok) {
        record = EventRecord{};
        return ParseResult::Malformed;
    }
    return ParseResult::Ok;
}

// The channel is written unchecked; the parser takes the line back only for 1 to kMaxChannel.
// Channel 3 with VideoLost on gives "alarm ch=3 kind=videolost on=1".
std::string FormatAlarmRecord(int channel, AlarmKind kind, bool on) {
    return "alarm ch=" + std::to_string(channel) + " kind=" + AlarmKindName(kind) + " on=" + (on ? "1" : "0");
}

// A record may arrive in pieces: "pi" and then "ng\n" yield one line, "ping", on the second call.
void LineReader::Feed(const char* data, std::size_t size, std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!m_discarding) lines.push_back(std::move(m_partial));
            // Also needed after the move above, which leaves the string in an unspecified state.
            m_partial.clear();
            m_discarding = false;
            continue;
        }
        if (m_discarding) continue;
        // With 254 bytes held one more is taken; with 255 the line is dropped. A carriage return
        // counts as a byte here.
        if (m_partial.size() + 2 > kMaxRecordBytes) {
            // Room is left for the line feed: a line of kMaxRecordBytes with it still fits.
            ++m_overlongDropped;
            m_partial.clear();
            m_discarding = true;
            continue;
        }
        m_partial.push_back(c);
    }
}

// Forgets the unfinished line so its start cannot join the first bytes of another stream. The
// count of dropped lines is kept.
void LineReader::Reset() {
    m_partial.clear();
    m_discarding = false;
}

}  // namespace devevents
