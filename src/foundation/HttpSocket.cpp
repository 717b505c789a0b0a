/*
 * Carries one GET exchange from socket to body, holding the descriptor, the request text and the
 * answer header between calls. CreateSocket has to run before Connect and SetTimeout, since both
 * work on the m_socket it makes, and SendRequest refuses until Connect has set m_connected.
 * BuildRequest leaves its text in m_request; SendRequest sends that or the caller's bytes and
 * reads the answer header into m_header before it returns. The status and field getters parse that
 * stored copy without touching the socket, and Receive then takes the body from where the header
 * read stopped.
 */
#include "foundation/HttpSocket.h"

#include "foundation/HttpRequestReader.h"
#include "foundation/HttpSocketIo.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool HoldsLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

CHttpSocket::CHttpSocket() {
    std::memset(m_request, 0, sizeof m_request);
    std::memset(m_header, 0, sizeof m_header);
    std::memset(m_hostAddress, 0, sizeof m_hostAddress);
}

CHttpSocket::~CHttpSocket() { CloseSocket(); }

int CHttpSocket::CreateSocket(int family) {
    if (m_connected) return 0;
    // A socket left over from a failed connect is closed here, so its descriptor does not leak
    // when m_socket is overwritten.
    if (m_socket >= 0) CloseSocket();
    m_socket = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket < 0) return 0;
    m_attached = std::make_unique<SocketWaker::AttachedSocket>(m_socket);
    return 1;
}

int CHttpSocket::Connect(const char* host, int port, int timeoutMs) {
    if (!host) return 0;
    if (m_connected) CloseSocket();
    m_port = port;
    if (!sockio::ResolveIPv4(host, m_hostEntry)) return 0;
    inet_ntop(AF_INET, &m_hostEntry, m_hostAddress, sizeof m_hostAddress);
    if (!sockio::ConnectWithTimeout(m_socket, m_hostEntry, port, timeoutMs)) return 0;
    m_connected = true;
    return 1;
}

bool CHttpSocket::SetTimeout(int milliseconds, int kind) {
    if (m_socket < 0 || milliseconds < 0) return false;
    // Splits into whole seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int option = kind > 0 ? SO_SNDTIMEO : SO_RCVTIMEO;
    if (setsockopt(m_socket, SOL_SOCKET, option, &tv, sizeof tv) != 0) return false;
    // Zero means no time limit to the socket option, so it is stored as -1; kept as 0, it would
    // make ReadHeader's deadline expire at once.
    if (kind <= 0) m_receiveTimeoutMs = milliseconds > 0 ? milliseconds : -1;
    return true;
}

const char* CHttpSocket::BuildRequest(const char* host, const char* path, long& length, const char* credentials,
                                      const char* cookie, const char* referer, long rangeStart, long rangeEnd) {
    // The old request is wiped before any check, so after a refused build m_requestLength is 0 and
    // a SendRequest without data returns 0 instead of repeating the previous request.
    std::memset(m_request, 0, sizeof m_request);
    m_requestLength = 0;
    length = 0;
    if (!host || !path) return nullptr;
    // A line break inside a part would end its header line early and turn the remainder into
    // header lines of its own.
    for (const char* part : {host, path, credentials, cookie, referer})
        if (HoldsLineBreak(part)) return nullptr;

    std::string text = std::string("GET ") + path + " HTTP/1.1\r\n";
    text += std::string("Host:") + host + "\r\n";
    if (referer) text += std::string("Referer:") + referer + "\r\n";
    text += "Accept:*/*\r\n";
    text += "User-Agent:http client\r\n";
    text += "Connection:Keep-Alive\r\n";
    if (cookie) text += std::string("Set Cookie:0") + cookie + "\r\n";
    // A start of 500 with an end of 999 gives "bytes=500-999"; with an end of 0 it gives
    // "bytes=500-", which asks for the rest of the file.
    if (rangeStart > 0) {
        text += "Range: bytes=" + std::to_string(rangeStart) + "-";
        if (rangeEnd > rangeStart) text += std::to_string(rangeEnd);
        text += "\r\n";
    }
    if (credentials) text += std::string("Authorization: Basic ") + credentials + "\r\n";
    text += "\r\n";
    // At most 1023 bytes pass, so one zero byte from the wipe above stays behind the text and the
    // result can be read as a C string.
    if (text.size() >= sizeof m_request) return nullptr;

    std::memcpy(m_request, text.data(), text.size());
    m_requestLength = static_cast<long>(text.size());
    length = m_requestLength;
    return m_request;
}

