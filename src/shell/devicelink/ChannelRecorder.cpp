#include "shell/devicelink/ChannelRecorder.h"

#include "devices/CIDevice.h"
#include "devices/RecordDiskTexts.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/Trace.h"
#include "platform/WinTime.h"
#include "sdk/media/IoDeadline.h"
#include "sdk/media/MediaTypes.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/frame/ChannelViews.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/alarms/AlarmRecordStart.h"
#include "shell/devicelink/RecordFileName.h"
#include "trees/TreeHooks.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sys/statvfs.h>
#include <vector>

namespace {

constexpr int kLogDevices = 6;
constexpr int kLogRecording = 60002;
constexpr int kNormalRecording = 1;
constexpr int kRecordWriteFailedText = 60131;  // event-text-ids: 60131
constexpr int kAlarmRecordStartedText = 60104;
constexpr int kAlarmRecordBegunText = 60105;    // event-text-ids: 60105
constexpr int kAlarmRecordEndedText = 60114;    // event-text-ids: 60114
constexpr int kVideoUnreachedText = 60135;      // event-text-ids: 60135
constexpr int kRecordStartedText = 60101;       // event-text-ids: 60101
constexpr int kRecordFileBegunText = 60102;     // event-text-ids: 60102
constexpr int kRecordLinkFailedText = 60161;    // event-text-ids: 60161
constexpr int kStoppedWithoutPictureText = 60168;  // event-text-ids: 60168

// Why a recording's stream could not be opened, in the operator's words.
// event-text-ids: 60162 60163 60164 60165 60166 60167
QString LinkFailureText(const std::string& why) {
    if (why == media::kLinkFailedRefused) return EventText(60162);
    if (why == media::kLinkFailedLogin) return EventText(60163);
    if (why == media::kLinkFailedNoAnswer) return EventText(60164);
    if (why == media::kLinkFailedNoVideo) return EventText(60165);
    if (why == media::kLinkFailedAskingFirst) return EventText(60166);
    return EventText(60167);
}

// Whether the file system holding the file has no room left (less than a megabyte).
bool FileSystemFull(const QString& file) {
    struct statvfs info {};
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::statvfs(folder.constData(), &info) == 0 && uint64_t(info.f_bavail) * info.f_frsize < (1u << 20);
}

int RecordFileSeconds() { return App().m_sysConfig.SwitchTime * 60; }

std::vector<CIDevice*> RecordingChannels() {
    std::vector<CIDevice*> channels;
    if (g_pDeviceCache) g_pDeviceCache->GetRecordingChannels(channels);
    return channels;
}

// What is left of a running alarm recording's planned time, at least a second; 0 when none runs.
int AlarmSecondsLeft(CIDevice* channel, int64_t nowMs) {
    if (!channel->HasAlarmRecordRunning()) return 0;
    const StreamState& state = channel->PreviewState();
    const int64_t leftMs = int64_t(state.alarmSeconds) * 1000 - (nowMs - state.alarmSinceMs);
    return leftMs > 1000 ? int(leftMs / 1000) : 1;
}

std::vector<CIDevice*> AllObjects() {
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache) g_pDeviceCache->GetAllDevices(0, objects);
    return objects;
}

}  // namespace

ChannelRecorder::ChannelRecorder(std::shared_ptr<ChannelViews> views, std::function<bool(int)> isInSchedule)
    : m_views(std::move(views)), m_isInSchedule(std::move(isInSchedule)) {
    // The trees' and the preview windows' record commands come here.
    TreeHooks& hooks = GetTreeHooks();
    hooks.toggleChannelRecord = [this](CIDevice* channel) { ToggleChannelRecord(channel); };
    hooks.stopChannelRecord = [this](CIDevice* channel) { StopChannelRecord(channel); };
    hooks.endChannelRecordings = [this](CIDevice* channel) {
        StopChannelRecord(channel);
        EndAlarmRecording(channel, AlarmEnd::Finished);
    };
    hooks.restartChannelStreams = [this](CIDevice* channel) { RestartChannelStreams(channel); };
    hooks.windowReleasedChannel = [this](CIDevice* channel) { OnWindowReleased(channel); };
}

ChannelRecorder::~ChannelRecorder() {
    TreeHooks& hooks = GetTreeHooks();
    hooks.toggleChannelRecord = [](CIDevice*) {};
    hooks.stopChannelRecord = [](CIDevice*) {};
    hooks.endChannelRecordings = [](CIDevice*) {};
    hooks.restartChannelStreams = [](CIDevice* channel) { channel->ReopenStreams(); };
    hooks.windowReleasedChannel = [](CIDevice*) {};
    for (CIDevice* channel : RecordingChannels()) {
        DiskServer().UnregisterRecordingFile(channel->GetRecordFileName());
        channel->StopRecord();
    }
}

