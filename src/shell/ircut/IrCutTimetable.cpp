/*
 * Decides on each timer step which IR-cut mode is due and whether to start a worker for it. The
 * time of day picks the mode through TaskConfig, while the tick measures the time since the last
 * start. Two flags remember which side of the window has already had its start.
 */
#include "shell/ircut/IrCutTimetable.h"

#include "platform/CodePage.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"

IrCutTimetable::IrCutTimetable(IrCutClock clock, std::function<int(int)> startTask)
    : m_clock(std::move(clock)), m_startTask(std::move(startTask)) {}

int IrCutTimetable::LoadTaskConfig(const std::string& path) {
    const std::string file = path.empty() ? WideToAnsi(GetProgramDir()) + "TaskConfig.xml" : path;
    return m_config.Load(file) ? 1 : 0;
}

void IrCutTimetable::OnTimer() {
    if (!m_config.enabled) return;
    const qint64 now = m_clock.tickMs();
    const QTime time = m_clock.timeOfDay();
    const int mode = m_config.WantedMode(time.hour() * 60 + time.minute());
    VTRACE("TIMER_TASK_EXEC(MODE=%d):%02d:%02d:%02d\n", mode, time.hour(), time.minute(), time.second());
    if (mode == TaskConfig::kModeInside) StartFor(mode, &m_insideSent, &m_outsideSent, now);
    else StartFor(mode, &m_outsideSent, &m_insideSent, now);
}

// Clearing the other side's flag makes the next crossing start at once, whatever the repeat
// interval says.
void IrCutTimetable::StartFor(int wantedMode, bool* sentFlag, bool* otherFlag, qint64 now) {
    *otherFlag = false;
    // A start refused because a worker still runs counts as a start for the repeat.
    if (!*sentFlag) {
        m_startTask(wantedMode);
        // The tick is read afresh after the start, so the interval runs from the end of the call.
        m_lastStartTick = m_clock.tickMs();
        *sentFlag = true;
    } else if (now - m_lastStartTick > kRepeatMs) {
        m_startTask(wantedMode);
        m_lastStartTick = now;
    }
}
