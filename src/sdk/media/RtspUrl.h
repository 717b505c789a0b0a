#pragma once
#include <string>

namespace media {

// rtsp://<address>:<port>/ch<N>/<S>, N = channel code / 10 + 1, S = channel code % 10.
std::string BuildRtspPath(int channelCode);
// The same with the credentials percent-encoded into the authority, as libavformat takes them.
// Never trace the result: it holds the password.
std::string BuildRtspUrl(const std::string& address, int port, int channelCode, const std::string& user,
                         const std::string& password);
// The URL without credentials, fit for traces.
std::string BuildRtspUrlForTrace(const std::string& address, int port, int channelCode);
std::string PercentEncodeUserInfo(const std::string& text);

}  // namespace media