int ChannelRecorder::ToggleChannelRecord(CIDevice* channel) {
    if (!channel) return 0;
    if (!channel->IsRecording()) return StartRecording(channel);
    StopRecording(channel);
    return 1;
}

void ChannelRecorder::StopChannelRecord(CIDevice* channel) {
    if (channel && channel->IsRecordStreamRecording()) StopRecording(channel);
}

void ChannelRecorder::OnWindowReleased(CIDevice* channel) {
    // Only a channel outside every plan records by hand; a plan's recording is the plan's.
    if (channel && channel->GetRecScheduleID() == 0) StopChannelRecord(channel);
}

bool ChannelRecorder::InsideSchedule(CIDevice* channel) const {
    return channel->GetRecScheduleID() != 0 && m_isInSchedule && m_isInSchedule(channel->GetRecScheduleID());
}

int ChannelRecorder::StartRecording(CIDevice* channel) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const DeviceTag device = DeviceTag::Of(channel);
    const QString folder = DiskServer().AllocRecordPath(device.name, device.address, device.port, kNormalRecording);
    if (folder.isEmpty()) {
        // A recording going on into its next file ends here: it has nowhere to write.
        if (channel->IsRecordStreamRecording()) {
            DiskServer().UnregisterRecordingFile(channel->GetRecordFileName());
            channel->StopRecord();
            ShowRecordState(channel);
        }
        const QString text = DeviceText(QStringLiteral("%1 %5 %2(%3_%4)"), EventText(60103), device, EventText(40005));
        if (FirstRefusal(channel)) Report(text, text);
        return 0;
    }
    // The library writes exactly the path it is given: the drive-letter name becomes the
    // folder the letter maps to.
    const QString file = ToNativePath(FreeRecordFileName(folder, now, device.address, device.port, channel->GetChannelNo()));
    // Marked before the first byte, so a clean-up pass never takes the file being written.
    DiskServer().RegisterRecordingFile(file);
    if (!file.isEmpty() && channel->StartRecord(file, RecordFileSeconds()) == 1) {
        m_views->SetWindowState(channel, VIEW_RECORDING, 1);
        m_views->ChangeChIcon(channel, VIEW_RECORDING, 0);
        // Nothing is told yet: the file is empty until the camera sends its first picture, and
        // a camera that cannot be reached never does (OnRecordBegun, OnRecordStreamLinkFailed).
        return 1;
    }
    DiskServer().UnregisterRecordingFile(file);
    RefusedStart(channel, file);
    return 1;
}

void ChannelRecorder::RefusedStart(CIDevice* channel, const QString& file) {
    // A half-made start (record connection up, library refused) must not read as recording,
    // or the next scan would "stop" it instead of trying again.
    if (channel->IsRecording()) channel->StopRecord();
    ShowRecordState(channel);
    // The log row says which device and channel (the file's name holds the channel number).
    if (FirstRefusal(channel))
        Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(60103), DeviceTag::Of(channel), file), QString());
}

bool ChannelRecorder::FirstRefusal(CIDevice* channel) { return m_refusedChannels.insert(channel->GetUniqueID()).second; }

void ChannelRecorder::StopRecording(CIDevice* channel) {
    const QString file = channel->GetRecordFileName();
    const bool begun = channel->RecordBegun();
    m_linkFailureTold.erase(channel->GetUniqueID());
    channel->StopRecord();
    ShowRecordState(channel);
    if (begun) {
        FileEnded(channel, file);
        return;
    }
    // The library drops the empty file of a recording that never got a picture: no file to name.
    DiskServer().UnregisterRecordingFile(file);
    Report(ChannelEventLine(kStoppedWithoutPictureText, channel), QString());
}

void ChannelRecorder::FileEnded(CIDevice* channel, const QString& file) {
    DiskServer().UnregisterRecordingFile(file);
    Report(DeviceText(QStringLiteral("%1 %2(%3_%4)%5"), EventText(60113), DeviceTag::Of(channel), file), QString());
}

void ChannelRecorder::OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    if (!channel) return;
    const QString finished = AnsiToWide(fileName ? fileName : "");
    // A late report of a recording stopped meanwhile starts nothing.
    if (!channel->IsRecordStreamRecording()) {
        DiskServer().UnregisterRecordingFile(finished);
        return;
    }
    const QString current = channel->GetRecordFileName();
    DiskServer().UnregisterRecordingFile(current);
    DiskServer().NoteFileWhole(finished);
    if (finished != current) DiskServer().UnregisterRecordingFile(finished);
    Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(60113), DeviceTag::Of(channel), finished),
           QString());
    // The next file starts on the same stream, which holds the pictures since the cut.
    StartRecording(channel);
}

