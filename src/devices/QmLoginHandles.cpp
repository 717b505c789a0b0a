/*
 * Keeps the handles in a plain list, searched from the front and logged out in list order before
 * it is emptied.
 */
#include "devices/QmLoginHandles.h"

#include "sdk/qmagraccess/QmAgrAccess.h"

#include <algorithm>

std::vector<long> g_QmLoginHandles;

bool IsListedQmLogin(long loginHandle) {
    return std::find(g_QmLoginHandles.begin(), g_QmLoginHandles.end(), loginHandle) != g_QmLoginHandles.end();
}

void LogoutAllQmLogins() {
    for (long handle : g_QmLoginHandles) QM_NET_Logout(handle);
    g_QmLoginHandles.clear();
}
