// The NVR record codec against byte fixtures written from the record layouts, not round trips.
#include "common/TzScope.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/brevon/NvrWireTime.h"

#include <gtest/gtest.h>

using namespace nvr;

namespace {

// Spaces only group the digits into fields for the reader and are dropped first, so "1400 0000"
// becomes the four bytes 14 00 00 00.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A record of `size` zero bytes with the given hex pieces written at their offsets.
QByteArray Fixture(int size, std::initializer_list<std::pair<int, const char*>> pieces) {
    QByteArray out(size, '\0');
    // Replacing exactly as many bytes as the piece holds keeps the record's size, so the offsets
    // of later pieces stay true.
    for (const auto& [offset, hex] : pieces) out.replace(offset, Hex(hex).size(), Hex(hex));
    return out;
}

// POSIX zone strings, whose sign is reversed: CST-8 lies eight hours ahead of UTC. The third has
// daylight saving from the second Sunday in March to the first in November, so May and July dates
// fall inside it.
const char* const kZones[] = {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0"};

SYSTEMTIME Day(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    SYSTEMTIME t;
    t.wYear = y, t.wMonth = m, t.wDay = d, t.wHour = h, t.wMinute = min, t.wSecond = s;
    return t;
}

}  // namespace

// Both header fields are little-endian 32-bit numbers: 840 is 0x348 and goes out as 48 03 00 00.
// The 0xFFFFFFFF case shows that decoding passes on a length as it stands, so judging its size is
// left to the caller.
TEST(NvrProtocol, HeadersAreLengthThenCommand) {
    struct Case { MsgHeader header; const char* hex; } cases[] = {
        {{840, kPcSearch}, "48030000 63000000"},
        {{20, kLinuxSearch}, "14000000 63000100"},
        {{0, kCancelSearch}, "00000000 57000000"},
        {{68, kOpenAnswer}, "44000000 65110000"},
        {{0xFFFFFFFF, kLinuxSearchBatch}, "ffffffff 66000100"},
    };
    for (const auto& c : cases) {
        const auto bytes = EncodeHeader(c.header);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8), Hex(c.hex)) << c.hex;
        EXPECT_EQ(DecodeHeader(AsBytes(Hex(c.hex))), c.header) << c.hex;
    }
    // Seven bytes, one short of a header, must give no header at all.
    EXPECT_FALSE(DecodeHeader(AsBytes(Hex("48030000 630000"))));
}

TEST(NvrProtocol, PcSearchRequestLayout) {
    // The 2 at offset 0 and the ffffffff at 824 have no counterpart in SearchRequest: the encoder
    // supplies them itself. The day is UTF-16 text, low byte first, reading 2015_05_18.
    const QByteArray fixture = Fixture(840, {{0, "02000000"},
                                             {516, "13000000"},
                                             {520, "03000000"},
                                             {524, "3200 3000 3100 3500 5f00 3000 3500 5f00 3100 3800"},
                                             {824, "ffffffff"}});
    const SearchRequest request{19, 3, SearchDayText(2015, 5, 18)};
    EXPECT_EQ(EncodeSearchRequest(request), fixture);
    EXPECT_EQ(DecodeSearchRequest(AsBytes(fixture)), request);
    // One send of 848 bytes: the header counts the body only.
    EXPECT_EQ(EncodeMessage(kPcSearch, fixture).left(8), Hex("48030000 63000000"));
    // One byte short of the 840 is refused, not read as a record with a missing tail.
    EXPECT_FALSE(DecodeSearchRequest(AsBytes(fixture.left(839))));
}

TEST(NvrProtocol, LinuxSearchAsksForTheDayInWireTimeInEveryZone) {
    // The first two numbers are 1431907200 and 1431993599, which are 86399 seconds apart: the
    // range ends at 23:59:59 of the same day, not at the next midnight. The bytes are the same for
    // each zone because wire time counts the wall clock as if it were UTC.
    const QByteArray fixture = Hex("802b5955 ff7c5a55 02000000 05000000 00000000");
    for (const char* zone : kZones) {
        TzScope tz(zone);
        const auto [start, end] = WireDayRange(2015, 5, 18);
        const LinuxSearchRequest request{start, end, 2, 5, 0};
        EXPECT_EQ(EncodeLinuxSearchRequest(request), fixture) << zone;
        EXPECT_EQ(DecodeLinuxSearchRequest(AsBytes(fixture)), request) << zone;
    }
}

