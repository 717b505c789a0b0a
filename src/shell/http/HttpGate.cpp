#include "shell/http/HttpGate.h"

#include "platform/Trace.h"
#include "shell/http/HttpRequestHead.h"
#include "shell/http/SocketReset.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadChunk = 16384;
constexpr int kLongestWaitMs = 1000;
constexpr int kPauseAfterFailureMs = 100;
constexpr int kDropReadsPerRound = 4;
constexpr int kChoicesToClose = 8;
// Connections taken from the hand-over in one round, so what the held ones sent is read and passed
// on between two batches however fast new connections come. A round costs what is ready, so a
// short batch costs little; and with the gate full, what is not taken waits in the hand-over,
// where the accepting thread refuses a flood's newcomers at once, far cheaper than the gate's
// taking each in and closing a held one for it.
constexpr std::size_t kAcceptsPerRound = 64;

// The gate asks for and reads events in poll's terms; epoll's have the same values.
static_assert(EPOLLIN == POLLIN && EPOLLOUT == POLLOUT && EPOLLERR == POLLERR && EPOLLHUP == POLLHUP);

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

// What a client sends once its request is in is nobody's: read and dropped, so that closing the
// connection does not reset it (which could take the answer with it). False when it has closed.
bool DropWhatClientSends(int fd) {
    std::string dropped;
    for (int i = 0; i < kDropReadsPerRound; ++i) {
        dropped.clear();
        const Read read = ReadInto(fd, dropped);
        if (read == Read::End || read == Read::Failed) return false;
        if (read == Read::Nothing) break;
    }
    return true;
}

// Sends what the socket takes now; false when the peer is gone.
bool SendFrom(int fd, std::string& buffer) {
    while (!buffer.empty()) {
        const ssize_t sent = send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        buffer.erase(0, std::size_t(sent));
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
    m_ownCap = m_limits.maxConnections - WaitingRoomFor(m_limits.maxConnections);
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
        pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Stop();
        return false;
    }
    m_port = ntohs(bound.sin_port);
    HoldSilentConnectionsInTheKernel();
    // Both ends of every connection held, the wake pipe and the hand-over can be ready at once.
    if (!m_acceptor.Start(m_listen, m_limits.maxConnections, m_connectionCount) ||
        !m_watch.Open(2 * m_ownCap + 2) || !m_watch.Watch(m_wake[0], m_wakeWatch, EPOLLIN) ||
        !m_watch.Watch(m_acceptor.ReadyFd(), m_handOverWatch, EPOLLIN)) {
        Stop();
        return false;
    }
    VTRACE("HTTP gate: at most %zu connections\n", m_limits.maxConnections);
    m_thread = std::thread([this] { Run(); });
    return true;
}

// A connection that has sent nothing stays with the kernel until its first bytes come (or the
// wait below ends), so a flood of connections that never ask cannot fill the listen queue ahead
// of an operator's request, which is accepted as soon as it arrives. Best effort: without it the
// gate still closes silent connections itself.
void HttpGate::HoldSilentConnectionsInTheKernel() {
    const int seconds = int(std::max<std::chrono::milliseconds::rep>(1, m_limits.requestWait.count() / 1000));
    if (setsockopt(m_listen, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds) != 0)
        VTRACE("HTTP gate: the kernel cannot hold silent connections (%d)\n", errno);
}

void HttpGate::Stop() {
    if (m_thread.joinable()) {
        const char stop = 's';
        if (write(m_wake[1], &stop, 1) != 1) VTRACE("HTTP gate: cannot wake its thread\n");
        m_thread.join();
    }
    m_watch.Forget(m_wake[0], m_wakeWatch);
    m_watch.Forget(m_acceptor.ReadyFd(), m_handOverWatch);
    m_acceptor.Stop();
    while (!m_connections.empty()) Remove(m_connections.begin());
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    m_watch.Close();
    m_port = 0;
}

