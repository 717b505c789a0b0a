#include "shell/devicelink/DeviceLinkEvents.h"

#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "devices/VtduMgr.h"
#include "foundation/TGlobal.h"
#include "platform/CodePage.h"
#include "platform/WinTime.h"
#include "sdk/media/IoDeadline.h"
#include "sdk/media/MediaTypes.h"
#include "shell/alarms/AlarmUnits.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/devicelink/ChannelRecorder.h"
#include "shell/frame/ChannelViews.h"
#include "shell/alarms/DeviceAlarmRecord.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/devicelink/DeviceMessageCallbacks.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/MainFrameEventList.h"
#include "trees/TreeHooks.h"

namespace {

constexpr int kLogDevices = 6;
constexpr int kLogPicture = 60003;
constexpr int kLogLink = 60004;
constexpr int kRecordStreamReconnecting = 4;
constexpr int kRecordWriteFailedText = 60131;  // event-text-ids: 60131
constexpr int kEventsMergedText = 60151;        // event-text-ids: 60151
constexpr int kEventFloodText = 60152;          // event-text-ids: 60152
constexpr int kEventsDroppedFloodText = 60155;  // event-text-ids: 60155
constexpr int kEventsDroppedText = 60156;       // event-text-ids: 60156

CIDevice* DeviceOf(CIDevice* channel) { return channel->GetParent() ? channel->GetParent() : channel; }

CIDevice* FindObject(uint32_t uniqueId) { return g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr; }

bool IsQmAlarmDevice(CIDevice* channel) {
    CIDevice* device = channel->GetParent() ? channel->GetParent() : channel;
    return device->IsPrivateModel();
}

}  // namespace

bool HasPublicTransferServer(CIDevice* channel) {
    CIDevice* device = channel && channel->GetParent() ? channel->GetParent() : channel;
    if (!device || device->GetVtduID() == 0) return false;
    VtduInfo server;
    return g_VtduMgr.Find(device->GetVtduID(), &server) == 0 && !server.SvrPublicNetworkIP.empty();
}

DeviceLinkEvents::DeviceLinkEvents(QObject* frame, std::shared_ptr<ChannelViews> views, MainFrameEventList& parts)
    // Reports of one kind from one device repeat no more often than the alarm worker acts on alarms.
    : m_views(std::move(views)), m_parts(parts), m_repeats(TActionServer::kRepeatMs), m_clock(&media::IoDeadline::nowMs) {
    SetDeviceMessageTarget(frame);
    CIDevice::SetMsgCallback(&DeviceMessageCallback);
    CIDevice::SetServerMsgCallback(&DvsServerMessageCallback);
}

DeviceLinkEvents::~DeviceLinkEvents() {
    CIDevice::SetMsgCallback(nullptr);
    CIDevice::SetServerMsgCallback(nullptr);
    SetDeviceMessageTarget(nullptr);
}

void DeviceLinkEvents::SetClock(std::function<int64_t()> clock) {
    m_clock = clock ? std::move(clock) : std::function<int64_t()>(&media::IoDeadline::nowMs);
}

ChannelRecorder* DeviceLinkEvents::Recorder() const { return m_parts.Find<ChannelRecorder>(); }
AlarmUnits* DeviceLinkEvents::Units() const { return m_parts.Find<AlarmUnits>(); }

void DeviceLinkEvents::OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& payload) {
    CIDevice* channel = FindObject(uniqueId);
    // The picture is on disk whether or not its channel is still listed.
    if (msg == WM_DEV_SHOT_FINISHED) return OnShotFinished(channel, AnsiToWide(payload));
    if (!channel) return;
    switch (msg) {
    case WM_DEV_LINK_OK: return OnDeviceLinkOk(channel);
    case WM_DEV_LINK_CONNECTING: return OnDeviceConnecting(channel);
    case WM_DEV_LINK_RECONNECT: return ReconnectVedioMsg(channel);
    case WM_DEV_LINK_FAILED: return OnDeviceLinkFailed(channel, payload);
    case WM_DEV_RECORD_BEGIN_ANOTHER: return OnAlarmRecordBegin(channel);
    case WM_DEV_RECORD_PACKET_FINISH_ANOTHER: return OnAlarmRecordFinish(channel);
    case WM_DEV_RECORD_WRITE_ERROR_ANOTHER: return OnAlarmRecordWriteError(channel, AnsiToWide(payload));
    // A merged event's second value counts the records merged into it.
    case WM_DEV_EVENT_301: return OnDeviceEvent301(channel, value);
    case WM_DEV_EVENT_FLOOD: return OnDeviceEventFlood(channel);
    case WM_DEV_EVENTS_DROPPED: return OnDeviceEventsDropped(channel, value);
    case WM_DEV_MOTION_DETECT:
    case WM_DEV_EVENT_201:
    case WM_DEV_VIDEO_LOST:
    case WM_DEV_ALARM_INPUT: return RaiseDeviceAlarm(msg, channel, payload);
    default: return;
    }
}

