#pragma once
// The stream connection's routines: a connect with a time-out, one message as header and
// body, and a read of an exact length. Plain descriptors: the stream source owns the socket and
// shuts it down to wake its receive thread.
#include <QtCore/QByteArray>
#include <cstdint>

namespace nvr {

constexpr int kStreamConnectTimeoutMs = 5000;

// A connected blocking TCP socket, or -1 when the address, the connect or the time-out failed.
int ConnectStream(const char* host, unsigned short port, int timeoutMs = kStreamConnectTimeoutMs);
// Connects a TCP socket made by the caller, left blocking once connected; 0 or -1 (fd stays open
// either way). A shutdown of fd from another thread ends the wait at once.
int ConnectSocket(int fd, const char* host, unsigned short port, int timeoutMs);
// Header {length, command} then the data; true only when every byte went out.
bool SendMessage(int fd, std::uint32_t command, const void* data, std::uint32_t length);
inline bool SendMessage(int fd, std::uint32_t command, const QByteArray& body) {
    return SendMessage(fd, command, body.constData(), static_cast<std::uint32_t>(body.size()));
}
// Reads until length bytes arrived and returns length; on a close or failure 0 when the cause
// was the receive time-out, else what recv returned (0 or negative).
int ReceiveExactly(int fd, std::uint32_t length, void* buffer);
// Reads and drops length bytes through a small buffer (bodies the client does not use).
bool DiscardExactly(int fd, std::uint32_t length);
// A receive time-out for every later read; 0 waits without limit.
bool SetReceiveTimeout(int fd, int timeoutMs);

}  // namespace nvr
