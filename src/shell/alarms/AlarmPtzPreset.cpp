#include "shell/alarms/AlarmPtzPreset.h"

#include "devices/CIDevice.h"
#include "devices/DeviceCgi.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Trace.h"

std::string PtzPresetCgiQuery(int channelIndex, int speed, int preset) {
    return "/vb.htm?setptzchannel=" + std::to_string(channelIndex) + "&setptzspeed=" + std::to_string(speed / 10) +
           "&setptzpreset=" + std::to_string(preset) + "&setptzopera=" + std::to_string(kPtzGotoPresetOpera);
}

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
    // The answer changes nothing and is not reported, as with every PTZ command.
    DeviceCgiGet(DeviceCgiTarget::Of(*device), PtzPresetCgiQuery(channelIndex, speed, preset), nullptr);
    return 1;
}
