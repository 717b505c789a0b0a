/*
 * Wraps one TCP descriptor so that one thread can close it while another is still blocked inside a
 * call. Connect, BlockSend and BlockRecv count themselves as users of the descriptor while they
 * work on it. Close shuts the connection down at once, but leaves the actual closing to the last
 * user when there is one. The mutex guards the descriptor, the count and both flags, and is not
 * held during network waits.
 */
#include "sdk/brevon/KVSocket.h"

#include "sdk/brevon/NvrStreamSocket.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
int RemainingMs(Clock::time_point limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
    // The floor of 0 matters because poll takes a negative time-out as a wait without end.
    return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

CKVSocket::CKVSocket() = default;

CKVSocket::~CKVSocket() { Close(); }

int CKVSocket::Create(int /*type*/) {
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_closePending = false;
    return 0;
}

// The descriptor for one call, kept open until release even when Close runs meanwhile.
int CKVSocket::acquire() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_closePending) return -1;
    ++m_users;
    return m_fd;
}

void CKVSocket::release() {
    std::lock_guard lock(m_mutex);
    // Closing earlier would let the system give the same number to another socket while a call
    // still uses it.
    if (--m_users == 0 && m_closePending) {
        ::close(m_fd);
        m_fd = -1;
        m_closePending = false;
    }
}

int CKVSocket::Connect(const char* ip, unsigned short port, int timeoutMs) {
    if (!ip) return -1;
    const int fresh = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fresh < 0) return -1;
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned) {
            ::close(fresh);
            return -1;
        }
        if (m_fd >= 0) ::close(m_fd);  // a connect needs a fresh socket
        m_fd = fresh;
        m_closePending = false;
        ++m_users;  // held like a read: a Close meanwhile shuts it down and ends the wait at once
    }
    const bool connected = nvr::ConnectSocket(fresh, ip, port, timeoutMs) == 0;
    bool closed = false;
    {
        std::lock_guard lock(m_mutex);
        // Read before release, which clears the flag when the last user leaves.
        closed = m_closePending;
    }
    release();
    if (connected && !closed) return 0;
    Close();
    return -1;
}

int CKVSocket::BlockSend(const void* data, int len, int flags) {
    const int fd = acquire();
    if (fd < 0) return -1;
    int sent = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (sent < len) {
        // Without MSG_NOSIGNAL, sending to a peer that has gone raises SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd, bytes + sent, len - sent, flags | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<int>(n);
    }
    release();
    return sent;
}

int CKVSocket::BlockRecv(void* buffer, int len, int timeoutMs, void* /*reserved*/) {
    const int fd = acquire();
    if (fd < 0) return -1;
    auto* bytes = static_cast<char*>(buffer);
    int got = 0;
    int result = 0;
    // One limit covers the whole call: of 3000 ms, about 2000 remain after a first piece that took
    // 1000.
    const auto limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < len) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(limit));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // time-out
        const ssize_t n = ::recv(fd, bytes + got, len - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result = -1;
            break;
        }
        got += static_cast<int>(n);
    }
    release();
    // Bytes already received outrank a later error; a time-out with nothing received gives 0.
    return got > 0 ? got : result;
}

void CKVSocket::Close() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return;
    ::shutdown(m_fd, SHUT_RDWR);  // wakes a reader in poll or recv
    if (m_users == 0) {
        ::close(m_fd);
        m_fd = -1;
    } else {
        m_closePending = true;
    }
}

void CKVSocket::Abandon() {
    {
        std::lock_guard lock(m_mutex);
        // Set before Close, so a concurrent Connect either sees the flag under the lock or has
        // already stored its descriptor for Close to shut down.
        m_abandoned = true;
    }
    Close();
}
