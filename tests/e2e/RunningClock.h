#pragma once
// The program's clock set to a given local day and time, running on from there as time passes.
#include "platform/WinTime.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>

inline void SetRunningClock(const QDate& day, int hour, int minute, int second = 0) {
    SYSTEMTIME t{};
    t.wYear = day.year(), t.wMonth = day.month(), t.wDay = day.day();
    t.wHour = hour, t.wMinute = minute, t.wSecond = second;
    const int64_t ms = LocalTimeToSeconds(t) * 1000;
    QElapsedTimer running;
    running.start();
    SetClockSource([ms, running] { return ms + running.elapsed(); });
}

// The day of the program's clock.
inline QDate ClockDay() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return QDate(t.wYear, t.wMonth, t.wDay);
}

// The last Monday up to today: near the real date, so the disk clean-up leaves the files alone.
inline QDate LastMonday() { return QDate::currentDate().addDays(-((QDate::currentDate().dayOfWeek() + 6) % 7)); }
