/*
 * Forwards the device calls to the two libraries and keeps no state of its own; only the Parvox
 * wait time hands a result back, and the logout goes through the login-handle helper.
 */
#include "shell/startup/LibraryDeviceSdk.h"

#include "devices/QmLoginHandles.h"
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

void LibraryDeviceSdk::ParvoxStartup() { Parvox_Startup(); }

void LibraryDeviceSdk::QmStartup() { QM_NET_Startup(); }

void LibraryDeviceSdk::QmSetWaitTime(int connect, int second, int third) { QM_NET_SetWaitTime(connect, second, third); }

int LibraryDeviceSdk::ParvoxSetWaitTime(int connect, int second, int third) {
    return Parvox_SetWaitTime(connect, second, third);
}

void LibraryDeviceSdk::QmLogoutAll() { LogoutAllQmLogins(); }

void LibraryDeviceSdk::QmCleanup() { QM_NET_Cleanup(); }

void LibraryDeviceSdk::ParvoxCleanup() { Parvox_Cleanup(); }