std::size_t HttpGate::ConnectionCapFor(std::size_t descriptorLimit, std::size_t wanted) {
    constexpr std::size_t kLeastCap = 8;  // below this the interface could not work at all
    return std::clamp<std::size_t>(descriptorLimit / 4, std::min(kLeastCap, wanted), wanted);
}

std::size_t HttpGate::WaitingRoomFor(std::size_t cap) {
    // Where many addresses flood, a newcomer waits for as many arrivals as the room holds before it
    // may be pushed out: enough for a few of the gate's rounds.
    constexpr std::size_t kMostWaitingRoom = 256;
    if (cap < 2) return 0;
    return std::clamp<std::size_t>(cap / 4, 1, kMostWaitingRoom);
}

void HttpGate::Run() {
    for (;;) {
        if (!m_watch.Wait(WaitMs()) && !PauseAfterFailedWait()) return;
        ++m_round;
        m_due.clear();
        bool newcomers = false;
        if (!CollectReady(newcomers)) return;  // Stop
        const Clock::time_point now = Clock::now();
        CollectOverdue(now);
        ServeDue(now);
        if (newcomers) Accept();
        PassWaitingRequests();
    }
}

int HttpGate::WaitMs() const {
    if (m_deadlines.empty()) return kLongestWaitMs;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadlines.begin()->first - Clock::now());
    return int(std::clamp<long long>(wait.count() + 1, 0, kLongestWaitMs));
}

bool HttpGate::PauseAfterFailedWait() {
    // Never the end of the interface: the round is tried again after a pause, in which only a
    // stop is heard; connections past their time are still closed.
    const int error = errno;
    if (error == EINTR) return true;
    ++m_waitFailures;
    VTRACE("HTTP gate: the wait failed (%s)\n", strerror(error));
    pollfd stop{m_wake[0], POLLIN, 0};
    return poll(&stop, 1, kPauseAfterFailureMs) <= 0;
}

bool HttpGate::CollectReady(bool& newcomers) {
    for (const epoll_event& ready : m_watch.Ready()) {
        const DescriptorWatch::Entry& entry = DescriptorWatch::EntryOf(ready);
        if (&entry == &m_wakeWatch) return false;
        if (&entry == &m_handOverWatch) {
            newcomers = true;
            continue;
        }
        Connection& c = *static_cast<Connection*>(entry.owner);
        MarkDue(c);
        (&entry == &c.serverWatch ? c.serverReady : c.clientReady) |= short(ready.events);
    }
    return true;
}

void HttpGate::CollectOverdue(Clock::time_point now) {
    for (auto filed = m_deadlines.begin(); filed != m_deadlines.end() && filed->first <= now; ++filed)
        MarkDue(*filed->second);
}

void HttpGate::MarkDue(Connection& c) {
    if (c.round == m_round) return;
    c.round = m_round;
    c.clientReady = c.serverReady = 0;
    m_due.push_back(&c);
}

void HttpGate::ServeDue(Clock::time_point now) {
    std::sort(m_due.begin(), m_due.end(), [](const Connection* a, const Connection* b) { return a->sequence < b->sequence; });
    for (Connection* c : m_due) {
        if (!Serve(*c, c->clientReady, c->serverReady, now) || !Settle(*c)) Remove(c->self);
    }
}

bool HttpGate::Serve(Connection& c, short clientEvents, short serverEvents, Clock::time_point now) {
    switch (c.stage) {
    case Stage::Reading:
        if (clientEvents && !ReadRequest(c)) return false;
        return c.stage != Stage::Reading || now < c.deadline;
    case Stage::Queued:
        // Its turn did not come in time: told to ask again rather than left waiting.
        if (now >= c.deadline) {
            Unqueue(c);
            Answer(c, kBusyAnswer);
        }
        return true;
    case Stage::Passed: return Relay(c, clientEvents, serverEvents) && now < c.deadline;
    case Stage::Answering:
    case Stage::Closing: return FinishAnswer(c, clientEvents) && now < c.deadline;
    }
    return false;
}

