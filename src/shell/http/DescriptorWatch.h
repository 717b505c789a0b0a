#pragma once
// The descriptors a thread waits on, kept registered with the kernel (epoll) rather than listed
// anew for every wait: a wait then costs what is ready, not every descriptor watched. Level-
// triggered, so what a round leaves undone is reported again in the next.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/epoll.h>
#include <vector>

class DescriptorWatch {
public:
    // One watched descriptor as its owner keeps it: a wait names the entry, so the owner knows
    // whose descriptor is ready without a look-up.
    struct Entry {
        void* owner = nullptr;
        std::uint32_t events = 0;  // registered now; 0 while the descriptor is not in the set
    };

    DescriptorWatch() = default;
    ~DescriptorWatch() { Close(); }
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // most: descriptors one wait reports at most. False when the kernel gives no set.
    bool Open(std::size_t most);
    void Close();
    // Watches fd for wanted (EPOLLIN, EPOLLOUT), or takes it out of the set when nothing is wanted:
    // the kernel reports a hang-up or an error even when nothing was asked, and level-triggered
    // that would wake every wait until the owner turns to the descriptor. False when refused.
    bool Watch(int fd, Entry& entry, std::uint32_t wanted);
    // Before fd is closed. A close alone would leave it in the set while a forked child still
    // holds a copy of it, and its events would name an entry that is gone.
    void Forget(int fd, Entry& entry) { Watch(fd, entry, 0); }
    // Waits at most timeoutMs (-1: without end). False when the wait failed (errno tells why).
    bool Wait(int timeoutMs);
    // What the last wait found ready; nothing after a failed one.
    std::span<const epoll_event> Ready() const { return {m_ready.data(), m_readyCount}; }
    static Entry& EntryOf(const epoll_event& ready) { return *static_cast<Entry*>(ready.data.ptr); }

private:
    int m_set = -1;
    std::vector<epoll_event> m_ready;
    std::size_t m_readyCount = 0;
};
