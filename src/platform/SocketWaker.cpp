/*
 * Keeps the attached descriptors and the woken flag under one mutex, so a socket attached while
 * Wake runs is shut down by one side or the other.
 */
#include "platform/SocketWaker.h"

#include <sys/socket.h>

namespace {

thread_local SocketWaker* t_current = nullptr;

}  // namespace

void SocketWaker::Wake() {
    std::lock_guard lock(m_mutex);
    m_woken = true;
    for (int fd : m_fds) ::shutdown(fd, SHUT_RDWR);
}

SocketWaker::Scope::Scope(SocketWaker& waker) : m_previous(t_current) { t_current = &waker; }

SocketWaker::Scope::~Scope() { t_current = m_previous; }

void SocketWaker::Attach(int fd) {
    std::lock_guard lock(m_mutex);
    m_fds.insert(fd);
    if (m_woken) ::shutdown(fd, SHUT_RDWR);
}

void SocketWaker::Detach(int fd) {
    std::lock_guard lock(m_mutex);
    m_fds.erase(fd);
}

SocketWaker::AttachedSocket::AttachedSocket(int fd) : m_waker(fd >= 0 ? t_current : nullptr), m_fd(fd) {
    if (m_waker) m_waker->Attach(fd);
}

void SocketWaker::AttachedSocket::Detach() {
    if (m_waker) m_waker->Detach(m_fd);
    // Makes a second call do nothing, such as the destructor's after an explicit Detach.
    m_waker = nullptr;
}
