// Reading record file names, and the time-bar records of found and hand-opened files.
#include "common/TempDir.h"
#include "devices/TSearchFile.h"
#include "foundation/global.h"
#include "localplay/LocalRecordNames.h"
#include "platform/WinTime.h"
#include "qmavplayer/PlayerFixtures.h"

#include <gtest/gtest.h>

using namespace localplay;

namespace {

// Checks how a recording becomes a time-bar record, either from a search result or from a file
// picked by hand. The file name supplies device, channel and time of day; search results bring
// their own start and end, while opened files combine the name's time with the last-write date and
// a length in seconds. That length can be read from the AVI header, which the last test covers
// with files it writes itself. This helper turns local calendar fields into the seconds that
// search results carry.
int64_t Local(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME t;
    t.wYear = uint16_t(y);
    t.wMonth = uint16_t(mo);
    t.wDay = uint16_t(d);
    t.wHour = uint16_t(h);
    t.wMinute = uint16_t(mi);
    t.wSecond = uint16_t(s);
    return LocalTimeToSeconds(t);
}

// Field by field: the structure's padding byte is never written.
std::array<int, 6> TimeFields(const _recfile_time_t& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

TEST(LocalRecordNames, NamesAreReadAsTheRecorderWritesThem) {
    struct Case {
        const char* name;
        bool read;
        const char* device;
        int channel, hour, minute, second;
    };
    const Case cases[] = {
        {"CH01_10_12_1.avi", false, "", 0, 0, 0, 0},  // 16 characters
        {"CH01_10_12_12.avi", true, "CH01", 1, 10, 12, 12},
        {"192.0.2.10_CH03_08_00_05.avi", true, "192.0.2.10", 3, 8, 0, 5},
        // The recorder's own names: the port stands before the channel.
        {"127.0.0.1_554_CH02_23_59_58.avi", true, "127.0.0.1", 2, 23, 59, 58},
        {"10.0.0.1_8000_CH16_00_00_01.avi", true, "10.0.0.1", 16, 0, 0, 1},
        {"Front_CH03_08_00_05.avi", true, "Front", 3, 8, 0, 5},
        {"nounderscoreatall.avi", false, "", 0, 0, 0, 0},
        {"192.0.2.10_nounderscore.avi", false, "192.0.2.10", 0, 0, 0, 0},
        {"999.0.2.10_CH03_08_00_05.avi", true, "999.0.2.10", 3, 8, 0, 5},  // no address: kept whole
        {"clip_of_something.avi", true, "clip", 0, 0, 0, 0},  // the time does not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each row, so that fields the parser leaves alone cannot carry over
        // from the previous name.
        RecordName out;
        EXPECT_EQ(ParseRecordFileName(QString::fromLatin1(c.name), out), c.read);
        EXPECT_EQ(out.device, c.device);
        EXPECT_EQ(out.channel, c.channel);
        EXPECT_EQ((std::array{out.hour, out.minute, out.second}), (std::array{c.hour, c.minute, c.second}));
    }
}

TEST(LocalRecordNames, FoundFilesClampToTheirDayAndCountWholeMegabytes) {
    struct Case {
        int64_t start, end;
        uint32_t size;
        int kind;
        _recfile_time_t endShown;
        int megabytes;
        uint32_t colour;
    };
    // The first recording runs past midnight and is cut to 23:59:59 of its starting day. Sizes
    // round down: 1048575 bytes count as 0 MB, and one byte more makes 1.
    const Case cases[] = {
        {Local(2026, 12, 14, 23, 50, 0), Local(2026, 12, 15, 0, 10, 0), 1048575, RECORD_NORMAL,
         {2026, 12, 14, 23, 59, 59}, 0, 0xFFA346},
        {Local(2026, 12, 14, 10, 0, 0), Local(2026, 12, 14, 10, 5, 0), 1048576, RECORD_ALARM,
         {2026, 12, 14, 10, 5, 0}, 1, 0x0000FF},
    };
    for (const Case& c : cases) {
        SearchFileResult result;
        // Both rows use this name, though the second starts at 10:00; its expected end of 10:05
        // therefore has to come from EndTime, not from the name.
        result.FileName = "127.0.0.1_554_CH07_23_50_00.avi";
        result.Prefix = "127.0.0.1_554";
        result.FullPath = "/r/Normal/x(127.0.0.1_554)/2026_12_14/" + result.FileName;
        result.RecordKind = c.kind;
        result.StartTime = c.start;
        result.EndTime = c.end;
        result.Size = c.size;
        const _recfile_info_t info = FoundFileRecord(result);
        EXPECT_EQ(info.colour, c.colour);
        EXPECT_EQ(info.detail.recordType, c.kind);
        EXPECT_EQ(info.detail.sizeMB, c.megabytes);
        EXPECT_EQ(TimeFields(info.detail.end), TimeFields(c.endShown));
        // The device is taken from Prefix and keeps its port, unlike the device that
        // ParseRecordFileName returns.
        EXPECT_STREQ(info.detail.device, "127.0.0.1_554");
        EXPECT_EQ(info.detail.channel, 7);
        EXPECT_STREQ(info.detail.path, result.FullPath.toUtf8().constData());
    }
}

TEST(LocalRecordNames, HandOpenedFilesTakeTheirDayFromTheLastWriteAndTheirTypeFromTheName) {
    const QDateTime written(QDate(2026, 12, 14), QTime(23, 59, 0));
    // The name gives 23:50:00 and the length is 900 seconds, so the end is 00:05 on the 15th.
    // Unlike a found file, an opened one is not cut at midnight.
    const _recfile_info_t named = OpenedFileRecord("/x/192.0.2.10_CH03_23_50_00.avi", written, 5 << 20, 900);
    EXPECT_EQ(named.detail.recordType, 2);
    EXPECT_EQ(named.colour, kNormalSpanColour);
    EXPECT_EQ(named.detail.start.hour, 23);
    EXPECT_EQ(named.detail.end.day, 15);  // ends on the next day
    EXPECT_EQ(named.detail.end.minute, 5);
    EXPECT_EQ(named.detail.channel, 3);
    EXPECT_EQ(named.detail.sizeMB, 5);
    // A name that does not follow the recorder's pattern gets type 3, an empty device and a start
    // at hour 0 of the last-write day.
    const _recfile_info_t other = OpenedFileRecord("/x/holiday.avi", written, 0, 10);
    EXPECT_EQ(other.detail.recordType, 3);
    EXPECT_EQ(other.detail.start.hour, 0);
    EXPECT_EQ(other.detail.start.day, 14);
    EXPECT_STREQ(other.detail.device, "");
}

TEST(LocalRecordNames, LengthOfBothAviHeaderForms) {
    TempDir dir;
    // Both header forms must report the same ten seconds. Each pass writes a file of its own, and
    // a failed ASSERT ends the whole test, leaving the remaining form unchecked.
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "download converter" : "recorder");
        fixtures::Recording recording;
        recording.sound = fixtures::Sound::None;
        recording.downloadHeader = download;
        const QString path = dir.file(download ? "down.avi" : "rec.avi");
        ASSERT_TRUE(fixtures::WriteAvi(path, recording));
        // Starts at a value other than the expected one, so a call that succeeds without setting
        // it is noticed.
        int seconds = 0;
        ASSERT_TRUE(GetReocrdFileTotalTime(path, seconds));
        EXPECT_EQ(seconds, 10);
    }
}

}  // namespace
