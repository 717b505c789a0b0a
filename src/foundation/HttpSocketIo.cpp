/*
 * Looks up IPv4 addresses and puts a time bound on connecting and on waiting for data.
 * ConnectWithTimeout and WaitReadable both wait through PollOne, which fixes a deadline at its
 * start and asks MillisecondsLeft for the remainder. A wait broken by a signal or cut into slices
 * therefore does not start its time afresh.
 */
#include "foundation/HttpSocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace sockio {

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (host.empty()) return false;
    // A dotted address is converted right here and needs no resolver query.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The AF_INET hint makes this cast valid, and the address must be copied out before the list
    // is freed.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

static bool SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, wanted) == 0;
}

// poll() on one socket for at most timeoutMs (negative: without limit); a cancel is asked at
// least every kCancelCheckMs. 0 on time-out or cancel, else poll's result.
static int PollOne(pollfd& watch, int timeoutMs, const Cancelled& cancelled) {
    constexpr int kCancelCheckMs = 50;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int slice = timeoutMs < 0 ? -1 : MillisecondsLeft(deadline);
        // With a cancel callback and 120 ms, the polls last about 50, 50 and 20 ms; without one, a
        // single poll covers the whole time.
        if (cancelled && (slice < 0 || slice > kCancelCheckMs)) slice = kCancelCheckMs;
        const int ready = poll(&watch, 1, slice);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return ready;
        if (cancelled && cancelled()) return 0;
        if (timeoutMs >= 0 && MillisecondsLeft(deadline) == 0) return 0;
    }
}

bool ConnectWithTimeout(int fd, const in_addr& address, int port, int timeoutMs, const Cancelled& cancelled) {
    if (fd < 0 || port <= 0 || port > 65535) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = address;
    // A blocking connect could outlast timeoutMs, so the socket is switched over and PollOne does
    // the waiting.
    if (!SetBlocking(fd, false)) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) return false;
        pollfd watch{fd, POLLOUT, 0};
        const int ready = PollOne(watch, timeoutMs, cancelled);
        if (ready <= 0) {
            // PollOne returns 0 for a cancel as well, so the caller sees ETIMEDOUT in both cases.
            if (ready == 0) errno = ETIMEDOUT;
            return false;
        }
        // A refused connection also makes the socket writable; the pending error tells.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
        if (error != 0) {
            errno = error;
            return false;
        }
    }
    return SetBlocking(fd, true);
}

bool WaitReadable(int fd, int timeoutMs, const Cancelled& cancelled) {
    pollfd watch{fd, POLLIN, 0};
    return PollOne(watch, timeoutMs, cancelled) > 0;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so 0.9 ms left counts as 0 and PollOne treats the deadline as
    // reached.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace sockio
