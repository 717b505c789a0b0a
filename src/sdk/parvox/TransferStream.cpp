#include "sdk/parvox/TransferStream.h"

#include "sdk/media/RtspUrl.h"
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/StreamTable.h"

#include <cstring>

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

void ApplyTransferDestination(const media::DeviceLoginInfo& device, media::StreamOptions& options) {
    options.pathPrefix = media::TransferPathPrefix(FieldText(device.address), device.port);
    options.channelCode = device.channelCode;
    options.user = FieldText(device.user);
    options.password = FieldText(device.password);
    // The device cannot send datagrams to a client it cannot see: the media always comes
    // back interleaved on the connection to the server.
    options.transport = media::Transport::Tcp;
}

long NET_ClientStart_Trans(const media::DeviceLoginInfo* server, const media::DeviceLoginInfo* device, int) {
    if (!server || !device || device->address[0] == '\0') return 0;
    return StreamTable::Instance().Start(
        server, [device](media::StreamOptions& options) { ApplyTransferDestination(*device, options); });
}
