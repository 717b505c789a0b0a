#include "shell/http/HttpHandOver.h"

#include "shell/http/HttpRequestHead.h"

#include <cerrno>
#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Closes looked at in one call: a flood of closes is let go a batch at a time.
constexpr int kClosesPerLook = 64;

// Whether the head of a request has arrived on the connection: an answerable request, never a
// flood's partial one, which is not pushed out for room.
bool RequestArrived(int fd) {
    char head[4096];
    const ssize_t got = recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 && HttpHeadEnd(std::string(head, std::size_t(got)), 0) != 0;
}

}  // namespace

bool HttpHandOver::Open(std::size_t bound) {
    Close();
    m_bound = bound;
    m_ready = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_closedWatch = epoll_create1(EPOLL_CLOEXEC);
    return m_ready >= 0 && m_closedWatch >= 0;
}

void HttpHandOver::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const AcceptedConnection& connection : m_waiting) close(connection.fd);
    m_waiting.clear();
    m_byFd.clear();
    m_waitingFrom.clear();
    m_heldFrom.clear();
    m_taken = 0;
    for (int* fd : {&m_ready, &m_closedWatch}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

bool HttpHandOver::Offer(AcceptedConnection&& connection, const std::atomic<std::size_t>& held) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (held + m_waiting.size() + m_taken >= m_bound) {
        const Waiting_::iterator replaced = ReplaceableFor(connection.address);
        if (replaced == m_waiting.end()) return false;
        const int fd = replaced->fd;
        Remove(replaced);
        close(fd);
    }
    epoll_event watch{};
    watch.events = EPOLLRDHUP;
    watch.data.fd = connection.fd;
    // Unwatched, a closed client's connection only waits for its turn as before.
    epoll_ctl(m_closedWatch, EPOLL_CTL_ADD, connection.fd, &watch);
    Count(connection.address, +1);
    const int fd = connection.fd;
    m_waiting.push_back(std::move(connection));
    m_byFd[fd] = std::prev(m_waiting.end());
    if (m_waiting.size() == 1) SetReady(true);
    return true;
}

std::vector<AcceptedConnection> HttpHandOver::Take(std::size_t most) {
    std::vector<AcceptedConnection> taken;
    std::lock_guard<std::mutex> lock(m_lock);
    while (taken.size() < most && !m_waiting.empty()) {
        taken.push_back(m_waiting.front());
        Remove(m_waiting.begin());
    }
    m_taken += taken.size();
    return taken;
}

void HttpHandOver::Placed(std::atomic<std::size_t>* held, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (held) {
        ++*held;
        ++m_heldFrom[address];
    }
    if (m_taken > 0) --m_taken;
}

void HttpHandOver::Released(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_heldFrom.find(address);
    if (found == m_heldFrom.end()) return;
    if (--found->second == 0) m_heldFrom.erase(found);
}

std::size_t HttpHandOver::HeldWithWaiting(const std::atomic<std::size_t>& held) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return held + m_waiting.size() + m_taken;
}

void HttpHandOver::LetGoClosed() {
    epoll_event events[kClosesPerLook];
    std::lock_guard<std::mutex> lock(m_lock);
    const int ready = epoll_wait(m_closedWatch, events, kClosesPerLook, 0);
    for (int i = 0; i < ready; ++i) {
        const auto found = m_byFd.find(events[i].data.fd);
        if (found == m_byFd.end()) continue;
        const int fd = found->first;
        char byte;
        const ssize_t peeked = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        // A request that came before the close still goes to the gate, which answers or ends it.
        if (peeked > 0) {
            epoll_ctl(m_closedWatch, EPOLL_CTL_DEL, fd, nullptr);
            continue;
        }
        if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;  // still open
        Remove(found->second);
        close(fd);
    }
}

std::size_t HttpHandOver::Waiting() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting.size();
}

HttpHandOver::Waiting_::iterator HttpHandOver::ReplaceableFor(const std::string& address) {
    // One whose request has not arrived whole first; a flood of whole requests still gives way.
    const Waiting_::iterator partial = ReplaceableFor(address, true);
    return partial != m_waiting.end() ? partial : ReplaceableFor(address, false);
}

HttpHandOver::Waiting_::iterator HttpHandOver::ReplaceableFor(const std::string& address, bool partialOnly) {
    // The oldest waiting of the address holding the most, when that is more than the newcomer's;
    // where the newcomer's holds as many as the most, the oldest waiting of another address that
    // holds as many. A walk of the waiting room, which is short.
    const std::size_t own = HoldOf(address);
    Waiting_::iterator most = m_waiting.end(), tied = m_waiting.end();
    std::size_t mostHeld = own;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        const std::size_t hold = HoldOf(it->address);
        const bool tie = hold == own && tied == m_waiting.end() && it->address != address;
        if ((hold <= mostHeld && !tie) || (partialOnly && RequestArrived(it->fd))) continue;
        if (hold > mostHeld) {
            most = it;
            mostHeld = hold;
        } else {
            tied = it;
        }
    }
    return most != m_waiting.end() ? most : tied;
}

void HttpHandOver::Remove(Waiting_::iterator connection) {
    epoll_ctl(m_closedWatch, EPOLL_CTL_DEL, connection->fd, nullptr);
    Count(connection->address, -1);
    m_byFd.erase(connection->fd);
    m_waiting.erase(connection);
    if (m_waiting.empty()) SetReady(false);
}

std::size_t HttpHandOver::HoldOf(const std::string& address) const {
    const auto held = m_heldFrom.find(address);
    return WaitingFrom(address) + (held == m_heldFrom.end() ? 0 : held->second);
}

std::size_t HttpHandOver::WaitingFrom(const std::string& address) const {
    const auto found = m_waitingFrom.find(address);
    return found == m_waitingFrom.end() ? 0 : found->second;
}

void HttpHandOver::Count(const std::string& address, int change) {
    std::size_t& count = m_waitingFrom[address];
    count = std::size_t(std::ptrdiff_t(count) + change);
    if (count == 0) m_waitingFrom.erase(address);
}

// The descriptor's counter is set while connections wait and read back to zero when none do; both
// under the lock, so it never shows ready for an empty hand-over nor quiet for a full one.
void HttpHandOver::SetReady(bool ready) {
    std::uint64_t value = 1;
    [[maybe_unused]] const ssize_t done = ready ? write(m_ready, &value, sizeof value) : read(m_ready, &value, sizeof value);
}
