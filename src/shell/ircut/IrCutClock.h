#pragma once
// The clock the IR-cut timetable reads: a millisecond tick for its five-minute repeat and
// the local time of day for its window. Tests hand in their own.
#include <QtCore/QTime>
#include <functional>

struct IrCutClock {
    std::function<qint64()> tickMs;
    std::function<QTime()> timeOfDay;

    static IrCutClock System();
};
