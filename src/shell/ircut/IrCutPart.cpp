#include "shell/ircut/IrCutPart.h"

#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Messages.h"
#include "shell/ircut/IrCutTask.h"
#include "shell/ircut/IrCutTimetable.h"

IrCutPart::IrCutPart(QObject* frame, IrCutClock clock, int firstWaitMs) {
    // The worker asks from its own thread; the message reaches the frame on the UI thread. The
    // worker is joined before the frame goes, so the pointer stays good while it runs.
    m_task = std::make_unique<IrCutTask>([frame] { PostMsg(frame, WM_IRCUT_REFRESH); }, firstWaitMs);
    m_timetable = std::make_unique<IrCutTimetable>(std::move(clock), [this](int mode) { return m_task->StartIRcutTask(mode); });
    m_timetable->LoadTaskConfig();
}

IrCutPart::~IrCutPart() { m_task->Shutdown(); }

void IrCutPart::OnTimerWork(int timerId) {
    if (timerId == IrCutTimetable::kTimerId) m_timetable->OnTimer();
}

void IrCutPart::OnIrCutRefresh() {
    if (g_pDeviceCache) m_task->SetTargets(IrCutTask::CollectTargets(*g_pDeviceCache));
    else m_task->SetTargets({});
}
