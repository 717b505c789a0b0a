#pragma once
// Windows-style times. A SYSTEMTIME holds calendar fields; "local" means the zone of the TZ
// environment (with its daylight-saving rules), "UTC" the universal time. Seconds are seconds
// since 1970-01-01 00:00 UTC, as time_t counts them.
#include <QtCore/QString>
#include <cstdint>
#include <functional>

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;      // 1..12
    uint16_t wDayOfWeek = 0;  // 0 Sunday .. 6 Saturday
    uint16_t wDay = 0;        // 1..31
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The clock everything reads. Tests replace it (milliseconds since 1970 UTC); an empty
// function restores the system clock.
void SetClockSource(std::function<int64_t()> nowMs);
int64_t CurrentTimeMs();
int64_t CurrentTimeSeconds();

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC

SYSTEMTIME SecondsToLocalTime(int64_t seconds);
SYSTEMTIME SecondsToUtcTime(int64_t seconds);

// Reads the fields as a local time; whether daylight saving applies is left to the zone's
// rules, as the C library decides it. Milliseconds and the day of the week are ignored.
int64_t LocalTimeToSeconds(const SYSTEMTIME& local);
int64_t UtcTimeToSeconds(const SYSTEMTIME& utc);

SYSTEMTIME LocalTimeToUtc(const SYSTEMTIME& local);
SYSTEMTIME UtcTimeToLocal(const SYSTEMTIME& utc);

// "%04d-%02d-%02d %02d:%02d:%02d", the form of times in the database and the lists.
QString FormatSystemTime(const SYSTEMTIME& time);
