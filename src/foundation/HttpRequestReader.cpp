/*
 * Reads one HTTP answer from a connected socket under a single deadline set at construction.
 * ReadHeader must run first: it stops right after the empty line, and ReadBody takes the header it
 * returned to learn how much follows. Both fetch bytes through ReadSome, which turns waiting and
 * recv results into four states, and both record the reason for a failure through Fail.
 */
#include "foundation/HttpRequestReader.h"

#include "foundation/HttpSocketIo.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBodyChunk = 2047;

bool SameLetters(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Returns the first matching field, ignoring the case of its name. In "Host: a\r\n" the value
// starts out as " a\r"; the carriage return and the leading blanks are dropped, leaving "a".
// Trailing blanks stay.
bool FindHeaderField(const std::string& header, const std::string& name, std::string& value, bool* endsWithCrLf) {
    std::size_t lineStart = 0;
    while (lineStart < header.size()) {
        std::size_t lineEnd = header.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = header.size();
        const std::size_t lineLength = lineEnd - lineStart;
        // The length test comes first, so the colon is looked for only within this line.
        if (lineLength > name.size() && header[lineStart + name.size()] == ':' &&
            SameLetters(header.data() + lineStart, name.data(), name.size())) {
            std::size_t from = lineStart + name.size() + 1;
            std::size_t to = lineEnd;
            const bool crlf = lineEnd < header.size() && to > from && header[to - 1] == '\r';
            if (to > from && header[to - 1] == '\r') --to;
            if (endsWithCrLf) *endsWithCrLf = crlf;
            while (from < to && (header[from] == ' ' || header[from] == '\t')) ++from;
            value = header.substr(from, to - from);
            return true;
        }
        lineStart = lineEnd + 1;
    }
    return false;
}

// Gives -1 when the field is missing and -2 when it is malformed or above maxLength; ReadBody
// treats the two differently.
long ParseContentLength(const std::string& header, long maxLength) {
    std::string text;
    if (!FindHeaderField(header, "Content-Length", text)) return -1;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Eighteen digits fit a long long, so stoll below cannot overflow.
    if (text.empty() || text.size() > 18) return -2;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return -2;
    const long long length = std::stoll(text);
    return length > maxLength ? -2 : static_cast<long>(length);
}

HttpRequestReader::HttpRequestReader(int fd, int timeoutMs, std::size_t maxHeader, std::size_t maxBody,
                                     std::function<bool()> cancelled)
    : m_fd(fd),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)),
      m_maxHeader(maxHeader),
      m_maxBody(maxBody),
      m_cancelled(std::move(cancelled)) {}

bool HttpRequestReader::Fail(const char* why) {
    m_failure = why;
    return false;
}

HttpRequestReader::Read HttpRequestReader::ReadSome(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    for (;;) {
        // The time left is worked out anew on each pass, so interrupted calls cannot extend the
        // deadline.
        if (!sockio::WaitReadable(m_fd, sockio::MillisecondsLeft(m_deadline), m_cancelled)) return Read::TimedOut;
        const ssize_t n = recv(m_fd, buffer, size, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Read::Data;
        }
        if (n == 0) return Read::End;
        if (errno == EINTR) continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? Read::TimedOut : Read::Error;
    }
}

bool HttpRequestReader::ReadHeader(std::string& header) {
    header.clear();
    std::size_t lineStart = 0;
    for (;;) {
        char c;
        std::size_t got;
        // One byte at a time, so that no byte of the body is taken from the socket before ReadBody
        // runs.
        const Read state = ReadSome(&c, 1, got);
        if (state == Read::TimedOut) return Fail("no complete answer header within the time-out");
        if (state != Read::Data) return Fail("connection ended before the answer header was complete");
        // Tested before the byte is added, so a header of exactly m_maxHeader bytes still passes.
        if (header.size() >= m_maxHeader) return Fail("answer header too large");
        header.push_back(c);
        if (c != '\n') continue;
        // Length of the line without its newline. After "A: b\r\n" lineStart is 6; the closing
        // "\r\n" brings the size to 8, and 8 - 1 - 6 = 1 with a carriage return there ends the
        // header. A bare newline gives 0 and ends it too.
        const std::size_t lineLength = header.size() - 1 - lineStart;
        if (lineLength == 0 || (lineLength == 1 && header[lineStart] == '\r')) return true;
        lineStart = header.size();
    }
}

bool HttpRequestReader::ReadBody(const std::string& header, std::string& body) {
    body.clear();
    const long announced = ParseContentLength(header, static_cast<long>(m_maxBody));
    if (announced == -2) return Fail("Content-Length malformed or too large");
    const bool closeDelimited = announced < 0;
    const std::size_t wanted = closeDelimited ? m_maxBody : static_cast<std::size_t>(announced);
    char chunk[kBodyChunk];
    while (body.size() < wanted || closeDelimited) {
        // Never asks for more than the announced length: 5000 bytes are requested as at most 2047,
        // 2047 and 906 when each read is filled.
        const std::size_t room = closeDelimited ? kBodyChunk : std::min(kBodyChunk, wanted - body.size());
        std::size_t got;
        const Read state = ReadSome(chunk, room, got);
        if (state != Read::Data) {
            // Without a length the end of the data is the end of the body.
            if (closeDelimited) return true;
            return Fail("body shorter than its Content-Length");
        }
        // An unannounced body shows its size only as it arrives, so the limit is tested before
        // each append; exactly m_maxBody bytes still pass.
        if (closeDelimited && body.size() + got > m_maxBody) return Fail("body too large");
        body.append(chunk, got);
    }
    return true;
}
