// The handler parts the frame hands its messages and timers to. Each part is added once, when
// the frame is created; a part that needs another finds it through Parts().Find<T>().
#include "shell/AlarmHandler.h"
#include "shell/AlarmOutputsPart.h"
#include "shell/AlarmPlanSchedules.h"
#include "shell/CMainFrame.h"
#include "shell/CVantrelApp.h"
#include "shell/ChannelRecorder.h"
#include "shell/ChannelViews.h"
#include "shell/DeviceLinkEvents.h"
#include "shell/IrCutPart.h"
#include "shell/JoystickPoll.h"
#include "shell/MainFrameEventList.h"
#include "shell/PreviewGridEvents.h"
#include "shell/ReachabilityCheck.h"
#include "shell/ScreenLock.h"

void CMainFrame::CreateEventParts() {
    // One line per part, in the order they should see each call.
    m_parts->Add(std::make_unique<PreviewGridEvents>());
    m_parts->Add(AlarmPlanSchedules::Loaded());
    const auto views = std::make_shared<ProgramChannelViews>([this] { return DlgInfo(); });
    m_parts->Add(std::make_unique<ChannelRecorder>(views, [this](int id) { return IsInSchedule(id); }));
    m_parts->Add(std::make_unique<DeviceLinkEvents>(this, views, *m_parts));
    m_parts->Add(std::make_unique<AlarmOutputsPart>(this));
    m_parts->Add(std::make_unique<ReachabilityCheck>(this));
    m_parts->Add(std::make_unique<IrCutPart>(this));
    m_parts->Add(std::make_unique<JoystickPoll>());
    m_parts->Add(std::make_unique<ScreenLock>(this));
    m_parts->Add(std::make_unique<AlarmHandler>(AlarmHandler::Services{Plans(), DlgInfo(), &App().m_sysConfig}));
}
