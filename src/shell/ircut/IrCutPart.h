#pragma once
// The frame's part that runs the IR-cut timetable: it reads "TaskConfig.xml" when the frame is
// created, lets timer 113 decide the wanted mode and start the worker, answers the worker's
// WM_IRCUT_REFRESH with the registry's on-line cameras, and stops the worker at shut-down.
#include "shell/ircut/IrCutClock.h"
#include "shell/frame/MainFrameEvents.h"

#include <memory>

class IrCutTask;
class IrCutTimetable;
class QObject;

class IrCutPart : public MainFrameEvents {
public:
    // frame receives the worker's WM_IRCUT_REFRESH.
    explicit IrCutPart(QObject* frame, IrCutClock clock = IrCutClock::System(),
                       int firstWaitMs = 5000);
    // Stops a running worker and joins it.
    ~IrCutPart() override;

    void OnTimerWork(int timerId) override;
    void OnIrCutRefresh() override;

    IrCutTimetable& Timetable() { return *m_timetable; }
    IrCutTask& Task() { return *m_task; }

private:
    std::unique_ptr<IrCutTask> m_task;
    std::unique_ptr<IrCutTimetable> m_timetable;
};