void ChannelRecorder::OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM, const std::string& fileName) {
    if (msg == WM_DEV_RECORD_WRITE_ERROR) OnRecordWriteError(uniqueId, fileName);
    if (msg == WM_DEV_RECORD_BEGIN) OnRecordBegun(uniqueId, AnsiToWide(fileName));
}

void ChannelRecorder::OnRecordBegun(uint32_t uniqueId, const QString& fileName) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    // A late report of a file the channel no longer writes begins nothing.
    if (!channel || !channel->IsRecordStreamRecording() || channel->GetRecordFileName() != fileName) return;
    const bool first = !channel->RecordBegun();
    channel->NoteRecordBegun();
    m_linkFailureTold.erase(uniqueId);
    m_refusedChannels.erase(uniqueId);  // a start refused later is told again
    m_views->ChangeChIcon(channel, VIEW_RECORDING, 1);
    const int text = first ? kRecordStartedText : kRecordFileBegunText;
    Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(text), DeviceTag::Of(channel), fileName), QString());
}

void ChannelRecorder::OnRecordStreamLinkFailed(uint32_t channelId, const std::string& why) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(channelId) : nullptr;
    if (!channel || !channel->IsRecordStreamRecording() || channel->RecordBegun()) return;
    if (!m_linkFailureTold.insert(channelId).second) return;
    Report(ChannelEventLine(kRecordLinkFailedText, channel) + QStringLiteral(": ") + LinkFailureText(why), QString());
}

void ChannelRecorder::OnRecordWriteError(uint32_t uniqueId, const std::string& fileName) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    if (!channel) return;
    const QString failed = AnsiToWide(fileName);
    DiskServer().UnregisterRecordingFile(failed);
    // The library creates a recording's file beside the UI thread: a file that could not be
    // created at all is a start that did not happen, told as a refused start is.
    if (channel->IsRecordStreamRecording() && channel->GetRecordFileName() == failed && !channel->RecordBegun() &&
        !QFileInfo::exists(failed)) {
        RefusedStart(channel, failed);
        return;
    }
    TellDiskWriteFailure(failed);
    // A late report of a file the channel no longer writes ends nothing that runs now.
    if (!channel->IsRecording() || channel->GetRecordFileName() != failed) return;
    // The file keeps what was written, to its last whole picture; the log says where it ended.
    LogServer().WriteLog(kLogDevices, kLogRecording,
                         DeviceText(QStringLiteral("%1 %2(%3_%4)%5"), EventText(60113), DeviceTag::Of(channel), failed));
    // The recording goes on in a new file where the disk server puts it now (another disk with
    // room), or stops with its mark off when there is none.
    if (!channel->EndRecordFileKeepingStream()) channel->StopRecord();
    StartRecording(channel);
    if (!channel->IsRecording()) ShowRecordState(channel);
}

// Every channel recording on a disk meets its failure: the operator is told once per disk.
void ChannelRecorder::TellDiskWriteFailure(const QString& file) {
    const QChar disk = DriveLetterOf(file);
    if (!DiskServer().NoteWriteFailure(disk)) return;
    const QString text = RecordDiskWriteFailedText(disk, FileSystemFull(file));
    LogServer().WriteLog(kLogDevices, kRecordDiskWriteFailedCode, text);
    m_views->ShowInfo(text);
}

void ChannelRecorder::ApplyRecordSchedule(CIDevice* channel) {
    if (!channel) return;
    const bool inside = InsideSchedule(channel);
    const bool recording = channel->IsRecordStreamRecording() != 0;
    if (inside != recording) ToggleChannelRecord(channel);
}

void ChannelRecorder::ScanRecordSchedules() {
    std::vector<CIDevice*> channels;
    if (!g_pDeviceCache || !g_pDeviceCache->GetRecordPlanChannels(channels)) return;
    for (CIDevice* channel : channels) ApplyRecordSchedule(channel);
}

void ChannelRecorder::StopAllDeviceRecord() {
    for (CIDevice* channel : RecordingChannels()) ToggleChannelRecord(channel);
}

// Whichever road ends the program (its exit, a restart, a signal), each recording's end is
// logged: left to the destruction of the parts, it would end after the log writer stopped.
void ChannelRecorder::EndAllRecordings() {
    StopAllDeviceRecord();
    for (CIDevice* object : AllObjects())
        if (object->HasAlarmRecordRunning()) EndAlarmRecording(object, AlarmEnd::ProgramEnd);
}

