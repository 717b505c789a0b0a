/*
 * Opens IPv4 TCP connections with a bounded wait and moves whole messages over them. ConnectStream
 * makes a descriptor and passes it to ConnectSocket; the send and receive routines then loop over
 * partial transfers. Nothing is kept between calls, so the caller holds the descriptor and must
 * read each body fully to stay aligned with the next header.
 */
#include "sdk/brevon/NvrStreamSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace nvr {

int ConnectStream(const char* host, unsigned short port, int timeoutMs) {
    if (!host) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // ConnectSocket leaves the descriptor open on failure, so it is closed here.
    if (ConnectSocket(fd, host, port, timeoutMs) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectSocket(int fd, const char* host, unsigned short port, int timeoutMs) {
    if (!host || fd < 0) return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
    const int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking mode lets connect return at once with EINPROGRESS, so poll can bound the wait;
    // the name lookup above is not covered by timeoutMs.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // poll also reports a refused connection as ready, so SO_ERROR decides whether the connect
        // succeeded.
        rc = (::poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                 ? 0
                 : -1;
    }
    if (rc != 0) return -1;
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

static bool SendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would by
        // default end the process.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool SendMessage(int fd, std::uint32_t command, const void* data, std::uint32_t length) {
    // Shifts give little-endian order on any host: command 357 (0x165) goes out as 65 01 00 00.
    const unsigned char header[8] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
        static_cast<unsigned char>(command), static_cast<unsigned char>(command >> 8),
        static_cast<unsigned char>(command >> 16), static_cast<unsigned char>(command >> 24)};
    if (!SendAll(fd, reinterpret_cast<const char*>(header), sizeof header)) return false;
    return length == 0 || SendAll(fd, static_cast<const char*>(data), length);
}

int ReceiveExactly(int fd, std::uint32_t length, void* buffer) {
    auto* bytes = static_cast<char*>(buffer);
    std::uint32_t got = 0;
    while (got < length) {
        const ssize_t n = ::recv(fd, bytes + got, length - got, 0);
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;  // the receive time-out
        return static_cast<int>(n);
    }
    return static_cast<int>(length);
}

bool DiscardExactly(int fd, std::uint32_t length) {
    char sink[4096];
    while (length > 0) {
        // 10000 bytes go as pieces of 4096, 4096 and 1808.
        const std::uint32_t piece = std::min<std::uint32_t>(length, sizeof sink);
        if (ReceiveExactly(fd, piece, sink) != static_cast<int>(piece)) return false;
        length -= piece;
    }
    return true;
}

bool SetReceiveTimeout(int fd, int timeoutMs) {
    // 2500 ms becomes 2 s and 500000 µs, since tv_usec must stay below one million.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace nvr
