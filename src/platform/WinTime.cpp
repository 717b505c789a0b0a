/*
 * Converts between seconds since 1970 and calendar fields by way of the C library's tm, and reads
 * the present time from a replaceable clock. The functions that give the current time all go
 * through CurrentTimeMs, so a clock set by SetClockSource governs them together.
 */
#include "platform/WinTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_clockMutex;
std::function<int64_t()> g_clock;

// The calendar's year as the C library gives it, in 64 bits (tm_year may be far before year 0).
int64_t YearOf(const std::tm& tm) { return int64_t(tm.tm_year) + 1900; }

SYSTEMTIME fromTm(const std::tm& tm, int milliseconds) {
    SYSTEMTIME st;
    // A year the 16-bit field cannot hold is held at its nearest end, never wrapped: a time before
    // year 0 must not become one in the far future.
    st.wYear = static_cast<uint16_t>(std::clamp<int64_t>(YearOf(tm), 0, 0xFFFF));
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    st.wHour = static_cast<uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<uint16_t>(tm.tm_min);
    st.wSecond = static_cast<uint16_t>(tm.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(milliseconds);
    return st;
}

std::tm toTm(const SYSTEMTIME& st) {
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    // A negative value makes mktime find out from the zone's rules whether daylight saving
    // applies; the 0 left by the initialiser would claim standard time.
    tm.tm_isdst = -1;
    return tm;
}

// Rounds down where C++ division rounds towards zero: -1500 / 1000 is -1, but this gives -2. A
// time before 1970 thus keeps its milliseconds within 0..999, here -1500 + 2000 = 500.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void SetClockSource(std::function<int64_t()> nowMs) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(nowMs);
}

int64_t CurrentTimeMs() {
    {
        std::lock_guard lock(g_clockMutex);
        // The clock function runs with the lock held, so it must not call SetClockSource or
        // CurrentTimeMs itself.
        if (g_clock) return g_clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t CurrentTimeSeconds() { return floorDiv(CurrentTimeMs(), 1000); }

void GetLocalTime(SYSTEMTIME* time) {
    // Read once for both parts: two readings could fall on either side of a full second and pair
    // the old second with the new milliseconds.
    const int64_t ms = CurrentTimeMs();
    *time = SecondsToLocalTime(floorDiv(ms, 1000));
    time->wMilliseconds = static_cast<uint16_t>(ms - floorDiv(ms, 1000) * 1000);
}

void GetSystemTime(SYSTEMTIME* time) {
    const int64_t ms = CurrentTimeMs();
    *time = SecondsToUtcTime(floorDiv(ms, 1000));
    time->wMilliseconds = static_cast<uint16_t>(ms - floorDiv(ms, 1000) * 1000);
}

SYSTEMTIME SecondsToLocalTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromTm(tm, 0);
}

SYSTEMTIME SecondsToUtcTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fromTm(tm, 0);
}

int64_t LocalTimeToSeconds(const SYSTEMTIME& local) {
    std::tm tm = toTm(local);
    // mktime carries fields beyond their range onwards, so 32 January counts as 1 February. It
    // returns -1 for a time it cannot represent.
    return static_cast<int64_t>(std::mktime(&tm));
}

int64_t UtcTimeToSeconds(const SYSTEMTIME& utc) {
    std::tm tm = toTm(utc);
    tm.tm_isdst = 0;
    return static_cast<int64_t>(timegm(&tm));
}

SYSTEMTIME LocalTimeToUtc(const SYSTEMTIME& local) {
    SYSTEMTIME utc = SecondsToUtcTime(LocalTimeToSeconds(local));
    // The way through whole seconds drops the milliseconds, so they are carried over by hand.
    utc.wMilliseconds = local.wMilliseconds;
    return utc;
}

SYSTEMTIME UtcTimeToLocal(const SYSTEMTIME& utc) {
    SYSTEMTIME local = SecondsToLocalTime(UtcTimeToSeconds(utc));
    local.wMilliseconds = utc.wMilliseconds;
    return local;
}

QString FormatSystemTime(const SYSTEMTIME& t) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond);
}