TEST(NvrProtocol, WireTimeKeepsWallClockFieldsBothWays) {
    for (const char* zone : kZones) {
        TzScope tz(zone);
        // Summer in New York: daylight saving must not shift the fields by an hour.
        for (const SYSTEMTIME& t : {Day(2015, 5, 18), Day(2015, 12, 31, 23, 59, 59), Day(2024, 7, 1, 12, 30, 5)}) {
            const std::uint32_t wire = WireTimeOfFields(t);
            const SYSTEMTIME back = FieldsOfWireTime(wire);
            EXPECT_EQ(FormatSystemTime(back), FormatSystemTime(t)) << zone;
        }
        // The round trip above would also pass if both directions were shifted by the same amount.
        // This fixed number, midnight of that day counted as UTC, rules that out.
        EXPECT_EQ(WireTimeOfFields(Day(2015, 5, 18)), 1431907200u) << zone;
    }
}

TEST(NvrProtocol, LinuxRecordBecomesAListEntryWhateverTheZone) {
    // Name parts 1, 2, type 5, an unread u16, start 2015-05-18 00:00:00 and end 00:10:00 in wire
    // time, name parts 3 and 4, a span of 1 MiB.
    const QByteArray fixture = Hex("0100 0200 0500 ffff 802b5955 d82d5955 03000000 04000000 00010000 00011000");
    const auto record = DecodeLinuxFileRecord(AsBytes(fixture));
    ASSERT_TRUE(record);
    // The u16 at offset 6 is not kept when decoding, so encoding writes zero there and the
    // expected bytes are patched to match.
    EXPECT_EQ(EncodeLinuxFileRecord(*record), QByteArray(fixture).replace(6, 2, QByteArray(2, '\0')));
    for (const char* zone : kZones) {
        TzScope tz(zone);
        // The channel is passed in by the caller, since the record does not carry it; 7 here must
        // come back in the entry.
        const RemoteFileEntry entry = EntryFromLinuxRecord(*record, 7);
        EXPECT_EQ(entry.displayName, "20150518000000_20150518001000") << zone;
        EXPECT_EQ(entry.fileName, "1_2_3_4.h264");
        EXPECT_EQ(entry.recordType, 5u);
        EXPECT_EQ(entry.sourceKind, kLinuxNvr);
        EXPECT_EQ(entry.channel, 7u);
        EXPECT_EQ(entry.sourceCode, 0u);
        EXPECT_EQ(entry.index, 0u);
        // Wire time is not local time, so the entry's start has to be converted: read back as
        // local time it must show the record's own wall clock in each zone. The ten-minute length,
        // 600 seconds, must survive that conversion.
        EXPECT_EQ(FormatSystemTime(SecondsToLocalTime(entry.start)), "2015-05-18 00:00:00") << zone;
        EXPECT_EQ(entry.end - entry.start, 600);
        EXPECT_EQ(entry.size, 1048576u);
        EXPECT_EQ(SizeText(entry.size), "1.0 MB");
    }
}

TEST(NvrProtocol, LinuxBatchesTakeWholeRecordsOnly) {
    // The last two numbers are the span's start and end, here 10 and 5, for the backwards check
    // below: unsigned subtraction would give 4294967291. Encoded, the record takes 32 bytes.
    QByteArray record = EncodeLinuxFileRecord({1, 2, 19, 100, 200, 3, 4, 10, 5});
    // A partial record at the end is dropped without spoiling the whole ones before it, and an
    // empty or too short body gives an empty list, not an error.
    struct Case { QByteArray body; size_t records; } cases[] = {
        {QByteArray(), 0},
        {record.left(31), 0},
        {record + record + QByteArray(6, '\x7f'), 2},  // 70 bytes: the last 6 are ignored
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeLinuxBatch(AsBytes(c.body)).size(), c.records) << c.body.size();
    // A span that runs backwards announces no size rather than nearly 4 GB.
    EXPECT_EQ(LinuxFileSize(DecodeLinuxBatch(AsBytes(record))[0]), 0u);
}

