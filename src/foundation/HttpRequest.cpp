/*
 * Turns a URL, and for a POST a body, into one HTTP exchange over a fresh socket. DoRequest
 * prepares the form arguments and calls the virtual Request, which parses the URL, builds the
 * whole text, connects, sends it and lets an HttpRequestReader fetch the header and then the body.
 * A failure closes the socket if one was opened and leaves the caller's result untouched, since
 * that is filled only after the full answer has arrived.
 */
#include "foundation/HttpRequest.h"

#include "foundation/HttpRequestReader.h"
#include "foundation/HttpSocketIo.h"
#include "platform/SocketWaker.h"
#include "platform/Trace.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr std::size_t kMaxProtocol = 20;
// Checked before the port is cut off, so ":8080" counts towards it.
constexpr std::size_t kMaxHost = 2048;
constexpr std::size_t kMaxPath = 2048;

// The colon belongs here so that ParseUrl scans host and port as one piece and splits them
// afterwards.
bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':';
}

// A byte that could end a header line or the request line early.
bool HoldsControlChar(const std::string& text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool ParsePort(const std::string& digits, int& port) {
    // Five digits keep stoi within int; "99999" gets this far and then fails the range test.
    if (digits.empty() || digits.size() > 5) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    port = std::stoi(digits);
    return port >= 1 && port <= 65535;
}

// The send time-out set on the socket bounds each call.
bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, so the loop goes on from the first unsent byte.
        // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool SetIoTimeouts(int fd, int timeoutMs) {
    // 1500 ms becomes 1 s and 500000 microseconds; the microseconds field must stay below one
    // million.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace

bool CHttpRequest::ParseUrl(const std::string& url, std::string& protocol, std::string& host, std::string& path,
                            int& port) {
    protocol.clear();
    host.clear();
    path.clear();
    port = 80;
    std::string upper = url;
    // Upper-casing works byte for byte, so positions found in the copy also hold in url, from
    // which the path is cut with its case kept.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });

    std::size_t rest = 0;
    const std::size_t colon = upper.find(':');
    if (colon == std::string::npos) {
        protocol = "HTTP";
    } else {
        protocol = upper.substr(0, colon);
        rest = colon + 1;
    }
    if (protocol.size() > kMaxProtocol) return false;
    if (upper.compare(rest, 2, "//") == 0) rest += 2;

    std::size_t hostEnd = rest;
    while (hostEnd < upper.size() && IsHostChar(upper[hostEnd])) ++hostEnd;
    host = upper.substr(rest, hostEnd - rest);
    path = url.substr(hostEnd);
    if (path.empty()) path = "/";
    if (host.size() > kMaxHost || path.size() > kMaxPath) return false;

    const std::size_t portColon = host.find(':');
    if (portColon != std::string::npos) {
        const std::string digits = host.substr(portColon + 1);
        host.erase(portColon);
        if (!ParsePort(digits, port)) return false;
    }
    return true;
}

int CHttpRequest::TimeoutForUrl(const std::string& url) {
    // Must come before the "vb.htm?sd" test, which matches this URL too and would cut the wait to
    // 20 seconds.
    if (url.find("vb.htm?sdformat=1") != std::string::npos) return 60000;
    if (url.find("timefrequency=-1") != std::string::npos) return 20000;
    if (url.find("vb.htm?sd") != std::string::npos) return 20000;
    return 15000;
}

std::string CHttpRequest::BuildRequestText(const std::string& path, const std::string& host,
                                           const std::string& credentials, const char* extraHeaders,
                                           const char* body, long bodyLength) {
    // extraHeaders is not tested because its lines bring their own line ends. The empty text
    // returned here makes Request fail before it opens a socket.
    if (HoldsControlChar(path) || HoldsControlChar(credentials) || HoldsControlChar(host)) return {};
    std::string text;
    // The pointer decides the method, not the length: a non-null body of length 0 is still a POST.
    text += body ? "POST " : "GET ";
    text += path;
    text += " HTTP/1.1\r\n";
    text += "Accept: */*\r\n";
    text += "Accept-Language: en-us\r\n";
    text += "Accept-Encoding: identity\r\n";
    text += "User-Agent: http client\r\n";
    text += "Authorization: Basic " + credentials + "\r\n";
    if (bodyLength != 0) text += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    text += "Host: " + host + "\r\n";
    if (extraHeaders && *extraHeaders) text += extraHeaders;
    text += "\r\n";
    if (body && bodyLength > 0) text.append(body, static_cast<std::size_t>(bodyLength));
    // The body counts towards the limit as well, so a large form is refused even when its headers
    // are short.
    if (text.size() > kMaxRequestBytes) return {};
    return text;
}

int CHttpRequest::Request(std::string url, const char* extraHeaders, const char* body, long bodyLength,
                          HttpRequestResult& result, const std::string& credentials) {
    std::string protocol, host, path;
    int port = 80;
    if (!ParseUrl(url, protocol, host, path, port) || protocol != "HTTP") return 1;
    // A positive length without a body would announce bytes that are never sent.
    if (bodyLength < 0 || (bodyLength > 0 && !body)) return 1;
    const std::string text = BuildRequestText(path, host, credentials, extraHeaders, body, bodyLength);
    if (text.empty()) return 1;

    const int answerMs = m_answerOverrideMs > 0 ? m_answerOverrideMs : TimeoutForUrl(url);
    in_addr address{};
    if (!sockio::ResolveIPv4(host, address)) address.s_addr = 0;  // the connection then fails

    const int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) return 1;
    // The owner of this thread may stop it while the device keeps us waiting.
    SocketWaker::AttachedSocket attached(fd);
    // Detaches first, so the waker no longer has the descriptor when close() frees its number for
    // reuse.
    const auto fail = [fd, &attached]() {
        attached.Detach();
        close(fd);
        return 1;
    };
    if (!sockio::ConnectWithTimeout(fd, address, port, m_connectMs, m_cancelled)) return fail();
    if (!SetIoTimeouts(fd, answerMs)) return fail();
    if (!SendAll(fd, text)) return fail();

    // The reader's deadline starts here, after connecting and sending, and covers header and body
    // together.
    HttpRequestReader reader(fd, answerMs, kMaxHeaderBytes, kMaxBodyBytes, m_cancelled);
    std::string header, answerBody;
    if (!reader.ReadHeader(header) || !reader.ReadBody(header, answerBody)) {
        VTRACE("http request to %s:%d: %s\n", host.c_str(), port, reader.Failure());
        return fail();
    }
    attached.Detach();
    close(fd);
    result.request = text;
    result.header = std::move(header);
    result.bodyLength = static_cast<long>(answerBody.size());
    result.body = std::move(answerBody);
    return 0;
}

int CHttpRequest::DoRequest(bool post, std::string url, std::string& data, std::string& header, std::string& body,
                            const std::string& credentials) {
    HttpRequestResult result;
    const char* formHeader = post ? "Content-Type: application/x-www-form-urlencoded\r\n" : nullptr;
    // c_str() is never null, so an empty data string still makes a POST. The pointer stays valid
    // because data is overwritten only after Request has returned.
    const char* sendBody = post ? data.c_str() : nullptr;
    const long sendLength = post ? static_cast<long>(data.size()) : 0;
    if (Request(std::move(url), formHeader, sendBody, sendLength, result, credentials) != 0) return 0;
    data = std::move(result.request);
    header = std::move(result.header);
    body = std::move(result.body);
    return 1;
}
