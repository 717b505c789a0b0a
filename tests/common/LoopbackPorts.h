#pragma once
// Loopback ports that stand for recorders that never answer: one that listens and tells whether
// anything connected, and one whose queue is full, so a connect to it waits for its time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A listening socket on 127.0.0.1 and an ephemeral port; -1 when none could be made.
inline int ListenOnLoopback(int backlog, unsigned short& port, sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Listens and never answers: whether anything connected to it.
class ListeningPort {
public:
    ListeningPort() {
        sockaddr_in address;
        m_fd = ListenOnLoopback(8, m_port, address);
    }
    ~ListeningPort() { ::close(m_fd); }
    unsigned short port() const { return m_port; }
    bool wasCalled() const {
        pollfd waiting{m_fd, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};

// Connects to a listener that no longer accepts until a connect stays unanswered (its queue is
// full); whether one did within tries. The connections go into fillers, for the caller to close.
inline bool FillListenQueue(const sockaddr_in& address, std::vector<int>& fillers, int tries) {
    for (int i = 0; i < tries; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
        pollfd connected{filler, POLLOUT, 0};
        if (::poll(&connected, 1, 300) == 0) return true;
    }
    return false;
}

// Never accepts: its queue is filled until a connect stays unanswered.
class DeafPort {
public:
    DeafPort() {
        sockaddr_in address;
        m_listener = ListenOnLoopback(0, m_port, address);
        m_full = m_listener >= 0 && FillListenQueue(address, m_fillers, 16);
    }
    ~DeafPort() {
        for (int filler : m_fillers) ::close(filler);
        ::close(m_listener);
    }
    unsigned short port() const { return m_port; }
    bool full() const { return m_full; }

private:
    int m_listener = -1;
    unsigned short m_port = 0;
    bool m_full = false;
    std::vector<int> m_fillers;
};
