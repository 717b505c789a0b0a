/*
 * Runs a thread that accepts connections and offers each to the hand-over, from which another
 * thread takes them. Run sleeps in one poll over the stop eventfd, the listening socket and the
 * hand-over's own descriptor, and calls AcceptWaiting when the socket is readable. Start opens the
 * descriptors before the thread begins; Stop wakes and joins it before closing them, so the stop
 * descriptor stays valid as long as the thread polls it.
 */
#include "shell/http/HttpAcceptor.h"

#include "platform/PeerAddress.h"
#include "platform/Trace.h"
#include "shell/http/SocketReset.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Accepts between two looks at the stop descriptor: a flood that keeps the queue full never
// holds the thread past a stop for longer than this many accepts.
constexpr int kAcceptsPerPass = 256;
constexpr int kPauseAfterFailureMs = 100;

}  // namespace

bool HttpAcceptor::Start(int listening, std::size_t bound, const std::atomic<std::size_t>& held) {
    if (m_thread.joinable()) return true;
    m_listen = listening;
    m_held = &held;
    m_stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // No thread exists yet, so Stop only closes whatever was opened before the failure.
    if (m_stop < 0 || m_spare < 0 || !m_handOver.Open(bound)) {
        Stop();
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void HttpAcceptor::Stop() {
    if (m_thread.joinable()) {
        // Run never reads the count back, so the eventfd stays readable and the poll in the pause
        // after a failure sees the stop too.
        const std::uint64_t stop = 1;
        if (write(m_stop, &stop, sizeof stop) != sizeof stop) VTRACE("HTTP gate: cannot wake its accepting thread\n");
        m_thread.join();
    }
    m_handOver.Close();
    for (int* fd : {&m_stop, &m_spare}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    m_listen = -1;
}

void HttpAcceptor::Run() {
    pollfd watched[3] = {{m_stop, POLLIN, 0}, {m_listen, POLLIN, 0}, {m_handOver.ClosedFd(), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 3, -1) < 0) {
            if (errno == EINTR) continue;
            VTRACE("HTTP gate: the accepting thread's poll failed (%s)\n", strerror(errno));
            pollfd stop{m_stop, POLLIN, 0};
            if (poll(&stop, 1, kPauseAfterFailureMs) > 0) return;
            continue;
        }
        if (watched[0].revents) return;
        if (watched[2].revents & POLLIN) m_handOver.LetGoClosed();
        if (watched[1].revents & POLLIN) AcceptWaiting();
    }
}

void HttpAcceptor::AcceptWaiting() {
    for (int taken = 0; taken < kAcceptsPerPass; ++taken) {
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ECONNABORTED || error == EINTR) continue;  // that one is gone; others may wait
            if (error == EMFILE || error == ENFILE) RefuseOneWithoutDescriptors();
            return;  // none left, or the next pass tries again
        }
        AcceptedConnection connection{fd, PeerAddressText(peer)};
        // After a successful Offer the descriptor belongs to the hand-over; a refused one is still
        // this thread's to close.
        if (m_handOver.Offer(std::move(connection), *m_held)) continue;
        ResetOnClose(fd);
        close(fd);
    }
}

void HttpAcceptor::RefuseOneWithoutDescriptors() {
    VTRACE("HTTP gate: out of descriptors; a connection is refused\n");
    // Closing the spare frees one slot for the accept below. Should reopening fail, m_spare is -1
    // and the next call accepts without closing one first.
    if (m_spare >= 0) close(m_spare);
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
}