// A new day's folder or another record stream type: each recording ends its file and starts
// anew on a stream of the current type.
void ChannelRecorder::ReStartRecord() {
    for (CIDevice* channel : RecordingChannels()) RestartChannelRecord(channel);
}

// A recording whose file is already on the new disk (begun there after a write failure on the old
// one, or started since the move) keeps it: ending it would only cut a file short.
void ChannelRecorder::MoveRecordingsToRecordDisk() {
    const QChar disk = DiskServer().CurrentRecordDisk();
    for (CIDevice* channel : RecordingChannels())
        if (DriveLetterOf(channel->GetRecordFileName()) != disk) RestartChannelRecord(channel);
}

void ChannelRecorder::RestartChannelRecord(CIDevice* channel) {
    if (!channel || !channel->IsRecordStreamRecording()) return;
    // Closing the stream between the files would lose the pictures of its reconnect: the next
    // file starts on the stream held, unless the record stream type changed.
    const QString file = channel->GetRecordFileName();
    if (channel->EndRecordFileKeepingStream())
        FileEnded(channel, file);
    else
        StopRecording(channel);
    StartRecording(channel);
}

void ChannelRecorder::RestartChannelStreams(CIDevice* channel) {
    if (!channel) return;
    const bool recording = channel->IsRecordStreamRecording() != 0;
    const int alarmSecondsLeft = AlarmSecondsLeft(channel, media::IoDeadline::nowMs());
    if (recording) StopRecording(channel);
    if (alarmSecondsLeft > 0) EndAlarmRecording(channel, AlarmEnd::Finished);
    channel->ReopenStreams();
    if (recording) StartRecording(channel);
    if (alarmSecondsLeft > 0) StartAlarmRecord(channel->GetUniqueID(), alarmSecondsLeft, nullptr);
}

void ChannelRecorder::OnTimerWork(int timerId) {
    if (timerId != kScheduleTimer) return;
    ScanRecordSchedules();
    EndOverdueAlarmRecordings(media::IoDeadline::nowMs());
}

void ChannelRecorder::OnAlarmRecordBegun(CIDevice* channel) {
    if (!channel || !channel->HasAlarmRecordRunning()) return;
    channel->NoteAlarmRecordBegun();
    m_views->ChangeChIcon(channel, VIEW_ALARM_RECORDING, 1);
    // The start is told only now: a stream that never brings a picture records nothing.
    m_alarmLabels[channel->GetUniqueID()] = ChannelLabel(channel);
    Report(AlarmLine(kAlarmRecordStartedText, channel), QString());
    Report(AlarmLine(kAlarmRecordBegunText, channel), QString());
}

void ChannelRecorder::EndAlarmRecording(CIDevice* channel, AlarmEnd why, const QString& fileName) {
    if (!channel || !channel->HasAlarmRecordRunning()) return;
    const bool begun = channel->PreviewState().alarmBegun;
    channel->StopAlarmRecord();
    m_views->ChangeChIcon(channel, VIEW_ALARM_RECORDING, 0);
    if (why == AlarmEnd::WriteError) TellDiskWriteFailure(fileName);
    const QString line = [&] {
        if (why == AlarmEnd::WriteError) return AlarmLine(kRecordWriteFailedText, channel) + QStringLiteral(": ") + fileName;
        if (!begun) return why == AlarmEnd::ProgramEnd ? QString() : AlarmLine(kVideoUnreachedText, channel);
        return AlarmLine(kAlarmRecordEndedText, channel);
    }();
    m_alarmLabels.erase(channel->GetUniqueID());
    // A recording that never got a picture and ends with the program has no fault to tell.
    if (!line.isEmpty()) Report(line, QString());
}

QString ChannelRecorder::AlarmLine(int code, CIDevice* channel) const {
    const auto named = m_alarmLabels.find(channel->GetUniqueID());
    if (named == m_alarmLabels.end()) return ChannelEventLine(code, channel);
    return EventText(code) + QLatin1Char(' ') + named->second;
}

void ChannelRecorder::EndOverdueAlarmRecordings(int64_t nowMs) {
    for (CIDevice* object : AllObjects())
        if (object->PreviewState().AlarmOverdue(nowMs))
            EndAlarmRecording(object, AlarmEnd::Overdue);
}

void ChannelRecorder::ShowRecordState(CIDevice* channel) {
    m_views->ChangeChIcon(channel, VIEW_RECORDING, 0);
    m_views->SetWindowState(channel, VIEW_RECORDING, 0);
}

void ChannelRecorder::Report(const QString& text, const QString& logDetail) {
    LogServer().WriteLog(kLogDevices, kLogRecording, logDetail.isEmpty() ? text : logDetail);
    m_views->ShowInfo(text);
}
