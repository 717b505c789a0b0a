#include "shell/alarms/AlarmHandler.h"

#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "platform/ProgramDir.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmLog.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/AlarmPtzPreset.h"
#include "shell/alarms/AlarmRecordStart.h"
#include "shell/startup/SystemConfigRecord.h"

#include <chrono>
#include <thread>

AlarmHandler::AlarmHandler(Services services) : m_services(services) {}

void AlarmHandler::OnAlarmAction(std::shared_ptr<_tagALARM_UINT> alarm) {
    if (!alarm) return;
    if (alarm->AlarmType == ALARM_DISK) {
        HandleDiskAlarm(*alarm);
        return;
    }
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(alarm->DevUniqueID) : nullptr;
    if (!channel || !IsActedOn(*channel)) return;
    _ALARM_LINKAGE plan;  // no plan under the identifier: the defaults ask for nothing
    if (m_services.plans) m_services.plans->GetAlarmLinkage(alarm->TriggerID, plan);
    RunLinkage(*alarm, plan);
    LogAndList(*alarm);
}

bool AlarmHandler::IsActedOn(CIDevice& channel) const {
    CIDevice* device = channel.GetParent();
    const bool armed = (device && device->IsDefence()) || channel.IsDefence();
    if (!armed) return false;
    const int scheduleId = device ? device->GetScheduleID() : 0;
    if (scheduleId == 0) return true;  // armed at every hour
    return m_services.plans && m_services.plans->IsInSchedule(scheduleId);
}

void AlarmHandler::HandleDiskAlarm(const _tagALARM_UINT& alarm) {
    GetAlarmOutputs().PlayAlarmSound((GetProgramDir() + QStringLiteral("Sound/alarm3.wav")).toStdString(),
                                     kDiskAlarmRingSeconds);
    LogAndList(alarm);
}

void AlarmHandler::RunLinkage(const _tagALARM_UINT& alarm, const _ALARM_LINKAGE& plan) {
    const uint32_t channelId = alarm.DevUniqueID;
    GetAlarmOutputs().FlashMapPin(channelId);
    if (plan.AlarmRec) StartAlarmRecord(channelId, plan.AlarmRecTime, m_services.info);
    if (plan.AlarmSound) GetAlarmOutputs().PlayAlarmSound(plan.AlarmSoundFile.toStdString(), plan.RingTime);
    if (plan.AlarmPreview) GetAlarmOutputs().AutoVideoPopup(channelId);
    if (plan.Preset) CallPtzPreset(channelId, plan.Preset);
}

void AlarmHandler::LogAndList(const _tagALARM_UINT& alarm) {
    // A refused row has been reported; the operator still sees the alarm in the list.
    InsertAlarmLog(alarm);
    AddAlarmToList(alarm);
}

void AlarmHandler::OnTimerWork(int timerId) {
    if (timerId == kPurgeTimer) PurgeOldRecords();
    if (timerId == kAlarmUnitTimer) m_units.ReRaise(CurrentTimeSeconds(), ActionServer());
}

void AlarmHandler::PurgeOldRecords() {
    if (!m_services.config) return;
    const int alarmDays = m_services.config->AlarmLogSaved, logDays = m_services.config->OperateLogSaved;
    const int64_t now = CurrentTimeSeconds();
    m_purger.Start([alarmDays, logDays, now](const std::atomic<bool>& stopping) {
        PurgeBatches batches;
        // The UI thread's statements wait for at most one batch: keep each one short.
        batches.statementMs = 10;
        batches.afterBatch = [&stopping] {
            // A breath between batches, so a statement waiting for the lock gets it first.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !stopping.load();
        };
        // Rows queued before the tick are judged with the rest.
        LogServer().Flush();
        ::PurgeOldRecords(alarmDays, logDays, now, batches);
    });
}
