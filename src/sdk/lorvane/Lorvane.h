#pragma once
// The Lorvane server library: a connection to a camera's event channel that reports server
// messages (docs/device-protocol.md, "Device events"). A motion alarm that starts is reported
// as information type LORVANE_INFO_MOTION (0x101F5). Handles are integers in a table, never
// reused; closing an unknown or already closed handle does nothing.
#include <cstdint>

constexpr int LORVANE_INFO_MOTION = 0x101F5;

// (server handle, information type, channel counted from 1, 1, 0, user value). Runs on the
// connection's thread; it should only post onwards.
using LorvaneServerMsgCallback = void (*)(std::intptr_t serverHandle, int infoType, std::intptr_t value1,
                                          std::intptr_t value2, std::intptr_t value3, std::uint32_t userValue);

// What LORVANE_GetServerInfo fills: 156 bytes, the caller sets `size` first.
struct LorvaneServerInfo {
    std::uint32_t size;      // sizeof(LorvaneServerInfo), set by the caller
    char name[64];           // the device's name from its greeting, zero-terminated
    char address[64];        // the address the connection was opened with, cut to fit
    std::int32_t port;
    std::int32_t channelCount;  // from the greeting, 0 before it
    std::int32_t linked;        // 1 while the connection stands
    std::int32_t lastInfoType;  // the latest information type reported, 0 none
    std::int32_t lastChannel;   // its channel
    std::int32_t reserved;
};
static_assert(sizeof(LorvaneServerInfo) == 156);

// Connects to the server at address:port with the credentials (texts in the system code
// page) and writes the new handle through `handle`; -1 and result 0 when the arguments are
// unusable. The connection is made and kept up in the background.
int LORVANE_OpenServer(const char* serverName, const char* address, int port, const char* user, const char* password,
                       std::intptr_t* handle, int reserved1, int reserved2);
int LORVANE_RegServerMsgCallback(std::intptr_t handle, LorvaneServerMsgCallback callback, std::uint32_t userValue);
int LORVANE_CloseServer(std::intptr_t handle);
// 1 when the handle is open and info->size is at least sizeof(LorvaneServerInfo).
int LORVANE_GetServerInfo(std::intptr_t handle, LorvaneServerInfo* info);
