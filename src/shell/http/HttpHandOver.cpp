#include "shell/http/HttpHandOver.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Waiting connections beyond which, with the gate full, the address with the most waiting is
// refused: about one round of the gate's, so a connection from elsewhere is taken in the next.
constexpr std::size_t kShortQueue = 64;

}  // namespace

bool HttpHandOver::Open(std::size_t cap) {
    Close();
    m_cap = cap;
    m_ready = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return m_ready >= 0;
}

void HttpHandOver::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const AcceptedConnection& connection : m_waiting) close(connection.fd);
    m_waiting.clear();
    m_waitingFrom.clear();
    m_addressesWaiting.clear();
    if (m_ready >= 0) close(m_ready);
    m_ready = -1;
}

bool HttpHandOver::Offer(AcceptedConnection&& connection, std::size_t held) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (Refuses(connection.address, held)) return false;
    Count(connection.address, +1);
    m_waiting.push_back(std::move(connection));
    if (m_waiting.size() == 1) SetReady(true);
    return true;
}

std::vector<AcceptedConnection> HttpHandOver::Take(std::size_t most) {
    std::vector<AcceptedConnection> taken;
    std::lock_guard<std::mutex> lock(m_lock);
    while (taken.size() < most && !m_waiting.empty()) {
        Count(m_waiting.front().address, -1);
        taken.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
    if (m_waiting.empty()) SetReady(false);
    return taken;
}

bool HttpHandOver::Refuses(const std::string& address, std::size_t held) const {
    const std::size_t waiting = m_waiting.size();
    if (held + waiting < m_cap || waiting < kShortQueue) return false;
    return WaitingFrom(address) >= m_addressesWaiting.rbegin()->first;
}

std::size_t HttpHandOver::WaitingFrom(const std::string& address) const {
    const auto found = m_waitingFrom.find(address);
    return found == m_waitingFrom.end() ? 0 : found->second;
}

// Keeps the count per address and how many addresses have each count, so the most any address
// has waiting is one step away for every newcomer at the bound.
void HttpHandOver::Count(const std::string& address, int change) {
    std::size_t& count = m_waitingFrom[address];
    if (count > 0 && --m_addressesWaiting[count] == 0) m_addressesWaiting.erase(count);
    count = std::size_t(std::ptrdiff_t(count) + change);
    if (count == 0) {
        m_waitingFrom.erase(address);
        return;
    }
    ++m_addressesWaiting[count];
}

// The descriptor's counter is set while connections wait and read back to zero when none do; both
// under the lock, so it never shows ready for an empty hand-over nor quiet for a full one.
void HttpHandOver::SetReady(bool ready) {
    std::uint64_t value = 1;
    [[maybe_unused]] const ssize_t done = ready ? write(m_ready, &value, sizeof value) : read(m_ready, &value, sizeof value);
}
