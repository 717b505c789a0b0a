// The main frame's message dispatch: every private message another thread or window posts to
// the frame, and what the frame does with it.
#include "devices/CIDevice.h"
#include "devices/RecordDiskTexts.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "shell/dialogs/CDlgInfo.h"
#include "Style/CMyMenu.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/ChannelViews.h"
#include "platform/CodePage.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/devicelink/DeviceMessageCallbacks.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/MainFrameEvents.h"
#include "shell/frame/TChildView.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QSystemTrayIcon>

namespace {

constexpr LPARAM kLeftDoubleClick = 0x203;
constexpr LPARAM kRightButtonDown = 0x204;

bool IsRecordStreamId(WPARAM id) { return (id & kRecordStreamIdBit) != 0; }

CIDevice* FindObject(uint32_t objectId) {
    TDeviceCache* cache = App().m_pDeviceCache.get();
    return cache ? cache->FindDevice(objectId) : nullptr;
}

// The channel's window shows the stream the messages came from: the recording's, or one that
// reports as the record stream whoever holds it now.
bool WindowHoldsStreamOf(WPARAM id, uint32_t objectId) {
    CIDevice* channel = FindObject(objectId);
    if (!channel) return false;
    return channel->WindowSharesRecordStream() ||
           (IsRecordStreamId(id) && channel->WindowHoldsStreamReportingAsRecord());
}

// The stream of the messages is the recording's: one opened with the record-stream bit, or the
// view's stream type when the recording holds that (it carries no bit then).
bool IsRecordingsStream(WPARAM id, uint32_t objectId) {
    if (IsRecordStreamId(id)) return true;
    CIDevice* channel = FindObject(objectId);
    return channel && channel->RecordRunsOnViewType();
}

// The record-stream state each link or record message sets.
int RecordStreamState(unsigned msg) {
    switch (msg) {
    case WM_DEV_LINK_OK: return 2;
    case WM_DEV_LINK_CONNECTING: return 1;
    case WM_DEV_LINK_RECONNECT: return 4;
    case WM_DEV_LINK_FAILED: return 3;
    case WM_DEV_RECORD_BEGIN: return 6;
    case WM_DEV_RECORD_PACKET_FINISH:
    case WM_DEV_RECORD_WRITE_ERROR: return 2;
    default: return 0;
    }
}

std::string FileNameOf(const MsgEvent& msg) {
    if (auto name = msg.payload<std::string>()) return *name;
    return std::string();
}

}  // namespace

LPARAM CMainFrame::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    case WM_TASKBAR_CREATED:
        // The shell came back: show the tray icon again.
        if (m_tray) {
            m_tray->hide();
            m_tray->show();
        }
        return 0;
    case WM_COMMAND:
        OnCommand(int(msg.wParam()));
        return 0;
    case WM_TRAY_NOTIFY:
        if (msg.lParam() == kLeftDoubleClick) OnTrayShow();
        if (msg.lParam() == kRightButtonDown) ShowTrayMenu();
        return 0;
    case WM_ALARM_ACTION:
        if (auto alarm = msg.payload<_tagALARM_UINT>()) m_events->OnAlarmAction(alarm);
        return 1;
    case WM_DISK_STOP_RECORD:
        if (msg.wParam() == WPARAM(TDiskServer::kStopReserveUnmet)) ReportReserveUnmet();
        RaiseDiskAlarm();
        m_events->StopAllDeviceRecord();
        return 0;
    case WM_DISK_RESTART_RECORD:
        OnDiskRestartRecord();
        return 0;
    case WM_DISK_ABSENT:
        ReportDiskAbsent(QChar(char16_t(msg.wParam())));
        return 0;
    case WM_STOP_ALARM:
        m_events->StopAlarmSound();
        return 0;
    case WM_PING_RESULT:
        m_events->OnPingResult(msg.wParam() == 1);
        return 0;
    case WM_IRCUT_REFRESH:
        m_events->OnIrCutRefresh();
        return 0;
    case WM_RECORD_STREAM_CHANGED:
        CIDevice::SetRecordStreamType(App().m_sysConfig.RecordStreamType);
        m_events->ReStartRecord();
        return 0;
    case WM_CHANGE_LAYOUT:
        return SendMsg(m_wndView, WM_CHANGE_LAYOUT, msg.wParam(), msg.lParam());  // the view's grid switches
    case WM_FRAME_READY:
        SendMsg(m_wndView, WM_VIEW_READY);
        return 1;
    case WM_DEV_LINK_OK:
    case WM_DEV_LINK_CONNECTING:
    case WM_DEV_LINK_RECONNECT:
    case WM_DEV_LINK_FAILED:
    case WM_DEV_RECORD_BEGIN:
    case WM_DEV_RECORD_WRITE_ERROR:
    case WM_DEV_RECORD_PACKET_FINISH:
    case WM_DEV_RECORD_BEGIN_ANOTHER:
    case WM_DEV_RECORD_WRITE_ERROR_ANOTHER:
    case WM_DEV_RECORD_PACKET_FINISH_ANOTHER:
    case WM_DEV_MOTION_DETECT:
    case WM_DEV_EVENT_201:
    case WM_DEV_VIDEO_LOST:
    case WM_DEV_ALARM_INPUT:
    case WM_DEV_SHOT_FINISHED:
    case WM_DEV_EVENT_301:
    case WM_DEV_EVENT_FLOOD:
    case WM_DEV_EVENTS_DROPPED:
        return OnDeviceMessage(msg);
    case WM_DEV_EVENTS_QUEUED:
        DeliverQueuedDeviceEvents(this, [this](const MsgEvent& event) { OnDeviceMessage(event); });
        return 0;
    default:
        return 0;
    }
}