void HttpGate::Accept() {
    // At most half the waiting room a round: what it has taken counts toward the cap until placed,
    // so the other half still has room for a newcomer while the round places its batch.
    const std::size_t batch = std::clamp<std::size_t>(WaitingRoomFor(m_limits.maxConnections) / 2, 1, kAcceptsPerRound);
    for (AcceptedConnection& accepted : m_acceptor.Take(batch)) {
        if (m_connections.size() >= m_ownCap && !MakeRoom(accepted.address)) {
            close(accepted.fd);  // refused at once
            m_acceptor.Placed(nullptr, accepted.address);
            continue;
        }
        Connection& connection = m_connections.emplace_back();
        connection.self = std::prev(m_connections.end());
        connection.sequence = ++m_accepted;
        connection.client = accepted.fd;
        connection.clientAddress = std::move(accepted.address);
        connection.deadline = Clock::now() + m_limits.requestWait;
        connection.clientWatch.owner = connection.serverWatch.owner = &connection;
        Track(connection);
        m_acceptor.Placed(&m_connectionCount, connection.clientAddress);
        if (!Settle(connection)) Remove(connection.self);
    }
}

HttpGate::Standing HttpGate::StandingOf(const Connection& c) {
    if (c.stage == Stage::Passed) return Standing::AtServer;
    if (c.stage == Stage::Queued) return Standing::Whole;
    return c.stage == Stage::Reading && c.request.empty() ? Standing::Silent : Standing::Spoken;
}

HttpGate::AddressRank HttpGate::RankOf(const std::string& address, const AddressHold& hold) {
    return {hold.held, !hold.silent.empty(), address};
}

std::map<std::uint64_t, HttpGate::ConnectionIt>* HttpGate::CandidatesOf(AddressHold& hold, Standing standing) {
    switch (standing) {
    case Standing::Silent: return &hold.silent;
    case Standing::Spoken: return &hold.spoken;
    case Standing::Whole: return &hold.whole;
    case Standing::AtServer: return nullptr;
    }
    return nullptr;
}

void HttpGate::Track(Connection& c) {
    AddressHold& hold = m_addresses[c.clientAddress];
    if (hold.held > 0) m_ranks.erase(RankOf(c.clientAddress, hold));
    ++hold.held;
    c.standing = StandingOf(c);
    if (auto* candidates = CandidatesOf(hold, c.standing)) candidates->emplace(c.sequence, c.self);
    m_ranks.insert(RankOf(c.clientAddress, hold));
}

void HttpGate::Restand(Connection& c) {
    const Standing now = StandingOf(c);
    if (now == c.standing) return;
    AddressHold& hold = m_addresses[c.clientAddress];
    m_ranks.erase(RankOf(c.clientAddress, hold));
    if (auto* candidates = CandidatesOf(hold, c.standing)) candidates->erase(c.sequence);
    c.standing = now;
    if (auto* candidates = CandidatesOf(hold, c.standing)) candidates->emplace(c.sequence, c.self);
    m_ranks.insert(RankOf(c.clientAddress, hold));
}

bool HttpGate::Settle(Connection& c) {
    Restand(c);
    KeepReadingListed(c);
    Refile(c);
    return Rewatch(c);
}

void HttpGate::KeepReadingListed(Connection& c) {
    const bool reading = c.stage == Stage::Reading;
    if (reading == c.listedReading) return;
    if (reading)
        m_reading.emplace(c.sequence, c.self);
    else
        m_reading.erase(c.sequence);
    c.listedReading = reading;
}

void HttpGate::Refile(Connection& c) {
    if (c.filedDeadline == c.deadline) return;
    m_deadlines.erase({c.filedDeadline, &c});
    m_deadlines.emplace(c.deadline, &c);
    c.filedDeadline = c.deadline;
}

