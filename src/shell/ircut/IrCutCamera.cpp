/*
 * Talks to one camera over HTTP to read or change its IR-cut mode. Both public calls go through
 * SendAuthorizedGet, which takes a fresh socket from creation to a checked status 200 and reports
 * the failing step as a negative number. A read then takes the announced body length, receives
 * that many bytes and hands the text to ParseIrCutMode; a set needs no body, since the status
 * alone decides. No state is kept between calls.
 */
#include "shell/ircut/IrCutCamera.h"

#include "foundation/HttpSocket.h"
#include "foundation/global.h"
#include "platform/Trace.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kReadTimeoutMs = 10000;
constexpr int kSetTimeoutMs = 5000;
constexpr std::size_t kMaxCredentialChars = 124;
constexpr int kSendTimeout = 1;
constexpr int kReceiveTimeout = 0;

// Steps shared by the read and the set: connect, time-outs, GET with Basic authorization,
// status 200. 0 or the failing step's result.
int SendAuthorizedGet(CHttpSocket& socket, const DEVICE_INFO& target, const std::string& path, int timeoutMs) {
    // Each step has its own result so a caller can tell where the exchange stopped; building and
    // sending the request share -5.
    if (socket.CreateSocket(AF_INET) != 1) return -1;
    if (socket.Connect(target.ip.c_str(), target.httpPort, kConnectTimeoutMs) != 1) return -2;
    if (!socket.SetTimeout(timeoutMs, kReceiveTimeout)) return -3;
    if (!socket.SetTimeout(timeoutMs, kSendTimeout)) return -4;
    // The camera only ever saw up to 124 characters of "user:password".
    const std::string credentials = (target.user + ":" + target.password).substr(0, kMaxCredentialChars);
    const std::string encoded = Base64Encode(credentials);
    long length = 0;
    if (!socket.BuildRequest(target.ip.c_str(), path.c_str(), length, encoded.c_str())) return -5;
    if (socket.SendRequest() != 1) return -5;
    if (socket.GetStatusCode() != 200) return -6;
    return 0;
}

// The Content-Length value read the way atoi reads it (0 when missing or not a number).
long AnnouncedLength(const CHttpSocket& socket) {
    char value[32] = {};
    if (socket.GetHeaderField("Content-Length:", value, 31) < 0) return 0;
    // strtol skips leading blanks and stops at the first character that is no digit, so " 512"
    // followed by a line end gives 512.
    return std::strtol(value, nullptr, 10);
}

// Needs a length above zero and within int range; GetIRcutMode checks both before calling, as the
// length sizes the buffer.
bool ReceiveBody(CHttpSocket& socket, long length, std::string* body) {
    body->assign(std::size_t(length), '\0');
    long received = 0;
    while (received < length) {
        // One receive may bring only part of the body, so each asks for what is left: with 1000
        // announced and 600 received, the next asks for 400. A result of zero or less before the
        // end fails the whole read.
        const int got = socket.Receive(body->data() + received, int(length - received));
        if (got <= 0) return false;
        received += got;
    }
    return true;
}

}  // namespace

int IrCutCamera::GetIRcutMode(const DEVICE_INFO& target, int* mode) {
    CHttpSocket socket;
    const int sent = SendAuthorizedGet(socket, target, "/ini.htm", kReadTimeoutMs);
    if (sent != 0) return sent;
    const long length = AnnouncedLength(socket);
    // An answer without a usable length still counts as success, with *mode left as the caller set
    // it.
    if (length <= 0) return 0;
    std::string body;
    // The size is tested first, so an oversized announcement fails before any buffer is allocated
    // for it.
    if (length > kMaxBodyBytes || !ReceiveBody(socket, length, &body)) {
        VTRACE("recv param failed\n");
        return -3;
    }
    VTRACE("ini.htm of %s: %ld bytes\n", target.ip.c_str(), length);
    body.resize(std::char_traits<char>::length(body.c_str()));  // the text ends at a zero byte
    ParseIrCutMode(body, mode);
    return 0;
}

int IrCutCamera::SetIRcutMode(const DEVICE_INFO& target, int mode) {
    CHttpSocket socket;
    const int result = SendAuthorizedGet(socket, target, "/vb.htm?ircutmode=" + std::to_string(mode), kSetTimeoutMs);
    if (result == 0) VTRACE("SetIRcutMode success: %s nmode=%d\n", target.ip.c_str(), mode);
    else if (result == -1) VTRACE("SetIRcutMode failed: %s nmode=%d\n", target.ip.c_str(), mode);
    else VTRACE("SetIRcutMode failed errorcode %d: %s nmode=%d\n", result, target.ip.c_str(), mode);
    return result;
}

bool IrCutCamera::ParseIrCutMode(const std::string& body, int* mode) {
    static const std::string kKey = "ircutmode=";
    const std::size_t key = body.find(kKey);
    if (key == std::string::npos) return false;
    const std::size_t valueAt = key + kKey.size();
    const std::size_t end = body.find("<br>", valueAt);
    // At most 11 characters may stand before the tag, enough for a sign and ten digits. In
    // "ircutmode=2<br>" the value starts at 10 and the tag at 11, so one character is taken and
    // the mode is 2.
    if (end == std::string::npos || end - valueAt >= 12) return false;
    *mode = std::atoi(body.substr(valueAt, end - valueAt).c_str());
    return true;
}