TEST(NvrProtocol, FileEntryLayoutAndPcReplyKind) {
    // Two UTF-16 name fields of 776 and 520 bytes come first, then the numbers. The times at 1312
    // and 1320 are 64-bit and signed, unlike the 32-bit wire time of Linux records, so eight ff
    // bytes read as -1.
    const QByteArray fixture = Fixture(1340, {{0, "6100 6200"},           // "ab"
                                              {776, "6300 3a00 5c00 7800"},  // "c:\x"
                                              {1296, "aa860100"},            // 100010
                                              {1300, "02000000"},
                                              {1304, "03000000"},
                                              {1308, "04000000"},
                                              {1312, "802b595500000000"},
                                              {1320, "ffffffffffffffff"},
                                              {1328, "00001000"},
                                              {1332, "deadbeef"},
                                              {1336, "09000000"}});
    const RemoteFileEntry entry{"ab", "c:\\x", kDeviceFileSource, 2, kAccessDevice, 4, 1431907200, -1, 0x100000, 9};
    EXPECT_EQ(DecodeFileEntry(AsBytes(fixture)), entry);
    // The four bytes at 1332 have no field in the entry: decoding passes over them and encoding
    // leaves zeros.
    EXPECT_EQ(EncodeFileEntry(entry), QByteArray(fixture).replace(1332, 4, QByteArray(4, '\0')));
    // Whatever kind a server writes, a reply 102 lists a PC NVR file.
    QByteArray kindZero = fixture;
    kindZero.replace(1304, 4, QByteArray(4, '\0'));
    EXPECT_EQ(DecodePcSearchReply(AsBytes(kindZero))->sourceKind, kPcNvr);
    EXPECT_FALSE(DecodeFileEntry(AsBytes(fixture.left(1339))));
}

TEST(NvrProtocol, NamesWithoutTerminatorStopAtTheirFieldsEnd) {
    QByteArray fixture(1340, '\0');
    // Setting each second byte leaves the high bytes zero, which makes UTF-16 letters that fill
    // the field to its last unit: 776 bytes hold 388 of them, and the next 520 hold 260.
    for (int i = 0; i < 776; i += 2) fixture[i] = 'A';
    for (int i = 776; i < 1296; i += 2) fixture[i] = 'B';
    fixture[1296] = 'C';  // the next field must not leak into the name
    const auto entry = DecodeFileEntry(AsBytes(fixture));
    EXPECT_EQ(entry->displayName, QString(388, 'A'));
    EXPECT_EQ(entry->fileName, QString(260, 'B'));
    // Writing keeps the terminator inside the field.
    const QByteArray written = EncodeFileEntry({QString(500, 'x'), QString(500, 'y')});
    EXPECT_EQ(written.mid(774, 2), QByteArray(2, '\0'));
    EXPECT_EQ(written.mid(1294, 2), QByteArray(2, '\0'));
    EXPECT_EQ(DecodeFileEntry(AsBytes(written))->fileName.size(), kFileNameChars);
}

TEST(NvrProtocol, FileInfoLengthAndSeekLimits) {
    // Nine 32-bit numbers take 36 bytes and 32 more follow, 68 in all, the length the open
    // answer's header gives above. The 0x55 filling shows that the tail is ignored on reading;
    // encoding writes it as zeros.
    const QByteArray fixture = Hex("01000000 00a00f00 0a000000 0b000000 a8610000 0c000000 80070000 38040000 ee020000")
                                   .append(QByteArray(32, '\x55'));
    const FileInfo info{1, 0xFA000, 10, 11, 25000, 12, 1920, 1080, 750};
    EXPECT_EQ(DecodeFileInfo(AsBytes(fixture)), info);
    EXPECT_EQ(EncodeFileInfo(info), fixture.left(36) + QByteArray(32, '\0'));
    EXPECT_FALSE(DecodeFileInfo(AsBytes(fixture.left(64))));  // a 64-byte answer is no open

    FileInfo noRate = info;
    noRate.frameRate = 0;
    // The same field, last, is a frame number for a PC file and a number of seconds for a Linux
    // one, so the limit has to be judged with the right kind.
    FileInfo linux = info;
    linux.last = 30;
    // The frame rate is in thousandths, so 25000 means 25 fps. The limit itself is still inside:
    // 30 seconds make frame 750, equal to last. Read as a PC file, 700 seconds would be frame
    // 17500 and far outside.
    struct Case { const FileInfo* info; bool pc; std::uint32_t seconds; bool inside; } cases[] = {
        {&info, true, 30, true},     // 750 frames at 25 fps
        {&info, true, 31, false},    // 775 > 750: past the last frame
        {&noRate, true, 30, true},   // 0 counts as 25 fps
        {&linux, false, 30, true},   // a Linux file counts seconds
        {&linux, false, 31, false},
        {&info, false, 700, true},   // ... so its limit is not a frame number
    };
    for (const auto& c : cases) EXPECT_EQ(SeekInsideFile(*c.info, c.pc, c.seconds), c.inside) << c.seconds;
    // The length uses the same rules as the seek check: 750 frames at 25 fps give 30 seconds, also
    // when the rate is 0, while a Linux file's last is taken as it is.
    EXPECT_EQ(FileLengthSeconds(info, true), 30u);
    EXPECT_EQ(FileLengthSeconds(noRate, true), 30u);
    EXPECT_EQ(FileLengthSeconds(linux, false), 30u);
}

