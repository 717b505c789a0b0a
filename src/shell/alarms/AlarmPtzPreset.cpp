#include "shell/alarms/AlarmPtzPreset.h"

#include "devices/CIDevice.h"
#include "devices/DeviceCgi.h"
#include "devices/DeviceKinds.h"
#include "devices/PtzRequestQueue.h"
#include "devices/TLogServer.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"
#include "shell/devicelink/DeviceEventTexts.h"

std::string PtzPresetCgiQuery(int channelIndex, int speed, int preset) {
    return "/vb.htm?setptzchannel=" + std::to_string(channelIndex) + "&setptzspeed=" + std::to_string(speed / 10) +
           "&setptzpreset=" + std::to_string(preset) + "&setptzopera=" + std::to_string(kPtzGotoPresetOpera);
}

// event-text-ids: 60133
int CallPtzPreset(uint32_t channelUniqueId, int preset) {
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(channelUniqueId) : nullptr;
    if (!channel || !channel->IsConnected()) return 0;
    CIDevice* device = channel->GetParent();
    if (!device) return 0;
    const int speed = PtzPanelSpeed();
    const int channelIndex = channel->GetChannelNo() - 1;
    if (device->GetType() != DEV_DVS && device->GetType() != DEV_QMNVR) {
        // An IP camera has no PTZ road from the program: the plan's preset is not carried out.
        VTRACE("alarm preset %d not sent: channel %u hangs under a device of kind %d, which takes no PTZ", preset,
               channelUniqueId, device->GetType());
        return 0;
    }
    // Sent on the device's own PTZ lane like every other PTZ command: a device that does not
    // answer holds up neither the alarm handling nor the windows. The job carries values only.
    const QString failure = QStringLiteral("%1: %2, %3").arg(EventText(60133), channel->GetName(), QString::number(preset));
    PtzRequestQueue::Instance().Post(
        device->GetUniqueID(), [target = DeviceCgiTarget::Of(*device),
                                query = PtzPresetCgiQuery(channelIndex, speed, preset), failure, preset, channelUniqueId] {
            if (DeviceCgiGet(target, query, nullptr) == 0) return;
            VTRACE("alarm preset %d on channel %u failed", preset, channelUniqueId);
            LogServer().WriteLog(LOG_TYPE_DEVICE, 60133, failure);
        });
    return 1;
}