LPARAM CMainFrame::OnDeviceMessage(const MsgEvent& msg) {
    const unsigned number = msg.message();
    const WPARAM id = msg.wParam();
    // A record-stream identifier is the channel's identifier with one bit added; taking that bit
    // away (rather than keeping the low 16 bits) finds the channel whatever its identifier.
    const uint32_t objectId = static_cast<uint32_t>(id & ~WPARAM(kRecordStreamIdBit));
    // A pending alarm belongs to the live connection; the record stream's link says nothing of it.
    if ((number == WM_DEV_LINK_RECONNECT || number == WM_DEV_LINK_FAILED) && !IsRecordStreamId(id))
        m_events->ClearPendingAlarm(objectId);

    const int streamState = RecordStreamState(number);
    const bool recordMessage = number == WM_DEV_RECORD_BEGIN || number == WM_DEV_RECORD_PACKET_FINISH ||
                               number == WM_DEV_RECORD_WRITE_ERROR;
    if (streamState && IsRecordingsStream(id, objectId)) {
        m_events->SetRecordStreamState(objectId, streamState);
        if (number == WM_DEV_LINK_FAILED) m_events->OnRecordStreamLinkFailed(objectId, FileNameOf(msg));
        // A window on the stream hears its link as a window that opened its own stream does,
        // whoever opened it; once the window lets it go, the link is the recording's alone.
        if (!recordMessage && !WindowHoldsStreamOf(id, objectId)) return 0;
    } else if (recordMessage) {
        m_events->SetRecordStreamState(objectId, streamState);
    }

    // A local playback capture belongs to no device: no log entry, no notification.
    if (number == WM_DEV_SHOT_FINISHED && id == 0) {
        if (App().m_sysConfig.ShowPicture) ProgramChannelViews(nullptr).PopupPicture(AnsiToWide(FileNameOf(msg)));
        return 0;
    }
    TDeviceCache* cache = App().m_pDeviceCache.get();
    // An object the registry no longer knows ends here; a captured picture still shows.
    if ((!cache || !cache->FindDevice(objectId)) && number != WM_DEV_SHOT_FINISHED) return 0;

    const std::string fileName = FileNameOf(msg);
    if (number == WM_DEV_RECORD_PACKET_FINISH) {
        // The whole name: a long record path refused here would end the recording after its
        // first file.
        m_events->OnRecordPacketFinish(objectId, fileName.c_str());
        return 0;
    }
    m_events->OnDeviceEvent(number, objectId, msg.lParam(), fileName);
    return 0;
}

void CMainFrame::RaiseDiskAlarm() {
    _tagALARM_UINT alarm;
    alarm.time = QDateTime::currentSecsSinceEpoch();
    alarm.DevUniqueID = 0;
    alarm.AlarmType = ALARM_DISK;
    alarm.TriggerID = -1;
    alarm.AlarmTypeText = GetLangText(10710);
    alarm.Source = alarm.AlarmTypeText;
    alarm.UserName = CurrentUser().name;
    ActionServer().PostAlarm(alarm);
}

// Deleting old recordings cannot make room (the disk is full of other files): the operator
// must know why recording stopped although the settings say to delete the oldest.
void CMainFrame::ReportReserveUnmet() {
    const QString text = EventText(60132);  // event-text-ids: 60132
    LogServer().WriteLog(6, 60132, text);
    if (m_pDlgInfo) m_pDlgInfo->ShowInfo(0, text, QString());
}

// A record disk whose folder is missing (its disk not mounted) takes no recordings until it is
// back: the operator learns which, once.
void CMainFrame::ReportDiskAbsent(QChar letter) {
    const QString text = RecordDiskAbsentText(letter);
    LogServer().WriteLog(LOG_TYPE_DEVICE, kRecordDiskAbsentCode, text);
    if (m_pDlgInfo) m_pDlgInfo->ShowInfo(0, text, QString());
}

void CMainFrame::OnDiskRestartRecord() {
    const QString text = EventText(60006);
    LogServer().WriteLog(6, 60006, text);
    if (m_pDlgInfo) m_pDlgInfo->ShowInfo(0, text, QString());
    m_events->MoveRecordingsToRecordDisk();
}

void CMainFrame::OnCommand(int commandId) {
    switch (commandId) {
    case ID_TRAY_SHOW: OnTrayShow(); break;
    case ID_APP_EXIT: OnAppExit(); break;
    case ID_HELP_INDEX: App().WinHelp(); break;
    default:
        // The view is offered every other command first, as the frame's command routing does.
        if (m_wndView) m_wndView->TopBar().OnCommand(commandId);
        break;
    }
}