TEST(NvrProtocol, OpenDownloadFrameAndSeekBodies) {
    // A true flag gives UTF-16 and false one byte a character. Neither form has a terminator, so
    // the body's length alone tells where the name ends.
    EXPECT_EQ(EncodeOpenName("a_1.h264", true), Hex("6100 5f00 3100 2e00 6800 3200 3600 3400"));
    EXPECT_EQ(EncodeOpenName("a_1.h264", false), QByteArray("a_1.h264"));
    EXPECT_EQ(DecodeOpenName(AsBytes(Hex("6100 5f00 3100")), true), "a_1");

    // The folder goes, up to the last backslash, then everything from the first dot on, so a.b.c
    // becomes a.h264 and not a.b.h264. A name without a dot just gains the ending.
    struct NameCase { const char* entry; const char* download; } names[] = {
        {"D:\\VOV\\Record\\cam\\CH01_20150518.avi", "CH01_20150518.h264"},
        {"1_2_3_4.h264", "1_2_3_4.h264"},
        {"noext", "noext.h264"},
        {"a.b.c", "a.h264"},
    };
    for (const auto& n : names) EXPECT_EQ(DownloadName(n.entry), n.download) << n.entry;
    // The record has a fixed 516 bytes whatever the name's length: a leading 2 that the encoder
    // adds, then the UTF-16 name from offset 4 and zeros to the end.
    const QByteArray request = Fixture(516, {{0, "02000000"}, {4, "6100 2e00 6800 3200 3600 3400"}});
    EXPECT_EQ(EncodeDownloadRequest({"a.h264"}), request);
    EXPECT_EQ(DecodeDownloadRequest(AsBytes(request))->name, "a.h264");

    // The fifth number is signed, so d8ffffff reads as -40. Twelve zero bytes fill the header up
    // to 32.
    const QByteArray frame = Hex("01000000 34120000 01000000 07000000 d8ffffff 000000000000000000000000");
    const FrameHeader header{1, 0x1234, 1, 7, -40};
    EXPECT_EQ(EncodeFrameHeader(header), frame);
    EXPECT_EQ(DecodeFrameHeader(AsBytes(frame)), header);

    // Only the first four bytes carry the position, 90 being 0x5a; the body is still sent at its
    // full 16 bytes.
    EXPECT_EQ(EncodeSeekBody(90), Hex("5a000000 00000000 00000000 00000000"));
    EXPECT_EQ(DecodeSeekBody(AsBytes(Hex("5a000000 00000000 00000000 00000000"))), 90u);
    EXPECT_EQ(StartBody(), QByteArray(16, '\0'));
}

TEST(NvrProtocol, DownloadCompletesAtNinetyEightPercent) {
    // The limit is inclusive and nothing is rounded up: 98 of 100 is complete, but 979 of 1000, at
    // 97.9 percent, is not. A size of 0 does not count as complete even with 50 bytes received.
    struct Case { std::uint64_t received; std::uint32_t size; bool complete; } cases[] = {
        {97, 100, false}, {98, 100, true}, {100, 100, true}, {979, 1000, false}, {50, 0, false},
        {0xFFFFFFFFull * 99 / 100, 0xFFFFFFFF, true},  // no overflow near 4 GB
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadCompleteAtBreak(c.received, c.size), c.complete) << c.received;
}

