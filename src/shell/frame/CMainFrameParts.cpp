// The handler parts the frame hands its messages and timers to. Each part is added once, when
// the frame is created; a part that needs another finds it through Parts().Find<T>().
#include "shell/alarms/AlarmHandler.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/ArmedEventWatchPart.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/devicelink/ChannelRecorder.h"
#include "shell/frame/ChannelViews.h"
#include "shell/devicelink/DeviceLinkEvents.h"
#include "shell/ircut/IrCutPart.h"
#include "shell/frame/JoystickPoll.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/PreviewGridEvents.h"
#include "shell/devicelink/ReachabilityCheck.h"
#include "shell/frame/ScreenLock.h"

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
    m_parts->Add(std::make_unique<JoystickPoll>(QLatin1String(JoystickPoll::kDevicePattern), &IsScreenLocked));
    m_parts->Add(std::make_unique<ScreenLock>(this));
    m_parts->Add(std::make_unique<AlarmHandler>(AlarmHandler::Services{Plans(), DlgInfo(), &App().m_sysConfig}));
    m_parts->Add(std::make_unique<ArmedEventWatchPart>(views));
}
