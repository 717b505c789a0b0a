#include "shell/alarms/ArmedEventWatchPart.h"

#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"

void ArmedEventWatchPart::OnTimerWork(int timerId) {
    if (timerId != kSyncTimer) return;
    if (g_pDeviceCache) m_watch.Sync(*g_pDeviceCache);
    else m_watch.Clear();
}
