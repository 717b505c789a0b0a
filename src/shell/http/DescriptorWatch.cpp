/*
 * Keeps an epoll set in step with the events recorded in each entry, so the kernel is called only
 * when the wanted events change, and holds the last wait's results for Ready.
 */
#include "shell/http/DescriptorWatch.h"

#include <algorithm>
#include <unistd.h>

bool DescriptorWatch::Open(std::size_t most) {
    Close();
    m_set = epoll_create1(EPOLL_CLOEXEC);
    m_ready.resize(std::max<std::size_t>(1, most));
    return m_set >= 0;
}

void DescriptorWatch::Close() {
    if (m_set >= 0) close(m_set);
    m_set = -1;
    m_readyCount = 0;
}

bool DescriptorWatch::Watch(int fd, Entry& entry, std::uint32_t wanted) {
    if (fd < 0 || wanted == entry.events) return true;
    epoll_event change{};
    change.events = wanted;
    change.data.ptr = &entry;
    const int operation = wanted == 0 ? EPOLL_CTL_DEL : entry.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    // A failed removal still records 0, so the next Watch with wanted events adds the descriptor
    // anew.
    if (epoll_ctl(m_set, operation, fd, &change) != 0 && wanted != 0) return false;
    entry.events = wanted;
    return true;
}

bool DescriptorWatch::Wait(int timeoutMs) {
    const int ready = epoll_wait(m_set, m_ready.data(), int(m_ready.size()), timeoutMs);
    m_readyCount = std::size_t(std::max(0, ready));
    return ready >= 0;
}