bool HttpGate::Rewatch(Connection& c) {
    const auto [clientEvents, serverEvents] = WantedEvents(c);
    if (m_watch.Watch(c.client, c.clientWatch, std::uint32_t(clientEvents)) &&
        m_watch.Watch(c.server, c.serverWatch, std::uint32_t(serverEvents)))
        return true;
    VTRACE("HTTP gate: a connection cannot be watched (%s)\n", strerror(errno));
    return false;
}

std::pair<short, short> HttpGate::WantedEvents(const Connection& c) const {
    short clientEvents = 0, serverEvents = 0;
    switch (c.stage) {
    case Stage::Reading: clientEvents = POLLIN; break;
    case Stage::Queued: break;  // a whole request waits without being read further
    case Stage::Passed:
        if (!c.toClient.empty()) clientEvents = POLLOUT;
        if (c.toClient.size() < m_limits.maxBuffered) serverEvents = POLLIN;
        if (!c.request.empty()) serverEvents |= POLLOUT;
        break;
    case Stage::Answering: clientEvents = POLLOUT; break;
    case Stage::Closing: clientEvents = POLLIN; break;
    }
    return {clientEvents, serverEvents};
}

void HttpGate::Untrack(Connection& c) {
    if (c.listedReading) m_reading.erase(c.sequence);
    c.listedReading = false;
    const auto found = m_addresses.find(c.clientAddress);
    if (found == m_addresses.end()) return;
    AddressHold& hold = found->second;
    m_ranks.erase(RankOf(c.clientAddress, hold));
    if (auto* candidates = CandidatesOf(hold, c.standing)) candidates->erase(c.sequence);
    if (--hold.held == 0) {
        m_addresses.erase(found);
        return;
    }
    m_ranks.insert(RankOf(c.clientAddress, hold));
}

bool HttpGate::MakeRoom(const std::string& newcomer) {
    const std::size_t newcomerHeld = HeldBy(newcomer);
    for (int attempt = 0; attempt < kChoicesToClose; ++attempt) {
        ConnectionIt chosen = ChooseToClose();
        if (chosen == m_connections.end()) return false;
        // No address may keep all others out, nor grow past the rest; among its own connections
        // the newcomer takes the place of an older one. Where the newcomer's address holds as
        // many as the one holding the most (many addresses holding one each, the operator's last
        // request not yet let go), the oldest partial request gives way.
        if (chosen->clientAddress != newcomer) {
            const std::size_t chosenHeld = HeldBy(chosen->clientAddress);
            if (chosenHeld < newcomerHeld) return false;
            if (chosenHeld == newcomerHeld) chosen = OldestPartialRequest();
            if (chosen == m_connections.end()) return false;
        }
        // Its bytes may have arrived since the last round: a client that has begun its request
        // is kept over one that has sent nothing, as long as other choices are left; the last
        // choice gives way whatever it sent, so a newcomer is never refused for want of a silent one.
        Connection& c = *chosen;
        const bool lastChoice = attempt + 1 == kChoicesToClose;
        if (!lastChoice && c.stage == Stage::Reading && c.request.empty() && ReadRequest(c) && !c.request.empty()) {
            if (Settle(c)) continue;
            Remove(chosen);
            return true;
        }
        ResetOnClose(c.client);
        Remove(chosen);
        return true;
    }
    return false;
}

void HttpGate::ReleaseAddress(Connection& c) {
    if (c.addressReleased) return;
    c.addressReleased = true;
    m_acceptor.Released(c.clientAddress);
}

HttpGate::ConnectionIt HttpGate::OldestPartialRequest() {
    return m_reading.empty() ? m_connections.end() : m_reading.begin()->second;
}

