/*
 * Splits a request's head into lines and works out from them how many body bytes follow, whether
 * the request asks for the interface's path, and which ready answer refuses it. HttpHeadEnd finds
 * where the head stops; ReadHttpRequestHead then walks that head once, taking the target from the
 * first line and the length from the header lines. No state is kept between calls.
 */
#include "shell/http/HttpRequestHead.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr std::string_view kInterfacePath = "/vb.htm";
constexpr std::size_t kMaxLengthDigits = 18;  // fits a size_t; anything longer is far beyond any cap

constexpr std::string_view kBadRequestAnswer =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kLengthRequiredAnswer =
    "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kBodyTooLargeAnswer =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Digits only: an empty text, a sign, an inner space or a list such as "10, 10" gives nullopt. The
// digit limit is checked before the loop, so the multiplication cannot overflow a 64-bit size_t.
std::optional<std::size_t> PlainNumber(std::string_view text) {
    if (text.empty() || text.size() > kMaxLengthDigits) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::size_t(c - '0');
    }
    return value;
}

// The target lies between the first space and the next space or '?': "GET /vb.htm?a=1 HTTP/1.1"
// gives "/vb.htm". The comparison is exact, upper and lower case included.
bool IsInterfaceTarget(std::string_view requestLine) {
    const std::size_t targetAt = requestLine.find(' ');
    if (targetAt == std::string_view::npos) return false;
    std::string_view target = requestLine.substr(targetAt + 1);
    target = target.substr(0, target.find_first_of(" ?"));
    return target == kInterfacePath;
}

}  // namespace

std::size_t HttpHeadEnd(std::string_view received, std::size_t from) {
    // The empty line may end in CR LF or in a bare LF, as the server reads either.
    for (std::size_t at = received.find('\n', from); at != std::string_view::npos; at = received.find('\n', at + 1)) {
        // The look back may reach before from, so an empty line split between two reads is still
        // found when from is the count of bytes already searched.
        if (at >= 1 && received[at - 1] == '\n') return at + 1;
        if (at >= 2 && received[at - 1] == '\r' && received[at - 2] == '\n') return at + 1;
    }
    return 0;
}

HttpRequestHead ReadHttpRequestHead(std::string_view head, std::size_t maxBodyBytes) {
    HttpRequestHead result;
    std::optional<std::size_t> length;
    std::size_t lineStart = 0;
    for (bool first = true; lineStart < head.size(); first = false) {
        // find gives npos for a last line without a line feed; min turns that into the end of the
        // head.
        const std::size_t lineEnd = std::min(head.find('\n', lineStart), head.size());
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (first) {
            result.forInterface = IsInterfaceTarget(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        // Refused at once, even when a Content-Length came earlier; bodyBytes then stays 0.
        if (SameWord(name, "Transfer-Encoding")) {
            result.refusal = kLengthRequiredAnswer;
            return result;
        }
        if (!SameWord(name, "Content-Length")) continue;
        const std::optional<std::size_t> declared = PlainNumber(value);
        // A repeated equal length is accepted, but 10 followed by 12 is refused, since the two
        // would disagree on where the body ends.
        if (!declared || (length && *length != *declared)) {
            result.refusal = kBadRequestAnswer;
            return result;
        }
        length = declared;
    }
    // No declared length means no body. A body of exactly maxBodyBytes still passes.
    result.bodyBytes = length.value_or(0);
    if (result.bodyBytes > maxBodyBytes) result.refusal = kBodyTooLargeAnswer;
    return result;
}
