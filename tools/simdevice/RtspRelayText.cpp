/*
 * Cuts RTSP messages out of a byte buffer, reads the request line and headers, and exchanges one
 * URL prefix for another. RtspMessageLength tells the caller how many bytes form the first
 * message, and the other functions work on such a single message. ParseTransferUri splits a
 * transfer path into the device's address and port and builds two prefixes, one as the client
 * writes it and one for the device; these are the pair that RewriteRtspMessage can swap in either
 * direction. Nothing is kept between calls.
 */
#include "RtspRelayText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Value of a header in a message head, empty when absent.
std::string HeaderValue(const std::string& head, const char* name) {
    const std::string wanted = Lower(name) + ":";
    // Starts after the first line, so a request or status line is never taken for a header. The
    // first header that matches wins, whatever its case.
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string::npos) {
        lineStart += 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        const std::string line = head.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            // For a value of blanks alone the search gives npos, and erase then empties the
            // string.
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
        lineStart = lineEnd;
    }
    return {};
}

// Content-Length of a head; -1 when it is not a plain number within the limit.
long BodyLength(const std::string& head) {
    const std::string value = HeaderValue(head, "Content-Length");
    // No header means no body, which is valid and not an error.
    if (value.empty()) return 0;
    // Eight digits at most stay below the range of a 32-bit long, so strtol cannot overflow. Signs
    // and inner blanks are refused too.
    if (value.size() > 8 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
    const long length = std::strtol(value.c_str(), nullptr, 10);
    return length > static_cast<long>(kRtspMaxBody) ? -1 : length;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty string is found at every position, so the loop would not end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool PercentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be present: "%4" at the end of the text is refused.
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // "%3A" gives 3 * 16 + 10 = 58, a colon.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// An address with colons, as in IPv6, needs brackets, or its last part would read as the port.
std::string HostPart(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

long RtspMessageLength(const char* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] == '$') {
        if (size < 4) return 0;
        // The length is in network byte order and leaves out the four header bytes: 0x01 0x02
        // means 258, so the frame is 262 bytes long.
        const long length = 4 + ((static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]));
        return static_cast<std::size_t>(length) <= size ? length : 0;
    }
    // The view is cut at the head limit plus the four bytes of the blank line, so a long body is
    // not searched for the end of the head.
    const std::string_view view(data, std::min(size, kRtspMaxHead + 4));
    const std::size_t headEnd = view.find("\r\n\r\n");
    // Without a blank line, up to kRtspMaxHead bytes mean waiting for more; a larger buffer is
    // given up.
    if (headEnd == std::string_view::npos) return size > kRtspMaxHead ? -1 : 0;
    const long body = BodyLength(std::string(view.substr(0, headEnd + 2)));
    if (body < 0) return -1;
    // With 100 bytes before the blank line and a Content-Length of 20, the total is 100 + 4 + 20 =
    // 124.
    const std::size_t total = headEnd + 4 + static_cast<std::size_t>(body);
    return total <= size ? static_cast<long>(total) : 0;
}

std::string RtspRequestUri(const std::string& message) {
    const std::size_t lineEnd = message.find("\r\n");
    const std::string line = message.substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    if (first == std::string::npos) return {};
    const std::size_t second = line.find(' ', first + 1);
    // The third word tells requests from answers: in "RTSP/1.0 200 OK" it is "OK", so the result
    // is empty.
    if (second == std::string::npos || line.compare(second + 1, 5, "RTSP/") != 0) return {};
    return line.substr(first + 1, second - first - 1);
}

std::string RtspCSeq(const std::string& message) {
    const std::size_t headEnd = message.find("\r\n\r\n");
    // Cut to the head, so a line in the body cannot pass for the header.
    return HeaderValue(message.substr(0, headEnd == std::string::npos ? message.size() : headEnd + 2), "CSeq");
}

// After the scheme, "srv/transfer/cam/554/ch1/0" gives address "cam" and port 554; the client
// prefix ends behind "554/" and the device prefix is "cam:554/". The caller's destination is
// written only on success.
bool ParseTransferUri(const std::string& uri, TransferDestination& destination) {
    static const std::string scheme = "rtsp://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return false;
    const std::size_t pathStart = uri.find('/', scheme.size());
    if (pathStart == std::string::npos) return false;
    static const std::string marker = "/transfer/";
    if (uri.compare(pathStart, marker.size(), marker) != 0) return false;
    const std::size_t addressStart = pathStart + marker.size();
    const std::size_t addressEnd = uri.find('/', addressStart);
    if (addressEnd == std::string::npos) return false;
    const std::size_t portEnd = uri.find('/', addressEnd + 1);
    if (portEnd == std::string::npos) return false;
    const std::string port = uri.substr(addressEnd + 1, portEnd - addressEnd - 1);
    // Five digits at most keep atoi in range; "70000" passes here and fails the range check below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    TransferDestination parsed;
    parsed.port = std::atoi(port.c_str());
    if (parsed.port < 1 || parsed.port > 65535) return false;
    if (!PercentDecode(uri.substr(addressStart, addressEnd - addressStart), parsed.address) || parsed.address.empty())
        return false;
    // Checked after decoding, because an encoded slash or line break shows only then. Either would
    // change the structure of the device URL built below.
    if (parsed.address.find_first_of("/@ \r\n[]") != std::string::npos) return false;
    // Taken from the URI as sent, still encoded, so that a text search finds it in the client's
    // messages. Both prefixes end in a slash, which leaves the rest of the path untouched by a
    // swap.
    parsed.clientBase = uri.substr(0, portEnd + 1);
    parsed.deviceBase = scheme + HostPart(parsed.address) + ":" + port + "/";
    destination = parsed;
    return true;
}

std::string RewriteRtspMessage(const std::string& message, const std::string& from, const std::string& to) {
    if (message.empty() || message[0] == '$') return message;
    const std::size_t headEnd = message.find("\r\n\r\n");
    if (headEnd == std::string::npos) return message;
    // The head keeps the line break of its last header; the empty line after it is left out and
    // put back on return.
    std::string head = message.substr(0, headEnd + 2);
    std::string body = message.substr(headEnd + 4);
    const std::size_t bodySize = body.size();
    ReplaceAll(head, from, to);
    ReplaceAll(body, from, to);
    if (body.size() != bodySize) {
        const std::string oldLength = HeaderValue(head, "Content-Length");
        ReplaceAll(head, "Content-Length: " + oldLength + "\r\n",
                   "Content-Length: " + std::to_string(body.size()) + "\r\n");
    }
    return head + "\r\n" + body;
}

std::string RtspRelayAnswer(int status, const std::string& reason, const std::string& cseq) {
    std::string answer = "RTSP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    if (!cseq.empty()) answer += "CSeq: " + cseq + "\r\n";
    return answer + "Content-Length: 0\r\n\r\n";
}
