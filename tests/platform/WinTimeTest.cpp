/*
 * Checks the conversions between local time, UTC and seconds since 1970, and the current-time
 * calls built on a replaceable clock. TzScope sets the zone for a block, so results do not depend
 * on the machine's own zone. A test that replaces the clock puts the system one back before its
 * expectations, since the source is shared by the whole process.
 */
#include "common/TzScope.h"
#include "platform/WinTime.h"

#include <gtest/gtest.h>

namespace {
// Leaves wDayOfWeek unset, so sameFields does not compare it.
SYSTEMTIME makeTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    SYSTEMTIME t;
    t.wYear = y; t.wMonth = mo; t.wDay = d; t.wHour = h; t.wMinute = mi; t.wSecond = s; t.wMilliseconds = ms;
    return t;
}
bool sameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}
}  // namespace

TEST(WinTime, LocalTimesFollowTheZoneAndItsDaylightSaving) {
    // POSIX zone strings count hours west of UTC as positive, so CET-1 lies east. Noon there in
    // January is 11:00 UTC, 1389787200 - 3600 = 1389783600; in July daylight saving makes it 10:00
    // UTC.
    struct Case { const char* zone; SYSTEMTIME local; int64_t seconds; } cases[] = {
        {"UTC0", makeTime(2014, 1, 15, 12, 0, 0), 1389787200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", makeTime(2014, 1, 15, 12, 0, 0), 1389783600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", makeTime(2014, 7, 1, 12, 0, 0), 1404208800},
        {"EST5EDT,M3.2.0,M11.1.0", makeTime(2014, 1, 15, 12, 0, 0), 1389805200},
        {"EST5EDT,M3.2.0,M11.1.0", makeTime(2014, 7, 1, 12, 0, 0), 1404230400},
        {"<+0545>-5:45", makeTime(2014, 1, 15, 12, 0, 0), 1389766500},
    };
    for (const auto& c : cases) {
        TzScope tz(c.zone);
        EXPECT_EQ(LocalTimeToSeconds(c.local), c.seconds) << c.zone;
        EXPECT_TRUE(sameFields(SecondsToLocalTime(c.seconds), c.local)) << c.zone;
        const SYSTEMTIME utc = LocalTimeToUtc(c.local);
        EXPECT_EQ(UtcTimeToSeconds(utc), c.seconds) << c.zone;
        EXPECT_TRUE(sameFields(UtcTimeToLocal(utc), c.local)) << c.zone;
        // UTC does not depend on the zone.
        EXPECT_TRUE(sameFields(SecondsToUtcTime(c.seconds), utc)) << c.zone;
    }
}

TEST(WinTime, ClockSeamDrivesCurrentTimes) {
    TzScope tz("EST5EDT,M3.2.0,M11.1.0");
    // The source returns milliseconds: the whole seconds become the date and time, the remaining
    // 250 become wMilliseconds.
    SetClockSource([] { return int64_t(1389787200) * 1000 + 250; });  // 2014-01-15 12:00:00.250 UTC
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    SetClockSource(nullptr);
    EXPECT_EQ(FormatSystemTime(local), "2014-01-15 07:00:00");
    EXPECT_EQ(FormatSystemTime(utc), "2014-01-15 12:00:00");
    EXPECT_EQ(local.wMilliseconds, 250);
    EXPECT_EQ(utc.wDayOfWeek, 3);  // a Wednesday
    EXPECT_GT(CurrentTimeSeconds(), 1389787200);  // the system clock is back
}

TEST(WinTime, TimesBefore1970KeepWholeSeconds) {
    TzScope tz("UTC0");
    // Division has to round down: -1500 ms is second -2 plus 500 ms. Rounding towards zero would
    // give second -1 and a remainder of -500.
    SetClockSource([] { return int64_t(-1500); });  // 1969-12-31 23:59:58.500
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    SetClockSource(nullptr);
    EXPECT_EQ(FormatSystemTime(utc), "1969-12-31 23:59:58");
    EXPECT_EQ(utc.wMilliseconds, 500);
}