HttpGate::ConnectionIt HttpGate::ChooseToClose() {
    // An address whose every connection is at the server is passed over; there are never more
    // of those than the server takes at once.
    for (auto rank = m_ranks.rbegin(); rank != m_ranks.rend(); ++rank) {
        AddressHold& hold = m_addresses[std::get<std::string>(*rank)];
        if (!hold.silent.empty()) return hold.silent.begin()->second;
        if (!hold.spoken.empty()) return hold.spoken.begin()->second;
        if (!hold.whole.empty()) return hold.whole.begin()->second;
    }
    return m_connections.end();
}

std::size_t HttpGate::HeldBy(const std::string& address) const {
    const auto found = m_addresses.find(address);
    return found == m_addresses.end() ? 0 : found->second.held;
}

bool HttpGate::ReadRequest(Connection& c) {
    for (;;) {
        const std::size_t before = c.request.size();
        const Read read = ReadInto(c.client, c.request);
        if (read == Read::Failed) return false;
        if (c.headEnd == 0) {
            c.headEnd = HttpHeadEnd(c.request, before >= 3 ? before - 3 : 0);
            if (c.headEnd == 0 ? c.request.size() > m_limits.maxHeadBytes : c.headEnd > m_limits.maxHeadBytes) {
                Answer(c, kHeadTooLargeAnswer);
                return true;
            }
            if (c.headEnd != 0) {
                const HttpRequestHead head =
                    ReadHttpRequestHead(std::string_view(c.request).substr(0, c.headEnd), m_limits.maxBodyBytes);
                if (!head.refusal.empty()) {
                    Answer(c, head.refusal);
                    return true;
                }
                c.forFile = !head.forInterface;
                c.requestBytes = c.headEnd + head.bodyBytes;
            }
        }
        if (c.headEnd != 0 && c.request.size() >= c.requestBytes) {
            c.request.resize(c.requestBytes);  // the connection carries one request
            Queue(c);
            return true;
        }
        if (read == Read::End) return false;  // gone before its request was whole
        if (read == Read::Nothing) return true;
    }
}

void HttpGate::Queue(Connection& c) {
    c.stage = Stage::Queued;
    c.deadline = Clock::now() + m_limits.queueWait;
    (c.forFile ? m_fileQueue : m_interfaceQueue).push_back(&c);
}

void HttpGate::Unqueue(Connection& c) {
    std::deque<Connection*>& queue = c.forFile ? m_fileQueue : m_interfaceQueue;
    queue.erase(std::remove(queue.begin(), queue.end(), &c), queue.end());
}

void HttpGate::PassWaitingRequests() {
    // The interface's own requests first: their answers are short and never wait on a reader.
    while (m_passed < m_limits.maxPassed && !m_interfaceQueue.empty()) {
        Connection* c = m_interfaceQueue.front();
        m_interfaceQueue.pop_front();
        Pass(*c);
        if (!Settle(*c)) Remove(c->self);
    }
    while (m_passed < m_limits.maxPassed && m_filesPassed < m_limits.maxFilesPassed && !m_fileQueue.empty()) {
        Connection* c = m_fileQueue.front();
        m_fileQueue.pop_front();
        Pass(*c);
        if (!Settle(*c)) Remove(c->self);
    }
}

void HttpGate::Pass(Connection& c) {
    c.server = ConnectToServer(m_serverPort);
    if (c.server < 0) {
        VTRACE("HTTP gate: the server does not take connections\n");
        Answer(c, kBusyAnswer);
        return;
    }
    ++m_passed;
    if (c.forFile) ++m_filesPassed;
    c.gatePort = LocalPort(c.server);
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        m_clientByGatePort[c.gatePort] = c.clientAddress;
    }
    c.stage = Stage::Passed;
    c.serverActive = c.clientStep = Clock::now();
    c.deadline = c.serverActive + m_limits.serverWait;
    if (!SendRequest(c)) c.request.clear();  // the next round sees the server gone
}

