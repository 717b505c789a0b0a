#pragma once
// The connection record the program fills for the device libraries: the same
// fields, in the same order and at the same offsets, as the maker's libraries
// take. Only the callback differs: a 64-bit code pointer does not fit the 32-bit
// slot at +220, so it follows at +224 and the record is 232 bytes instead of 224.
#include "MediaTypes.h"

#include <cstddef>
#include <cstdint>

namespace media {

// (library stream handle, message code, value, user value). For record and picture
// messages the value is a pointer to the zero-terminated file name, valid only
// during the call: the callback copies what it keeps.
using DeviceMessageCallback = void (*)(long handle, long message, std::intptr_t value, std::uint32_t userValue);

struct DeviceLoginInfo {
    char address[128];        // system code page, zero-terminated
    std::int32_t port;
    std::int32_t channelCode;  // stream type + (channel number - 1) * 10 where the road says so
    char user[32];
    char password[32];
    std::int32_t reserved200;
    std::uint8_t protocol;  // 0 UDP, otherwise TCP
    std::uint8_t reserved205;
    std::uint8_t flagA;
    std::uint8_t flagB;  // 1 for a recorder, 0 for an IP camera on the private roads
    std::uint8_t flagC;
    std::uint8_t reserved209;
    std::uint16_t portB;
    std::uint8_t reserved212[4];
    std::uint32_t userValue;  // handed back with every message
    std::uint32_t reserved220;
    DeviceMessageCallback callback;  // or null
};

static_assert(offsetof(DeviceLoginInfo, port) == 128);
static_assert(offsetof(DeviceLoginInfo, channelCode) == 132);
static_assert(offsetof(DeviceLoginInfo, user) == 136);
static_assert(offsetof(DeviceLoginInfo, password) == 168);
static_assert(offsetof(DeviceLoginInfo, protocol) == 204);
static_assert(offsetof(DeviceLoginInfo, flagA) == 206);
static_assert(offsetof(DeviceLoginInfo, portB) == 210);
static_assert(offsetof(DeviceLoginInfo, userValue) == 216);
static_assert(offsetof(DeviceLoginInfo, callback) == 224);

// Copies a text into a fixed field, cut to fit, always zero-terminated.
template <std::size_t N>
void SetLoginField(char (&field)[N], const char* text);

// What a stream needs from the record. Texts are read only up to their field's end,
// so a field without its zero cannot run over. The record's callback, when set, is
// called with the given library handle.
StreamOptions StreamOptionsFromLoginInfo(const DeviceLoginInfo& info, long handle);

}  // namespace media
