#pragma once
// What start-up and shut-down ask of the two device-access libraries (QMAGRAccess and Parvox):
// start, connection wait times, logging out every open login, clean-up. The libraries
// themselves come later; until then the program runs with the do-nothing default, and tests
// install a recorder.
#include <memory>

class DeviceSdk {
public:
    virtual ~DeviceSdk() = default;
    virtual void ParvoxStartup() {}
    virtual void QmStartup() {}
    virtual void QmSetWaitTime(int /*connect*/, int /*second*/, int /*third*/) {}
    virtual int ParvoxSetWaitTime(int /*connect*/, int /*second*/, int /*third*/) { return 1; }
    // Logs out every handle of the open QMAGRAccess login list and clears the list.
    virtual void QmLogoutAll() {}
    virtual void QmCleanup() {}
    virtual void ParvoxCleanup() {}
};

// The libraries the program uses; the default does nothing.
DeviceSdk& GetDeviceSdk();
// Replaces them (tests, and the libraries once they exist); null restores the default.
void SetDeviceSdk(std::unique_ptr<DeviceSdk> sdk);

// Starts both libraries and gives them the connection wait time: QMAGRAccess the value (5 when
// negative), -1, 10; Parvox the value as it is, -1, 10. Returns 1.
int StartNetworkSdks(int connectionTime);
// After the settings page changed the connection setting: both get 5, value, 10.
int SetNetWaitTime(int connectionTime);
// QMAGRAccess, then Parvox.
void StopNetworkSdks();
