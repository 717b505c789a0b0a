/*
 * Accepts TCP connections on one thread and runs a RecordSession for each on a thread of its own.
 * A newcomer passes through reapFinished and makeRoomFor before it enters m_clients, which
 * m_clientsMutex guards while the accept thread runs. A session thread ends by setting done; the
 * join and the close of its descriptor follow when another connection is accepted or in
 * StopService.
 */
#include "sdk/ferrimo/CKVFileServer.h"

#include "platform/PeerAddress.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

CKVFileServer::CKVFileServer() = default;

CKVFileServer::~CKVFileServer() { StopService(); }

int CKVFileServer::StartService(std::uint16_t port, const char* /*text*/) {
    StopService();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // getsockname writes the bound port back into address, so a request for port 0 leaves the real
    // number in m_port.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        VTRACE("record server: port %d not opened (errno %d)", int(port), errno);
        ::close(fd);
        return -1;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_stopping = false;
    m_acceptThread = std::thread(&CKVFileServer::acceptLoop, this);
    return 0;
}

int CKVFileServer::StopService() {
    if (m_listener < 0) return 0;
    // Set before the shutdown, so the accept loop finds it when accept fails and returns.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);  // wakes accept
    // After this join nothing adds or reaps clients, so the loops below can walk the list without
    // the lock.
    m_acceptThread.join();
    {
        std::lock_guard lock(m_clientsMutex);
        for (Client& client : m_clients) ::shutdown(client.fd, SHUT_RDWR);  // wakes every reader and sender
    }
    for (Client& client : m_clients) client.thread.join();
    // Closed only after the joins: earlier, the number could be reused while a session still used
    // it.
    for (Client& client : m_clients) ::close(client.fd);
    m_clients.clear();
    ::close(m_listener);
    m_listener = -1;
    m_port = 0;
    return 0;
}

void CKVFileServer::reapFinished() {
    std::lock_guard lock(m_clientsMutex);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        // done is the thread's last write, so this join is short although the lock is held.
        it->thread.join();
        ::close(it->fd);
        it = m_clients.erase(it);
    }
}

int CKVFileServer::heldBy(const std::string& address) const {
    int held = 0;
    for (const Client& client : m_clients) held += !client.done && !client.givenUp && client.address == address;
    return held;
}

CKVFileServer::Client* CKVFileServer::unservedToGiveWay(int newcomerHeld) {
    Client* chosen = nullptr;
    // With the strict comparison below, a newcomer holding 2 displaces only from an address
    // holding 4 or more. At 3 the two would just swap counts and could displace each other in
    // turn. Equal counts keep the earlier entry, which is the older connection.
    int chosenHeld = newcomerHeld + 1;
    for (Client& client : m_clients) {
        if (client.done || client.givenUp || client.activity.served) continue;
        const int clientHeld = heldBy(client.address);
        if (clientHeld > chosenHeld) {
            chosen = &client;
            chosenHeld = clientHeld;
        }
    }
    return chosen;
}

CKVFileServer::Client* CKVFileServer::idleToGiveWay(const std::string& newcomer) {
    // A smaller lastActiveMs means longer idle; with a limit of 60000 at time 100000, only clients
    // last active at 40000 or before qualify.
    const std::int64_t idleBefore = ferrimo::SessionActivity::NowMs() - m_limits.idleBeforeGivingWayMs;
    Client* chosen = nullptr;
    for (Client& client : m_clients) {
        if (client.done || client.givenUp || client.activity.busy || client.address == newcomer) continue;
        const std::int64_t lastActive = client.activity.lastActiveMs;
        if (lastActive <= idleBefore && (!chosen || lastActive < chosen->activity.lastActiveMs)) chosen = &client;
    }
    return chosen;
}

bool CKVFileServer::makeRoomFor(const std::string& address) {
    const int newcomerHeld = heldBy(address);
    if (newcomerHeld >= kMaxClientsPerAddress) return false;
    int held = 0;
    for (const Client& client : m_clients) held += !client.done && !client.givenUp;
    if (held < kMaxClients) return true;
    Client* chosen = unservedToGiveWay(newcomerHeld);
    if (!chosen) chosen = idleToGiveWay(address);
    if (!chosen) return false;
    // Frees the place in the counts at once, so m_clients can briefly hold more than kMaxClients
    // entries.
    chosen->givenUp = true;
    ::shutdown(chosen->fd, SHUT_RDWR);  // its session sees the end and its thread finishes
    return true;
}

void CKVFileServer::acceptLoop() {
    while (!m_stopping) {
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (m_stopping) return;
            if (errno == EMFILE || errno == ENFILE) ::usleep(100000);  // out of descriptors: wait for some
            else return;
            continue;
        }
        // Takes the mutex itself, so it must run before the lock below; std::mutex is not
        // recursive.
        reapFinished();
        std::lock_guard lock(m_clientsMutex);
        const std::string address = PeerAddressText(peer);
        if (!makeRoomFor(address)) {
            ::close(fd);
            continue;
        }
        // std::list never moves its elements, so the reference the thread captures stays valid
        // until the entry is erased after the join.
        Client& client = m_clients.emplace_back();
        client.fd = fd;
        client.address = address;
        client.activity.Touch();
        client.thread = std::thread([this, &client] {
            ferrimo::RecordSession(client.fd, m_catalog, m_stopping, m_limits, &client.activity).run();
            // The client sees the end now; the descriptor is closed when the thread is joined.
            ::shutdown(client.fd, SHUT_RDWR);
            client.done = true;
        });
    }
}
