/*
 * Supplies the real clock: a steady tick for measuring intervals, which a change of the system
 * time does not disturb, and the local time.
 */
#include "shell/ircut/IrCutClock.h"

#include <QtCore/QDateTime>
#include <chrono>

IrCutClock IrCutClock::System() {
    IrCutClock clock;
    clock.tickMs = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    clock.timeOfDay = [] { return QTime::currentTime(); };
    return clock;
}
