#pragma once
// Reads the answer to an HTTP request from a connected socket, bounded in size and time:
// the header block byte by byte up to its empty line, then the body, either the number of
// bytes the header announces or everything until the peer closes.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Value of a header field (name without colon, any case, at the start of a line), without the
// spaces after the colon and without the line end; false when the header lacks the field.
// endsWithCrLf, when given, tells whether the line ended with "\r\n" (a header cut short does not).
bool FindHeaderField(const std::string& header, const std::string& name, std::string& value,
                     bool* endsWithCrLf = nullptr);

// The announced body length: -1 when the header has none, -2 when it is not a plain decimal
// number or exceeds maxLength.
long ParseContentLength(const std::string& header, long maxLength);

class HttpRequestReader {
public:
    // timeoutMs bounds the whole answer, not only each read.
    // cancelled, when given, ends a wait early as a time-out would.
    HttpRequestReader(int fd, int timeoutMs, std::size_t maxHeader, std::size_t maxBody,
                      std::function<bool()> cancelled = {});

    // False when the peer closes, fails or falls silent before the empty line, or the header grows too large.
    bool ReadHeader(std::string& header);
    // False on a malformed or too large Content-Length, or a body shorter than announced or too large.
    // Without Content-Length the body ends when the peer closes or the time-out passes.
    bool ReadBody(const std::string& header, std::string& body);

    const char* Failure() const { return m_failure; }

private:
    enum class Read { Data, End, TimedOut, Error };
    Read ReadSome(char* buffer, std::size_t size, std::size_t& got);
    bool Fail(const char* why);

    int m_fd;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_maxHeader;
    std::size_t m_maxBody;
    const char* m_failure = "";
    std::function<bool()> m_cancelled;
};
