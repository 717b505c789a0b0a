#include "shell/http/HttpGate.h"

#include "platform/Trace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadChunk = 16384;
constexpr int kLongestPollMs = 1000;
constexpr int kPauseAfterFailureMs = 100;

bool HeadIsWhole(const std::string& bytes) {
    return bytes.find("\r\n\r\n") != std::string::npos || bytes.find("\n\n") != std::string::npos;
}

enum class Read { Some, End, Nothing, Failed };

Read ReadInto(int fd, std::string& buffer) {
    char chunk[kReadChunk];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) {
        buffer.append(chunk, std::size_t(got));
        return Read::Some;
    }
    if (got == 0) return Read::End;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Read::Nothing : Read::Failed;
}

// Sends what the socket takes now; false when the peer is gone.
bool SendFrom(int fd, std::string& buffer, bool* progress) {
    while (!buffer.empty()) {
        const ssize_t sent = send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        buffer.erase(0, std::size_t(sent));
        *progress = true;
    }
    return true;
}

int ConnectToServer(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A loopback connect completes at once, even while all server threads are busy.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace

HttpGate::~HttpGate() { Stop(); }

std::string HttpGate::ClientOf(int gatePort) const {
    std::lock_guard<std::mutex> lock(m_clientsLock);
    const auto found = m_clientByGatePort.find(gatePort);
    return found == m_clientByGatePort.end() ? std::string() : found->second;
}

bool HttpGate::Start(const std::string& address, int port, int serverPort, const Limits& limits) {
    if (m_thread.joinable()) return true;
    if (port < 0 || port > 65535) return false;
    m_limits = limits;
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY)
        m_limits.maxConnections = ConnectionCapFor(std::size_t(descriptors.rlim_cur), limits.maxConnections);
    m_serverPort = serverPort;
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(uint16_t(port));
    bound.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) return false;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    socklen_t length = sizeof bound;
    if (m_listen < 0 || setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        bind(m_listen, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(m_listen, SOMAXCONN) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
        pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0 || (m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
        Stop();
        return false;
    }
    m_port = ntohs(bound.sin_port);
    VTRACE("HTTP gate: at most %zu connections\n", m_limits.maxConnections);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void HttpGate::Stop() {
    if (m_thread.joinable()) {
        const char stop = 's';
        if (write(m_wake[1], &stop, 1) != 1) VTRACE("HTTP gate: cannot wake its thread\n");
        m_thread.join();
    }
    while (!m_connections.empty()) Remove(m_connections.begin());
    m_wholeHeads.clear();
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1], &m_spare}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    m_port = 0;
}

std::size_t HttpGate::ConnectionCapFor(std::size_t descriptorLimit, std::size_t wanted) {
    constexpr std::size_t kLeastCap = 8;  // below this the interface could not work at all
    return std::clamp<std::size_t>(descriptorLimit / 4, std::min(kLeastCap, wanted), wanted);
}

void HttpGate::Run() {
    PollRound round;
    for (;;) {
        const Clock::time_point next = WatchConnections(round);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        const int timeoutMs = int(std::clamp<long long>(wait + 1, 0, kLongestPollMs));
        if (poll(round.fds.data(), round.fds.size(), timeoutMs) < 0 && !PauseAfterFailedPoll(round)) return;
        if (round.fds[0].revents) return;  // Stop
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < round.owners.size(); ++i) {
            Connection& c = *round.owners[i];
            const short clientEvents = round.EventsAt(round.clientAt[i]);
            const short serverEvents = round.EventsAt(round.serverAt[i]);
            bool alive = true;
            if (c.server >= 0) alive = Relay(c, clientEvents, serverEvents) && now < c.deadline;
            else if (c.serverDone) alive = false;  // the server took no connection
            else if (!c.headWhole) alive = (!clientEvents || ReadHead(c)) && (c.headWhole || now < c.deadline);
            if (!alive) Remove(round.owners[i]);
        }
        if (round.fds[1].revents & POLLIN) Accept();
        PassWaitingHeads();
    }
}

HttpGate::Clock::time_point HttpGate::WatchConnections(PollRound& round) {
    round.fds.assign({{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}});
    round.owners.clear();
    round.clientAt.clear();
    round.serverAt.clear();
    // Only descriptors that are watched go into the list: its length counts against the
    // descriptor limit, and a list too long makes every poll fail.
    const auto watch = [&round](int fd, short events) {
        if (fd < 0 || !events) return -1;
        round.fds.push_back({fd, events, 0});
        return int(round.fds.size()) - 1;
    };
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(kLongestPollMs);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        Connection& c = *it;
        short clientEvents = 0, serverEvents = 0;
        if (c.server < 0) {
            // A whole head waits for its turn without being read further.
            if (!c.headWhole) clientEvents = POLLIN;
        } else {
            if (!c.clientDone && c.toServer.size() < m_limits.maxBuffered) clientEvents |= POLLIN;
            if (!c.toClient.empty()) clientEvents |= POLLOUT;
            if (!c.serverDone && c.toClient.size() < m_limits.maxBuffered) serverEvents |= POLLIN;
            if (!c.toServer.empty()) serverEvents |= POLLOUT;
        }
        if (c.server >= 0 || !c.headWhole) next = std::min(next, c.deadline);
        round.clientAt.push_back(watch(c.client, clientEvents));
        round.serverAt.push_back(watch(c.server, serverEvents));
        round.owners.push_back(it);
    }
    return next;
}

