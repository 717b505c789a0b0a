#include "shell/devicelink/ChannelRecorder.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/Trace.h"
#include "platform/WinTime.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/frame/ChannelViews.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/devicelink/RecordFileName.h"
#include "trees/TreeHooks.h"

#include <vector>

namespace {

constexpr int kLogDevices = 6;
constexpr int kLogRecording = 60002;
constexpr int kNormalRecording = 1;
constexpr int kRecordWriteFailedText = 60131;  // event-text-ids: 60131

int RecordFileSeconds() { return App().m_sysConfig.SwitchTime * 60; }

std::vector<CIDevice*> RecordingChannels() {
    std::vector<CIDevice*> channels;
    if (g_pDeviceCache) g_pDeviceCache->GetRecordingChannels(channels);
    return channels;
}

}  // namespace

ChannelRecorder::ChannelRecorder(std::shared_ptr<ChannelViews> views, std::function<bool(int)> isInSchedule)
    : m_views(std::move(views)), m_isInSchedule(std::move(isInSchedule)) {
    // The trees' and the preview windows' record commands come here.
    GetTreeHooks().toggleChannelRecord = [this](CIDevice* channel) { ToggleChannelRecord(channel); };
}

ChannelRecorder::~ChannelRecorder() {
    GetTreeHooks().toggleChannelRecord = [](CIDevice*) {};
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

int ChannelRecorder::StartRecording(CIDevice* channel) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const DeviceTag device = DeviceTag::Of(channel);
    const QString folder = DiskServer().AllocRecordPath(device.name, device.address, device.port, kNormalRecording);
    if (folder.isEmpty()) {
        const QString text = DeviceText(QStringLiteral("%1 %5 %2(%3_%4)"), EventText(60103), device, EventText(40005));
        if (FirstRefusal(channel)) Report(text, text);
        return 0;
    }
    // The library writes exactly the path it is given: the drive-letter name becomes the
    // folder the letter maps to.
    const QString file = ToNativePath(RecordFileName(folder, now, device.address, device.port, channel->GetChannelNo()));
    // Marked before the first byte, so a clean-up pass never takes the file being written.
    DiskServer().RegisterRecordingFile(file);
    if (!file.isEmpty() && channel->StartRecord(file, RecordFileSeconds()) == 1) {
        m_refusedChannels.erase(channel->GetUniqueID());
        m_views->SetWindowState(channel, VIEW_RECORDING, 1);
        m_views->ChangeChIcon(channel, VIEW_RECORDING, 0);
        Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(60101), device, file), QString());
        return 1;
    }
    DiskServer().UnregisterRecordingFile(file);
    // A half-made start (record connection up, library refused) must not read as recording,
    // or the next scan would "stop" it instead of trying again.
    if (channel->IsRecording()) channel->StopRecord();
    ShowRecordState(channel);
    // The log row says which device and channel (the file's name holds the channel number).
    if (FirstRefusal(channel)) Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(60103), device, file), QString());
    return 1;
}

bool ChannelRecorder::FirstRefusal(CIDevice* channel) { return m_refusedChannels.insert(channel->GetUniqueID()).second; }

void ChannelRecorder::StopRecording(CIDevice* channel) {
    const QString file = channel->GetRecordFileName();
    channel->StopRecord();
    DiskServer().UnregisterRecordingFile(file);
    ShowRecordState(channel);
    Report(DeviceText(QStringLiteral("%1 %2(%3_%4)%5"), EventText(60113), DeviceTag::Of(channel), file), QString());
}

void ChannelRecorder::OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    if (!channel) return;
    const QString finished = AnsiToWide(fileName ? fileName : "");
    const QString current = channel->GetRecordFileName();
    channel->StopRecord();
    DiskServer().UnregisterRecordingFile(current);
    if (finished != current) DiskServer().UnregisterRecordingFile(finished);
    Report(DeviceText(QStringLiteral("%1 %2( %3_%4):%5"), EventText(60113), DeviceTag::Of(channel), finished),
           QString());
    ShowRecordState(channel);
    ToggleChannelRecord(channel);  // no longer recording: the next file starts
}

void ChannelRecorder::OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM, const std::string& fileName) {
    if (msg == WM_DEV_RECORD_WRITE_ERROR) OnRecordWriteError(uniqueId, fileName);
}

void ChannelRecorder::OnRecordWriteError(uint32_t uniqueId, const std::string& fileName) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(uniqueId) : nullptr;
    if (!channel) return;
    const QString failed = AnsiToWide(fileName);
    // A late report of a file the channel no longer writes ends nothing that runs now.
    const bool current = channel->IsRecording() && channel->GetRecordFileName() == failed;
    if (current) channel->StopRecord();
    DiskServer().UnregisterRecordingFile(failed);
    if (current) ShowRecordState(channel);
    Report(DeviceText(QStringLiteral("%1 %2(%3_%4):%5"), EventText(kRecordWriteFailedText), DeviceTag::Of(channel),
                      failed),
           QString());
}

void ChannelRecorder::ApplyRecordSchedule(CIDevice* channel) {
    if (!channel || channel->GetLinkState() != 1) return;
    const bool inside = m_isInSchedule && m_isInSchedule(channel->GetRecScheduleID());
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

void ChannelRecorder::ReStartRecord() {
    for (CIDevice* channel : RecordingChannels())
        OnRecordPacketFinish(channel->GetUniqueID(), WideToAnsi(channel->GetRecordFileName()).c_str());
}

void ChannelRecorder::OnTimerWork(int timerId) {
    if (timerId == kScheduleTimer) ScanRecordSchedules();
}

void ChannelRecorder::ShowRecordState(CIDevice* channel) {
    m_views->ChangeChIcon(channel, VIEW_RECORDING, 0);
    m_views->SetWindowState(channel, VIEW_RECORDING, 0);
}

void ChannelRecorder::Report(const QString& text, const QString& logDetail) {
    LogServer().WriteLog(kLogDevices, kLogRecording, logDetail.isEmpty() ? text : logDetail);
    m_views->ShowInfo(text);
}
