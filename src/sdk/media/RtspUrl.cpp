/*
 * Builds RTSP addresses as plain strings: optional credentials, host, port, an optional prefix and
 * a channel path. The full and the trace form share the host and path helpers, so they differ only
 * in the credentials.
 */
#include "RtspUrl.h"

#include <cstdio>

namespace media {

// Code 12 gives "/ch2/2" and code 0 gives "/ch1/0"; a negative code is treated as 0.
std::string BuildRtspPath(int channelCode) {
    if (channelCode < 0) channelCode = 0;
    return "/ch" + std::to_string(channelCode / 10 + 1) + "/" + std::to_string(channelCode % 10);
}

std::string PercentEncodeUserInfo(const std::string& text) {
    std::string out;
    // Unsigned, so that a byte above 127 prints as two hex digits and is not sign-extended: the
    // UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

static std::string HostPart(const std::string& address) {
    // A literal IPv6 address needs brackets to keep its colons apart from the port.
    if (address.find(':') != std::string::npos && address.front() != '[') return "[" + address + "]";
    return address;
}

std::string BuildRtspUrl(const std::string& address, int port, int channelCode, const std::string& user,
                         const std::string& password, const std::string& pathPrefix) {
    std::string auth;
    // Either one alone is enough, so a password without a user gives ":password@". Encoding keeps
    // a ':' or '@' inside them from being read as a separator.
    if (!user.empty() || !password.empty())
        auth = PercentEncodeUserInfo(user) + ":" + PercentEncodeUserInfo(password) + "@";
    return "rtsp://" + auth + HostPart(address) + ":" + std::to_string(port) + pathPrefix + BuildRtspPath(channelCode);
}

std::string BuildRtspUrlForTrace(const std::string& address, int port, int channelCode, const std::string& pathPrefix) {
    return "rtsp://" + HostPart(address) + ":" + std::to_string(port) + pathPrefix + BuildRtspPath(channelCode);
}

std::string TransferPathPrefix(const std::string& deviceAddress, int devicePort) {
    // Percent-encoded so that an IPv6 literal or an odd name stays one path segment.
    return "/transfer/" + PercentEncodeUserInfo(deviceAddress) + "/" + std::to_string(devicePort);
}

}  // namespace media
