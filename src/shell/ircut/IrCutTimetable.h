#pragma once
// The timetable's timer step (every 30 s on the UI thread, timer 113 of the main frame):
// when the time of day crosses into or out of the window it starts a worker for the new
// mode at once, and while the mode stays it starts one again every five minutes, so cameras
// that were off line or restarted are brought back in line.
#include "shell/ircut/IrCutClock.h"
#include "shell/ircut/TaskConfig.h"

#include <functional>
#include <string>

class IrCutTimetable {
public:
    static constexpr qint64 kRepeatMs = 300000;
    static constexpr int kTimerId = 113;
    static constexpr int kTimerIntervalMs = 30000;

    // startTask: IrCutTask::StartIRcutTask of the main frame's worker.
    IrCutTimetable(IrCutClock clock, std::function<int(int wantedMode)> startTask);

    // Reads "TaskConfig.xml" (the file in the program folder unless a path is given);
    // 1 when its TimingTask element was found.
    int LoadTaskConfig(const std::string& path = std::string());
    void SetTaskConfig(const TaskConfig& config) { m_config = config; }
    const TaskConfig& Config() const { return m_config; }

    void OnTimer();

private:
    void StartFor(int wantedMode, bool* sentFlag, bool* otherFlag, qint64 now);

    IrCutClock m_clock;
    std::function<int(int)> m_startTask;
    TaskConfig m_config;
    bool m_insideSent = false;
    bool m_outsideSent = false;
    qint64 m_lastStartTick = 0;
};
