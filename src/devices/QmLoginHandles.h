#pragma once
// The QMAGRAccess login handles of the program in the order they were made. Connections
// add to it; the main frame logs every listed handle out when it closes. UI thread only.
#include <vector>

extern std::vector<long> g_QmLoginHandles;

bool IsListedQmLogin(long loginHandle);
// Logs out every listed handle and empties the list.
void LogoutAllQmLogins();