bool HttpGate::PauseAfterFailedPoll(PollRound& round) {
    // Never the end of the interface: the round is tried again after a pause, in which only a
    // stop is heard; connections past their time are still closed.
    const int error = errno;
    for (pollfd& entry : round.fds) entry.revents = 0;
    if (error == EINTR) return true;
    ++m_pollFailures;
    VTRACE("HTTP gate: poll failed (%s)\n", strerror(error));
    pollfd stop{m_wake[0], POLLIN, 0};
    return poll(&stop, 1, kPauseAfterFailureMs) <= 0;
}

void HttpGate::Accept() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) RefuseOneWithoutDescriptors();
            return;  // none left, or the next round tries again
        }
        if (m_connections.size() >= m_limits.maxConnections && !MakeRoom()) {
            close(fd);  // refused at once: every connection held has its request in
            continue;
        }
        Connection connection;
        connection.client = fd;
        connection.clientAddress = AddressText(peer);
        connection.deadline = Clock::now() + m_limits.headWait;
        m_connections.push_back(std::move(connection));
        ++m_connectionCount;
        ++m_waiting;
    }
}

bool HttpGate::MakeRoom() { return m_waiting > 0 && CloseOldestWaiting(); }

void HttpGate::RefuseOneWithoutDescriptors() {
    VTRACE("HTTP gate: out of descriptors; a connection is refused\n");
    if (m_spare >= 0) close(m_spare);
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool HttpGate::CloseOldestWaiting() {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if (!it->headWhole) {
            Remove(it);
            return true;
        }
    return false;
}

bool HttpGate::ReadHead(Connection& c) {
    for (;;) {
        const Read read = ReadInto(c.client, c.toServer);
        if (read == Read::Failed) return false;
        // A head too long for the server is still its to refuse, with its own answer.
        const bool whole = HeadIsWhole(c.toServer) || c.toServer.size() > m_limits.maxHeadBytes;
        if (whole) {
            c.headWhole = true;
            c.clientDone = read == Read::End;
            --m_waiting;
            m_wholeHeads.push_back(&c);
            return true;
        }
        if (read == Read::End) return false;  // gone before its request was whole
        if (read == Read::Nothing) return true;
    }
}

void HttpGate::PassWaitingHeads() {
    while (!m_wholeHeads.empty() && m_passed < m_limits.maxPassed) {
        Connection* c = m_wholeHeads.front();
        m_wholeHeads.pop_front();
        Pass(*c);
    }
}

void HttpGate::Pass(Connection& c) {
    c.server = ConnectToServer(m_serverPort);
    c.deadline = Clock::now() + m_limits.idle;
    if (c.server >= 0) {
        ++m_passed;
        c.gatePort = LocalPort(c.server);
        std::lock_guard<std::mutex> lock(m_clientsLock);
        m_clientByGatePort[c.gatePort] = c.clientAddress;
        return;
    }
    c.serverDone = true;  // nothing to pass to: the next round closes it
    VTRACE("HTTP gate: the server does not take connections\n");
}

bool HttpGate::Relay(Connection& c, short clientEvents, short serverEvents) {
    bool progress = false;
    if (clientEvents & (POLLIN | POLLHUP | POLLERR)) {
        const Read read = ReadInto(c.client, c.toServer);
        if (read == Read::Failed) return false;
        if (read == Read::End) c.clientDone = true;
        progress |= read != Read::Nothing;
    }
    if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
        const Read read = ReadInto(c.server, c.toClient);
        if (read == Read::End || read == Read::Failed) c.serverDone = true;
        progress |= read != Read::Nothing;
    }
    if (!c.serverDone && !SendFrom(c.server, c.toServer, &progress)) c.serverDone = true;
    if (c.serverDone) c.toServer.clear();  // the server has answered; the rest has no reader
    if (!SendFrom(c.client, c.toClient, &progress)) return false;
    if (progress && !c.answered) c.deadline = Clock::now() + m_limits.idle;
    if (!c.serverDone || !c.toClient.empty()) return true;
    // The answer is out. Closing at once while the client still sends would reset the
    // connection and could take the answer with it: its end is closed first, what it still
    // sends is read and dropped, until it closes or the wait ends.
    if (!c.answered) {
        shutdown(c.client, SHUT_WR);
        c.answered = true;
        c.deadline = Clock::now() + m_limits.closeWait;
    }
    return !c.clientDone;
}

void HttpGate::Remove(std::list<Connection>::iterator it) {
    Connection& c = *it;
    if (c.server >= 0) {
        --m_passed;
        {
            std::lock_guard<std::mutex> lock(m_clientsLock);
            m_clientByGatePort.erase(c.gatePort);
        }
        close(c.server);
    } else if (!c.headWhole) {
        --m_waiting;
    } else {
        m_wholeHeads.erase(std::remove(m_wholeHeads.begin(), m_wholeHeads.end(), &c), m_wholeHeads.end());
    }
    if (c.client >= 0) close(c.client);
    m_connections.erase(it);
    --m_connectionCount;
}