bool HttpGate::SendRequest(Connection& c) {
    if (!SendFrom(c.server, c.request)) return false;
    // The whole request goes at once, and the server's reading end is closed after it: whatever
    // the server reads beyond the request ends at once, never waiting on the client.
    if (c.request.empty() && !c.serverShut) {
        shutdown(c.server, SHUT_WR);
        c.serverShut = true;
    }
    return true;
}

bool HttpGate::Relay(Connection& c, short clientEvents, short serverEvents) {
    const Clock::time_point now = Clock::now();
    if (clientEvents & (POLLHUP | POLLERR)) return false;
    bool serverDone = false;
    const bool hadNothingToSend = c.toClient.empty();
    if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
        const Read read = ReadInto(c.server, c.toClient);
        if (read == Read::End || read == Read::Failed) serverDone = true;
        if (read == Read::Some) c.serverActive = now;
    }
    if (!serverDone && !SendRequest(c)) serverDone = true;
    if (hadNothingToSend && !c.toClient.empty()) c.clientStep = now;
    if (!SendToClient(c)) return false;
    if (serverDone) {
        ReleaseServerSide(c);
        c.stage = Stage::Answering;
        c.deadline = c.clientStep + m_limits.unreadWait;
        return FinishAnswer(c, 0);
    }
    // While the client has all there is, the server's time runs; while an answer waits, the client's.
    c.deadline = c.toClient.empty() ? c.serverActive + m_limits.serverWait : c.clientStep + m_limits.unreadWait;
    return true;
}

bool HttpGate::SendToClient(Connection& c) {
    const std::size_t before = c.toClient.size();
    if (!SendFrom(c.client, c.toClient)) return false;
    // A client that takes an answer a byte now and then does not hold the server's thread for
    // ever: only a step of the answer, or the whole of what waits, renews its time.
    c.takenSinceStep += before - c.toClient.size();
    if (before > 0 && (c.toClient.empty() || c.takenSinceStep >= m_limits.answerStep)) {
        c.takenSinceStep = 0;
        c.clientStep = Clock::now();
    }
    return true;
}

void HttpGate::Answer(Connection& c, std::string_view answer) {
    c.request.clear();
    c.toClient.assign(answer);
    c.stage = Stage::Answering;
    c.clientStep = Clock::now();
    c.deadline = c.clientStep + m_limits.unreadWait;
}

bool HttpGate::FinishAnswer(Connection& c, short clientEvents) {
    if (c.stage == Stage::Answering) {
        if (!SendToClient(c)) return false;
        if (!c.toClient.empty()) {
            c.deadline = c.clientStep + m_limits.unreadWait;
            return true;
        }
        // The answer is out. Closing at once while the client still sends would reset the
        // connection and could take the answer with it: its end is closed first, what it still
        // sends is read and dropped, until it closes or the wait ends.
        shutdown(c.client, SHUT_WR);
        c.stage = Stage::Closing;
        // Its answer is out: the address no longer counts it as one of its own at the door, so
        // an operator's next request is not taken for a flood's while this one closes.
        ReleaseAddress(c);
        c.deadline = Clock::now() + m_limits.closeWait;
        return true;
    }
    return !(clientEvents & (POLLIN | POLLHUP | POLLERR)) || DropWhatClientSends(c.client);
}

void HttpGate::ReleaseServerSide(Connection& c) {
    if (c.server < 0) return;
    --m_passed;
    if (c.forFile) --m_filesPassed;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        m_clientByGatePort.erase(c.gatePort);
    }
    m_watch.Forget(c.server, c.serverWatch);
    close(c.server);
    c.server = -1;
}

void HttpGate::Remove(ConnectionIt it) {
    Connection& c = *it;
    ReleaseServerSide(c);
    if (c.stage == Stage::Queued) Unqueue(c);
    m_watch.Forget(c.client, c.clientWatch);
    if (c.client >= 0) close(c.client);
    m_deadlines.erase({c.filedDeadline, &c});
    Untrack(c);
    ReleaseAddress(c);
    m_connections.erase(it);
    --m_connectionCount;
}