void DeviceLinkEvents::SetRecordStreamState(uint32_t channelId, int state) {
    CIDevice* channel = FindObject(channelId);
    // A stopped record stream's last state can arrive after the stop: it must not bring back a
    // recording state (the recording list would show a channel that no longer records).
    if (!channel || !channel->IsRecordStreamRecording()) return;
    channel->SetRecording(state);
    if (state != kRecordStreamReconnecting || !HasPublicTransferServer(channel)) return;
    // Behind a transfer server the record connection does not come back by itself: it opens
    // anew, for the recording and every window that shares it.
    GetTreeHooks().restartChannelStreams(channel);
}

void DeviceLinkEvents::ClearPendingAlarm(uint32_t uniqueId) {
    CIDevice* channel = FindObject(uniqueId);
    if (!channel || !IsQmAlarmDevice(channel)) return;
    if (AlarmUnits* units = Units()) units->RemoveAlarmUnit(static_cast<int>(uniqueId));
}

void DeviceLinkEvents::OnDeviceLinkOk(CIDevice* channel) {
    if (!channel->IsConnected()) return;  // a late report of a stream already closed
    m_views->ChangeChIcon(channel, VIEW_CONNECTED, 1);
    Report(kLogLink, DeviceEventLine(60111, DeviceTag::Of(channel)));
    m_views->SetWindowState(channel, VIEW_CONNECTED, 1);
    if (channel->GetRecScheduleID() != 0)
        if (ChannelRecorder* recorder = Recorder()) recorder->ApplyRecordSchedule(channel);
}

void DeviceLinkEvents::OnDeviceConnecting(CIDevice* channel) {
    if (!channel->IsConnected()) return;
    m_views->ChangeChIcon(channel, VIEW_CONNECTING, 1);
    m_views->SetWindowState(channel, VIEW_CONNECTING, 1);
}

void DeviceLinkEvents::ReconnectVedioMsg(CIDevice* channel) {
    if (!channel->IsConnected()) return;
    EndAlarmRecordingOnLinkLoss(channel);
    if (HasPublicTransferServer(channel)) {
        GetTreeHooks().restartChannelStreams(channel);
        return;
    }
    m_views->ChangeChIcon(channel, VIEW_RECONNECTING, 1);
    m_views->SetWindowState(channel, VIEW_RECONNECTING, 1);
}

// event-text-ids: 60112, 60115
void DeviceLinkEvents::OnDeviceLinkFailed(CIDevice* channel, const std::string& why) {
    // An NVR that did not answer its question about the camera is told apart from a stream that failed.
    const int text = why == media::kLinkFailedAskingFirst ? 60115 : 60112;
    Report(kLogLink, DeviceEventLine(text, DeviceTag::Of(channel)));
    m_views->SetWindowState(channel, VIEW_LINK_FAILED, 1);
    // Told last, so the notice that stays says what became of the recording.
    EndAlarmRecordingOnLinkLoss(channel);
}

void DeviceLinkEvents::OnAlarmRecordBegin(CIDevice* channel) {
    if (ChannelRecorder* recorder = Recorder()) recorder->OnAlarmRecordBegun(channel);
}

void DeviceLinkEvents::OnAlarmRecordFinish(CIDevice* channel) {
    if (ChannelRecorder* recorder = Recorder()) recorder->EndAlarmRecording(channel, ChannelRecorder::AlarmEnd::Finished);
}

