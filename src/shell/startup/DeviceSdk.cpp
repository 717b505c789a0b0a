/*
 * Holds the one process-wide device object in a function-local static, created on first use, and
 * passes start, wait times and clean-up on to it; clean-up runs in the reverse order of the start.
 */
#include "shell/startup/DeviceSdk.h"

namespace {
std::unique_ptr<DeviceSdk>& SdkSlot() {
    static std::unique_ptr<DeviceSdk> sdk = std::make_unique<DeviceSdk>();
    return sdk;
}
}  // namespace

DeviceSdk& GetDeviceSdk() { return *SdkSlot(); }

// The previous object is destroyed here, so a reference taken earlier from GetDeviceSdk() must not
// be used afterwards.
void SetDeviceSdk(std::unique_ptr<DeviceSdk> sdk) { SdkSlot() = sdk ? std::move(sdk) : std::make_unique<DeviceSdk>(); }

int StartNetworkSdks(int connectionTime) {
    DeviceSdk& sdk = GetDeviceSdk();
    sdk.ParvoxStartup();
    sdk.QmStartup();
    sdk.QmSetWaitTime(connectionTime >= 0 ? connectionTime : 5, -1, 10);
    sdk.ParvoxSetWaitTime(connectionTime, -1, 10);
    return 1;
}

int SetNetWaitTime(int connectionTime) {
    DeviceSdk& sdk = GetDeviceSdk();
    sdk.QmSetWaitTime(5, connectionTime, 10);
    return sdk.ParvoxSetWaitTime(5, connectionTime, 10);
}

void StopNetworkSdks() {
    GetDeviceSdk().QmCleanup();
    GetDeviceSdk().ParvoxCleanup();
}
