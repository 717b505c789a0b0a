#pragma once
// The device libraries the program really runs on: QMAGRAccess and Parvox. Installed by
// main() before the application starts; tests keep installing their own recorder instead.
#include "shell/startup/DeviceSdk.h"

class LibraryDeviceSdk : public DeviceSdk {
public:
    void ParvoxStartup() override;
    void QmStartup() override;
    void QmSetWaitTime(int connect, int second, int third) override;
    int ParvoxSetWaitTime(int connect, int second, int third) override;
    void QmLogoutAll() override;
    void QmCleanup() override;
    void ParvoxCleanup() override;
};
