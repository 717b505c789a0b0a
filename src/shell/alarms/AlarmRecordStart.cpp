#include "shell/alarms/AlarmRecordStart.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "platform/Drives.h"
#include "platform/Trace.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/devicelink/RecordFileName.h"

#include <set>

namespace {

constexpr int kAlarmRecordKind = 2;
constexpr int kRecordLogSubtype = 60002;

void Announce(const QString& text, CDlgInfo* info) {
    LogServer().WriteLog(LOG_TYPE_DEVICE, kRecordLogSubtype, text);
    if (info) info->ShowInfo(0, text, QString());
}

// Channels told that their alarm recordings have no record folder: a motion that goes on asks
// every 10 s, and the full disk is told once, until a folder can be had again. UI thread only.
std::set<uint32_t>& ToldWithoutFolder() {
    static std::set<uint32_t> told;
    return told;
}

}  // namespace

int StartAlarmRecord(uint32_t channelUniqueId, int seconds, CDlgInfo* info) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(channelUniqueId) : nullptr;
    if (!channel) return 0;
    if (channel->HasAlarmRecordRunning()) {
        VTRACE("alarm recording of %s still runs: left to end as planned\n", qUtf8Printable(channel->GetName()));
        return 1;
    }
    const DeviceTag device = DeviceTag::Of(channel);
    SYSTEMTIME now;
    GetLocalTime(&now);  // one reading for the folder and the file name

    const QString folder = DiskServer().AllocRecordPath(device.name, device.address, device.port, kAlarmRecordKind);
    if (folder.isEmpty()) {
        if (ToldWithoutFolder().insert(channelUniqueId).second)
            Announce(DeviceText(QStringLiteral("%1: %5 %2(%3_%4)"), EventText(60106), device, EventText(40005)), info);
        return 0;
    }
    ToldWithoutFolder().erase(channelUniqueId);
    const QString file = FreeRecordFileName(folder, now, device.address, device.port, channel->GetChannelNo());
    if (file.isEmpty()) return 0;
    VTRACE("alarm recording %s for %d s\n", qUtf8Printable(file), seconds);
    // Announced by the recorder once its first picture is written; a stream that never brings
    // one ends it after the planned time with the notice that the video could not be reached.
    channel->StartAlarmRecord(ToNativePath(file), seconds);
    return 1;
}
