#pragma once
#include <string>

namespace media {

// rtsp://<address>:<port>/ch<N>/<S>, N = channel code / 10 + 1, S = channel code % 10.
std::string BuildRtspPath(int channelCode);
// The same with the credentials percent-encoded into the authority, as libavformat takes them.
// pathPrefix goes before "/ch<N>/<S>" (a transfer server's path naming the device).
// Never trace the result: it holds the password.
std::string BuildRtspUrl(const std::string& address, int port, int channelCode, const std::string& user,
                         const std::string& password, const std::string& pathPrefix = {});
// The URL without credentials, fit for traces.
std::string BuildRtspUrlForTrace(const std::string& address, int port, int channelCode,
                                 const std::string& pathPrefix = {});
// "/transfer/<device address, percent-encoded>/<device port>": the path prefix under which a
// transfer server relays a device's streams.
std::string TransferPathPrefix(const std::string& deviceAddress, int devicePort);
std::string PercentEncodeUserInfo(const std::string& text);

}  // namespace media
