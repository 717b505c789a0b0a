#include "devices/DeviceCgi.h"

#include "devices/TDeviceBase.h"

DeviceCgiTarget DeviceCgiTarget::Of(TDeviceBase& device) {
    DeviceCgiTarget target;
    target.address = device.GetIP();
    target.httpPort = device.GetHttpPort();
    target.userName = device.GetUserName();
    target.password = device.GetPassword();
    return target;
}

int DeviceCgiGet(const DeviceCgiTarget&, const std::string&, std::string*) { return -1; }

void ShowDeviceCgiUnreachable() {}
