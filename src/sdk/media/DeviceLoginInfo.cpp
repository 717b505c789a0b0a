#include "DeviceLoginInfo.h"

#include <cstring>

namespace media {

template <std::size_t N>
void SetLoginField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text) std::strncpy(field, text, N - 1);
}
template void SetLoginField<128>(char (&)[128], const char*);
template void SetLoginField<32>(char (&)[32], const char*);

template <std::size_t N>
static std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

StreamOptions StreamOptionsFromLoginInfo(const DeviceLoginInfo& info, long handle) {
    StreamOptions options;
    options.address = FieldText(info.address);
    options.port = info.port;
    options.channelCode = info.channelCode;
    options.user = FieldText(info.user);
    options.password = FieldText(info.password);
    options.transport = TransportFromProtocolCode(info.protocol);
    options.userValue = info.userValue;
    if (DeviceMessageCallback callback = info.callback) {
        options.callback = [callback, handle](int message, const std::string& text, std::uint32_t userValue) {
            callback(handle, message, text.empty() ? 0 : reinterpret_cast<std::intptr_t>(text.c_str()), userValue);
        };
    }
    return options;
}

}  // namespace media