int CHttpSocket::SendRequest(const char* data, long length) {
    if (!m_connected) return 0;
    if (length == 0) {
        data = m_request;
        length = m_requestLength;
    }
    if (!data || length <= 0) return 0;
    long sent = 0;
    while (sent < length) {
        // send may take only part of the data, so the loop goes on from the bytes already sent.
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE that could end the process.
        const ssize_t n = send(m_socket, data + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        sent += n;
    }
    ReadHeader();
    return m_headerReceived ? 1 : 0;
}

// Takes one byte per recv so that nothing after the empty line is consumed; the first body byte is
// still in the socket for Receive.
void CHttpSocket::ReadHeader() {
    m_headerReceived = false;
    std::memset(m_header, 0, sizeof m_header);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_receiveTimeoutMs);
    long count = 0;
    while (count < kHeaderLimit) {
        // The receive time-out bounds the whole header, so a peer dripping bytes cannot hold us.
        const int waitMs = m_receiveTimeoutMs < 0 ? -1 : sockio::MillisecondsLeft(deadline);
        if (!sockio::WaitReadable(m_socket, waitMs)) break;
        const ssize_t n = recv(m_socket, m_header + count, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ++count;
        if (count >= 4 && std::memcmp(m_header + count - 4, "\r\n\r\n", 4) == 0) break;
    }
    m_headerLength = count;
    // Any byte counts as a received header, even when the wait ended before the empty line, so the
    // getters have to cope with a partial one.
    m_headerReceived = count > 0;
}

const char* CHttpSocket::ReceiveHeader(long& length) {
    length = m_headerLength;
    return m_header;
}

// Relies on the fixed layout "HTTP/1.1 200", where the digits sit at offsets 9 to 11 and 12 bytes
// are needed. For 404 the sum grows 4, 40, 404.
int CHttpSocket::GetStatusCode() const {
    if (!m_headerReceived || m_headerLength < 12) return -1;
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        const char c = m_header[i];
        if (c < '0' || c > '9') return -1;
        status = status * 10 + (c - '0');
    }
    return status;
}

int CHttpSocket::GetHeaderField(const char* name, char* out, int outSize) const {
    if (!m_headerReceived || !name || !out || outSize <= 0) return -1;
    const std::string header(m_header, static_cast<std::size_t>(m_headerLength));
    std::string fieldName = name;
    if (!fieldName.empty() && fieldName.back() == ':') fieldName.pop_back();
    std::string value;
    bool endsWithCrLf = false;
    // A value cut off by the header limit has no line end and counts as missing.
    if (!FindHeaderField(header, fieldName, value, &endsWithCrLf) || !endsWithCrLf) return -1;
    const int copied = static_cast<int>(std::min<std::size_t>(value.size(), static_cast<std::size_t>(outSize)));
    std::memcpy(out, value.data(), static_cast<std::size_t>(copied));
    return copied;
}

long CHttpSocket::GetContentLength(long maxLength) const {
    if (!m_headerReceived) return -1;
    const std::string header(m_header, static_cast<std::size_t>(m_headerLength));
    return ParseContentLength(header, maxLength);
}

int CHttpSocket::Receive(char* buffer, int size) {
    if (m_socket < 0 || !buffer || size <= 0) return -1;
    ssize_t n;
    do {
        n = recv(m_socket, buffer, static_cast<std::size_t>(size), 0);
    } while (n < 0 && errno == EINTR);
    // A receive time-out arrives as an error too and so also ends the connection; calls after that
    // return -1 because m_socket is gone.
    if (n <= 0) CloseSocket();
    return static_cast<int>(n);
}

int CHttpSocket::CloseSocket() {
    int result = 1;
    m_attached.reset();  // before the number is freed for another socket
    if (m_socket >= 0 && close(m_socket) != 0) result = 0;
    // Forgotten even when close reports an error, so the destructor cannot close the same number
    // twice. The stored header stays readable after the close.
    m_socket = -1;
    m_connected = false;
    return result;
}
