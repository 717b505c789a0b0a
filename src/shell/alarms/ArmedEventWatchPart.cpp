/*
 * Each tick of the sync timer hands the registry to the watch and gets back the ids of devices
 * that refused the event login; each refusal becomes one text line, sent to both the view and the
 * log.
 */
#include "shell/alarms/ArmedEventWatchPart.h"

#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/TGlobal.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/frame/ChannelViews.h"

namespace {
// event-text-ids: 60134
constexpr int kEventLoginRefused = 60134;
constexpr int kLogDevices = 6;
constexpr int kLogLink = 60004;
}  // namespace

ArmedEventWatchPart::ArmedEventWatchPart(std::shared_ptr<ChannelViews> views) : m_views(std::move(views)) {}

void ArmedEventWatchPart::OnTimerWork(int timerId) {
    if (timerId != kSyncTimer) return;
    if (!g_pDeviceCache) return m_watch.Clear();
    for (std::uint32_t refused : m_watch.Sync(*g_pDeviceCache)) TellRefusal(refused);
}

void ArmedEventWatchPart::TellRefusal(std::uint32_t deviceId) {
    // An id the registry no longer finds is passed over, with neither notice nor log row.
    CIDevice* device = g_pDeviceCache->FindDevice(deviceId);
    if (!device) return;
    const QString line = DeviceEventLine(kEventLoginRefused, DeviceTag::Of(device));
    if (m_views) m_views->ShowInfo(line);
    LogServer().WriteLog(kLogDevices, kLogLink, line);
}