void DeviceLinkEvents::OnAlarmRecordWriteError(CIDevice* channel, const QString& fileName) {
    if (ChannelRecorder* recorder = Recorder())
        recorder->EndAlarmRecording(channel, ChannelRecorder::AlarmEnd::WriteError, fileName);
}

// The alarm recording's stream lost its link: that recording ends now, so a later alarm can
// start a new one instead of waiting on a stream that may never come back.
void DeviceLinkEvents::EndAlarmRecordingOnLinkLoss(CIDevice* channel) {
    if (!channel->HasAlarmRecordRunning()) return;
    if (ChannelRecorder* recorder = Recorder()) recorder->EndAlarmRecording(channel, ChannelRecorder::AlarmEnd::LinkLost);
}

void DeviceLinkEvents::OnShotFinished(CIDevice* channel, const QString& picturePath) {
    if (channel) {
        const QString line = DeviceEventLine(60108, DeviceTag::Of(channel));
        LogServer().WriteLog(kLogDevices, kLogPicture, line);
        m_views->ShowInfo(line + picturePath);
    }
    if (App().m_sysConfig.ShowPicture) m_views->PopupPicture(picturePath);
}

void DeviceLinkEvents::OnDeviceEvent301(CIDevice* channel, long long folded) {
    ReportRepeating(channel, kLogPicture, 60109, folded);
}

void DeviceLinkEvents::OnDeviceEventFlood(CIDevice* channel) {
    if (!m_floodTold.insert(DeviceOf(channel)->GetUniqueID()).second) return;
    Report(kLogLink, DeviceEventLine(kEventFloodText, DeviceTag::Of(channel)));
}

void DeviceLinkEvents::OnDeviceEventsDropped(CIDevice* channel, long long dropped) {
    if (!m_dropTold.insert(DeviceOf(channel)->GetUniqueID()).second) return;
    Report(kLogLink, DeviceEventLine(kEventsDroppedFloodText, DeviceTag::Of(channel)) + QStringLiteral(" (") +
                         EventText(kEventsDroppedText) + QString::number(dropped) + ')');
}

void DeviceLinkEvents::RaiseDeviceAlarm(unsigned msg, CIDevice* channel, const std::string& alarmState) {
    const std::optional<_tagALARM_UINT> alarm =
        BuildDeviceAlarm(msg, channel, alarmState, CurrentUser().name, CurrentTimeSeconds());
    if (!alarm) return;
    const int key = static_cast<int>(channel->GetUniqueID());
    if (AlarmUnits* units = Units()) {
        if (alarm->RepeatState == ALARM_ACTIVE) units->AddAlarmUnit(*alarm, key);
        if (alarm->RepeatState == ALARM_ENDED) units->RemoveAlarmUnit(key);
    }
    ActionServer().PostAlarm(*alarm);
}

void DeviceLinkEvents::ReportRepeating(CIDevice* channel, int subtype, int textCode, long long folded) {
    m_repeatSubtypes[textCode] = subtype;
    const long long standsFor =
        m_repeats.Admit(DeviceOf(channel)->GetUniqueID(), textCode, m_clock(), folded, channel->GetUniqueID());
    if (standsFor > 0) ReportRepeated(channel, textCode, standsFor);
}

void DeviceLinkEvents::ReportRepeated(CIDevice* channel, int textCode, long long standsFor) {
    QString line = DeviceEventLine(textCode, DeviceTag::Of(channel));
    if (standsFor > 1) line += QStringLiteral(" (") + EventText(kEventsMergedText) + QString::number(standsFor) + ')';
    Report(m_repeatSubtypes[textCode], line);
}

void DeviceLinkEvents::OnTimerWork(int timerId) {
    if (timerId != kRepeatTimer) return;
    for (const EventRepeatFilter::Owed& owed : m_repeats.TakeOwed(m_clock())) {
        // The channel that raised the last of them names the row; a deleted one's count goes with it.
        if (CIDevice* channel = FindObject(owed.source)) ReportRepeated(channel, owed.kind, owed.count);
    }
}

void DeviceLinkEvents::Report(int subtype, const QString& text) {
    LogServer().WriteLog(kLogDevices, subtype, text);
    m_views->ShowInfo(text);
}
