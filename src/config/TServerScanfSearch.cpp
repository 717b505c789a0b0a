// The search half of the LAN search dialog: sockets, requests, the receiving thread and the stop.
#include "config/TServerScanfDlg.h"

#include "Style/CSortListCtrl.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

using namespace lansearch;

namespace {

// A UDP socket on 0.0.0.0 and a free port with broadcast on; -1 when any step fails. Bound to
// 0.0.0.0 because Linux hands a reply broadcast to 255.255.255.255 only to such a socket.
int OpenSearchSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Room for a burst: on a large LAN hundreds of devices answer at once, and a full buffer
    // drops replies silently (the system caps the size at its own maximum).
    const int receiveBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends through the interface of the entry's address, with that address as source.
ssize_t SendFrom(const RECVSOCK& entry, const QByteArray& datagram, const sockaddr_in& to) {
    iovec data{const_cast<char*>(datagram.constData()), size_t(datagram.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(entry.interfaceIndex);
    info.ipi_spec_dst.s_addr = htonl(entry.address);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return ::sendmsg(entry.socket, &message, MSG_NOSIGNAL);
}

}  // namespace

void TServerScanfDlg::OnSearch() {
    // A new search starts from an empty list: replies of the last one still waiting go too.
    ClearQueues();
    m_list->DeleteAllItems();
    m_listedAddresses.clear();
    LoadStoredAddresses();
    OpenSearchSockets();
    std::lock_guard lock(m_socketLock);
    for (const RECVSOCK& entry : m_sockets)
        if (entry.socket >= 0) SendRequests(entry);
}

void TServerScanfDlg::SendRequests(const RECVSOCK& entry) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_setting.port);
    to.sin_addr.s_addr = htonl(m_setting.destination);
    ssize_t sent = 0;
    for (RequestForm form : {RequestForm::A, RequestForm::B, RequestForm::C})
        sent = SendFrom(entry, BuildRequest(form, entry.address), to);
    VTRACE("sendto return: %d\n", int(sent));
}

void TServerScanfDlg::OpenSearchSockets() {
    const QList<LocalAddress> addresses = m_setting.SearchAddresses();
    std::lock_guard lock(m_socketLock);
    for (const LocalAddress& local : addresses) {
        if (IsAddressBound(local.address)) continue;
        const int fd = OpenSearchSocket();
        if (fd >= 0) m_sockets.push_back(RECVSOCK{fd, local.address, local.interfaceIndex});
    }
}

// Caller holds the socket-list lock.
bool TServerScanfDlg::IsAddressBound(uint32_t address) {
    std::erase_if(m_sockets, [](const RECVSOCK& entry) { return entry.socket < 0; });
    for (const RECVSOCK& entry : m_sockets)
        if (entry.address == address) return true;
    return false;
}

void TServerScanfDlg::RecvThread() {
    uint8_t buffer[kReceiveBufferSize];
    while (!m_stop) {
        std::vector<pollfd> watched;
        {
            std::lock_guard lock(m_socketLock);
            for (const RECVSOCK& entry : m_sockets)
                if (entry.socket >= 0 && watched.size() < size_t(kMaxWatchedSockets))
                    watched.push_back(pollfd{entry.socket, POLLIN, 0});
        }
        const int ready = watched.empty() ? 0 : ::poll(watched.data(), watched.size(), kWaitMs);
        if (ready <= 0) {
            if (watched.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
            PostCatchUpWhenQueued();
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePauseMs));
            continue;
        }
        std::lock_guard lock(m_socketLock);
        int served = 0;
        for (RECVSOCK& entry : m_sockets) {
            if (served == ready) break;
            if (entry.socket < 0) continue;
            const auto it = std::find_if(watched.begin(), watched.end(), [&](const pollfd& p) { return p.fd == entry.socket; });
            if (it == watched.end() || !(it->revents & (POLLIN | POLLERR))) continue;
            ++served;
            // Drain what has arrived (bounded, so one busy socket cannot starve the others).
            for (int i = 0; i < kDrainPerPass && ReceiveOne(entry, buffer); ++i) {
            }
        }
    }
    m_threadEnded = true;
}

// Caller holds the socket-list lock. False when nothing more waits or the socket failed.
bool TServerScanfDlg::ReceiveOne(RECVSOCK& entry, uint8_t* buffer) {
    // Cleared before each receive, so no byte of an earlier datagram shows through a shorter one.
    std::memset(buffer, 0, kReceiveBufferSize);
    const ssize_t length = ::recv(entry.socket, buffer, kReceiveBufferSize, MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
        VTRACE("RECV ERROR %d\n", errno);
        ::close(entry.socket);
        entry.socket = -1;
        return false;
    }
    // A datagram over the buffer (its true length, thanks to MSG_TRUNC) is dropped; the socket
    // stays, or any host on the LAN could end the search with one big datagram.
    auto reply = RecognizeDatagram(buffer, size_t(length));
    if (!reply) return true;
    const int form = int(reply->form);
    bool wasEmpty = false;
    {
        std::lock_guard queueLock(m_queueLock[form]);
        if (m_queue[form].size() >= size_t(kMaxQueuedReplies)) return true;  // dropped: the queue is full
        wasEmpty = m_queue[form].empty();
        m_queue[form].push_back(std::make_unique<Reply>(std::move(*reply)));
    }
    // One message per batch, not per datagram: the dialog takes what has gathered when it comes.
    if (wasEmpty) PostMsg(this, WM_NETSEARCH_REPLY, 0, form);
    return true;
}

void TServerScanfDlg::PostCatchUpWhenQueued() {
    // Posted messages can be lost with a busy or closing window; this keeps the queues draining.
    for (int form = 0; form < 3; ++form) {
        std::lock_guard lock(m_queueLock[form]);
        if (!m_queue[form].empty()) {
            PostMsg(this, WM_NETSEARCH_REPLY, 0, form);
        }
    }
}

void TServerScanfDlg::StopSearch() {
    if (m_stopped) return;
    m_stopped = true;
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (RECVSOCK& entry : m_sockets) {
        if (entry.socket >= 0) ::close(entry.socket);
        entry.socket = -1;
    }
    ClearQueues();
}

void TServerScanfDlg::ClearQueues() {
    for (int form = 0; form < 3; ++form) {
        std::lock_guard lock(m_queueLock[form]);
        m_queue[form].clear();
    }
}

std::vector<uint16_t> TServerScanfDlg::SocketPorts() {
    std::vector<uint16_t> ports;
    std::lock_guard lock(m_socketLock);
    for (const RECVSOCK& entry : m_sockets) {
        if (entry.socket < 0) continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(entry.socket, reinterpret_cast<sockaddr*>(&local), &length);
        ports.push_back(ntohs(local.sin_port));
    }
    return ports;
}

int TServerScanfDlg::QueuedReplies() {
    int count = 0;
    for (int form = 0; form < 3; ++form) {
        std::lock_guard lock(m_queueLock[form]);
        count += int(m_queue[form].size());
    }
    return count;
}
