// The event channel's records: what a device may send and what is dropped.
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <gtest/gtest.h>

using namespace devevents;

namespace {

// One row of the parse table. For rows whose type is not Alarm, channel, kind and on are fillers:
// the loop leaves before comparing them.
struct RecordCase {
    const char* line;
    ParseResult result;
    EventRecord::Type type;
    int channel;
    AlarmKind kind;
    bool on;
};

TEST(DeviceEventRecord, ParsesEveryAlarmKindAndDropsMalformedRecords) {
    using T = EventRecord::Type;
    const ParseResult ok = ParseResult::Ok, bad = ParseResult::Malformed;
    // The rows mark the edges of the format. Channels 255 and 1 parse while 0 and 256 do not. Keys
    // may come in any order, with doubled spaces, an unknown key such as seq, or a trailing
    // carriage return. An unknown first word is still Ok, with type Unknown, but a repeated key, a
    // tab or a non-ASCII byte makes an alarm malformed.
    const RecordCase cases[] = {
        {"alarm ch=3 kind=motion on=1", ok, T::Alarm, 3, AlarmKind::Motion, true},
        {"alarm ch=1 kind=event201 on=0", ok, T::Alarm, 1, AlarmKind::Event201, false},
        {"alarm ch=255 kind=videolost on=1\r", ok, T::Alarm, 255, AlarmKind::VideoLost, true},
        {"alarm  on=1   kind=alarmin ch=16 seq=9", ok, T::Alarm, 16, AlarmKind::AlarmInput, true},
        {"alarm ch=2 kind=event301 on=1", ok, T::Alarm, 2, AlarmKind::Event301, true},
        {"ping", ok, T::Ping, 0, AlarmKind::Motion, false},
        {"status cpu=12 anything", ok, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=0 kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=256 kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=-1 kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=99999 kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3x kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=fire on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=motion on=2", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=motion", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 ch=4 kind=motion on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=motion on=1 =x", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=motion\ton=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"alarm ch=3 kind=mot\xc3\xa9 on=1", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"", bad, T::Unknown, 0, AlarmKind::Motion, false},
        {"   ", bad, T::Unknown, 0, AlarmKind::Motion, false},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh record for each row, so a type left over from the row before cannot satisfy the
        // check on a malformed line.
        EventRecord record;
        std::string why;
        EXPECT_EQ(ParseEventRecord(c.line, record, &why), c.result);
        EXPECT_EQ(record.type, c.type);
        // A refused line must also say why; the reason's wording is left open.
        if (c.result == bad) {
            EXPECT_FALSE(why.empty());
        }
        if (c.type != T::Alarm) continue;
        EXPECT_EQ(record.channel, c.channel);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.on, c.on);
    }
}

TEST(DeviceEventRecord, HelloNamesTheDeviceWithinBounds) {
    EventRecord record;
    ASSERT_EQ(ParseEventRecord("hello name=nvr1 channels=16", record), ParseResult::Ok);
    EXPECT_EQ(record.type, EventRecord::Type::Hello);
    EXPECT_EQ(record.name, "nvr1");
    EXPECT_EQ(record.channels, 16);
    // The name fails at 64 characters, zero channels are refused, and a hello without a name is
    // refused too. The record is reused here because only the result is checked.
    EXPECT_EQ(ParseEventRecord("hello name=" + std::string(64, 'n') + " channels=1", record), ParseResult::Malformed);
    EXPECT_EQ(ParseEventRecord("hello name=x channels=0", record), ParseResult::Malformed);
    EXPECT_EQ(ParseEventRecord("hello channels=4", record), ParseResult::Malformed);
}

TEST(DeviceEventRecord, RecordsAtTheLengthLimit) {
    const std::string head = "alarm ch=1 kind=motion on=1 pad=";
    // The head is 32 characters, so the padding brings the line to exactly kMaxRecordBytes - 1,
    // the longest that parses. The unknown key pad is ignored, which leaves length as the only
    // difference between this line and the refused one.
    const std::string longest = head + std::string(kMaxRecordBytes - 1 - head.size(), 'x');
    EventRecord record;
    EXPECT_EQ(ParseEventRecord(longest, record), ParseResult::Ok);
    EXPECT_EQ(ParseEventRecord(longest + "x", record), ParseResult::Malformed);
}

TEST(DeviceEventRecord, FormattedAlarmsParseBack) {
    // Ties the writer to the parser: a kind whose word is changed in only one of them fails here.
    for (AlarmKind kind : {AlarmKind::Motion, AlarmKind::Event201, AlarmKind::VideoLost, AlarmKind::AlarmInput,
                           AlarmKind::Event301}) {
        EventRecord record;
        ASSERT_EQ(ParseEventRecord(FormatAlarmRecord(7, kind, true), record), ParseResult::Ok);
        EXPECT_EQ(record.kind, kind);
        EXPECT_EQ(record.channel, 7);
    }
    // The codes are not one unbroken run: after 0x203 comes 0x301, so a code cannot be had by
    // adding a running index to 0x200.
    EXPECT_EQ(AlarmMessageCode(AlarmKind::Motion), 0x200);
    EXPECT_EQ(AlarmMessageCode(AlarmKind::Event201), 0x201);
    EXPECT_EQ(AlarmMessageCode(AlarmKind::VideoLost), 0x202);
    EXPECT_EQ(AlarmMessageCode(AlarmKind::AlarmInput), 0x203);
    EXPECT_EQ(AlarmMessageCode(AlarmKind::Event301), 0x301);
}

TEST(DeviceEventRecord, LineReaderJoinsSplitLinesAndDropsOverlongOnes) {
    // One reader serves the whole test because it keeps an unfinished line between calls. Feed
    // appends finished lines to the caller's list without clearing it, so the expected lists below
    // accumulate.
    LineReader reader;
    std::vector<std::string> lines;
    reader.Feed("pi", 2, lines);
    reader.Feed("ng\nalarm ch=1", 12, lines);
    ASSERT_EQ(lines, std::vector<std::string>{"ping"});
    const std::string flood(10000, 'a');  // a peer that never ends its line
    // The flood continues the unfinished alarm from the feed before, so both make one overlong
    // line, counted once. The next newline ends it, and the ping behind it is read normally.
    reader.Feed(flood.data(), flood.size(), lines);
    reader.Feed("\nping\n", 6, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"ping", "ping"}));
    EXPECT_EQ(reader.OverlongDropped(), 1u);
    // The reader's limit matches the parser's: kMaxRecordBytes - 1 bytes still pass, with the
    // newline not counted.
    const std::string exact(kMaxRecordBytes - 1, 'b');
    reader.Feed((exact + "\n").data(), exact.size() + 1, lines);
    EXPECT_EQ(lines.back(), exact);
}

}  // namespace
