/*
 * Relays RTSP between clients and loopback devices, with one thread that accepts and one per
 * client. Start binds the listener and launches AcceptLoop, which hands each client to Serve;
 * Serve picks the device from the first request's URI, connects, and lets Pump move messages both
 * ways while one side's URL base is swapped for the other's. A mutex covers the session threads,
 * open sockets and relayed list, while the stop flag is atomic and polled. Stop ends the accept
 * thread first, then shuts the sockets down and joins the sessions.
 */
#include "SimTransferRelay.h"

#include "RtspRelayText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Longest wait in one poll, so an idle thread sees m_stopping within about 200 ms.
constexpr int kPollMs = 200;
constexpr int kFirstRequestMs = 10000;
constexpr int kConnectMs = 5000;

bool SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here, where the default is a
        // SIGPIPE that ends the process. send may take only part of the bytes, so the loop goes on
        // from the count sent.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Appends what the socket has to the buffer; false on end or error.
bool ReadSome(int socket, std::string& buffer) {
    char chunk[16384];
    ssize_t n;
    do {
        n = ::recv(socket, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

bool IsLoopback(const std::string& address, in_addr& out) {
    return inet_pton(AF_INET, address.c_str(), &out) == 1 && (ntohl(out.s_addr) >> 24) == 127;
}

// A blocking connection to the device, or -1.
int ConnectTo(const in_addr& address, int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
    // On Linux the send timeout also bounds connect, here to 5 seconds, and it stays in force for
    // later sends to the device.
    timeval timeout{kConnectMs / 1000, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr = address;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Moves every whole message at the front of buffer to the other side, rewritten; false when
// the other side is gone or the stream holds something that is no RTSP.
bool Forward(std::string& buffer, int to, const std::string& from, const std::string& replacement) {
    while (true) {
        const long length = RtspMessageLength(buffer.data(), buffer.size());
        if (length < 0) return false;
        // An incomplete message stays in the buffer until a later read adds to it.
        if (length == 0) return true;
        const std::string message = buffer.substr(0, static_cast<std::size_t>(length));
        buffer.erase(0, static_cast<std::size_t>(length));
        if (!SendAll(to, RewriteRtspMessage(message, from, replacement))) return false;
    }
}

}  // namespace

SimTransferRelay::~SimTransferRelay() { Stop(); }

bool SimTransferRelay::Start(int port, QString& error, const QString& host) {
    m_listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // An address that does not read must not become 0.0.0.0, every interface.
    if (m_listenSocket < 0 || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1 ||
        ::bind(m_listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenSocket, 16) != 0 ||
        ::getsockname(m_listenSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = QStringLiteral("transfer relay cannot listen on %1:%2").arg(host).arg(port);
        if (m_listenSocket >= 0) ::close(m_listenSocket);
        m_listenSocket = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void SimTransferRelay::Stop() {
    m_stopping = true;
    // After this join no new session can appear, so the swap below takes them all. The listener is
    // closed only afterwards, since the loop still polls it.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    if (m_listenSocket >= 0) ::close(m_listenSocket);
    m_listenSocket = -1;
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Wakes every session blocked in poll or recv; each closes its own sockets.
        for (int socket : m_openSockets) ::shutdown(socket, SHUT_RDWR);
        sessions.swap(m_sessions);
    }
    // Joined without the mutex: a session needs it in Track before it can end, so holding it here
    // would deadlock.
    for (std::thread& session : sessions) session.join();
}

void SimTransferRelay::AcceptLoop() {
    while (!m_stopping) {
        pollfd listener{m_listenSocket, POLLIN, 0};
        if (::poll(&listener, 1, kPollMs) <= 0) continue;
        const int client = ::accept4(m_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(m_mutex);
        m_openSockets.insert(client);
        m_sessions.emplace_back([this, client] { Serve(client); });
    }
}

void SimTransferRelay::Track(int socket, bool add) {
    std::lock_guard lock(m_mutex);
    if (add) {
        m_openSockets.insert(socket);
        // Stop sets the flag before it takes the lock, so a device socket is either in the set
        // when Stop walks it or shut down here.
        if (m_stopping) ::shutdown(socket, SHUT_RDWR);
    } else {
        m_openSockets.erase(socket);
    }
}

std::string SimTransferRelay::ReadFirstMessage(int clientSocket, std::string& pending) {
    // At most 10000 / 200 = 50 rounds, each waiting up to 200 ms. The message is returned as a
    // copy and stays in pending, so Pump forwards it like any later one.
    for (int waited = 0; waited < kFirstRequestMs && !m_stopping; waited += kPollMs) {
        const long length = RtspMessageLength(pending.data(), pending.size());
        if (length < 0) return {};
        if (length > 0) return pending.substr(0, static_cast<std::size_t>(length));
        pollfd client{clientSocket, POLLIN, 0};
        if (::poll(&client, 1, kPollMs) > 0 && !ReadSome(clientSocket, pending)) return {};
    }
    return {};
}

// The checks run in order, and a refusal carries the request's own CSeq: 404 for a URI that does
// not parse, 403 for an address outside loopback, 503 when the connection fails. Every branch ends
// at the untrack and close of the client socket.
void SimTransferRelay::Serve(int clientSocket) {
    std::string pending;
    const std::string first = ReadFirstMessage(clientSocket, pending);
    TransferDestination destination;
    in_addr deviceAddress{};
    int deviceSocket = -1;
    if (first.empty() || first[0] == '$') {
        // Nothing that could name a device.
    } else if (!ParseTransferUri(RtspRequestUri(first), destination)) {
        SendAll(clientSocket, RtspRelayAnswer(404, "Not Found", RtspCSeq(first)));
    } else if (!IsLoopback(destination.address, deviceAddress)) {
        SendAll(clientSocket, RtspRelayAnswer(403, "Forbidden", RtspCSeq(first)));
    } else if ((deviceSocket = ConnectTo(deviceAddress, destination.port)) < 0) {
        SendAll(clientSocket, RtspRelayAnswer(503, "Service Unavailable", RtspCSeq(first)));
    } else {
        Track(deviceSocket, true);
        {
            std::lock_guard lock(m_mutex);
            const std::string uri = RtspRequestUri(first);
            m_relayed << QString::fromStdString(destination.address + ":" + std::to_string(destination.port) + "/" +
                                                uri.substr(destination.clientBase.size()));
        }
        Pump(clientSocket, deviceSocket, std::move(pending), destination.clientBase, destination.deviceBase);
        // Leaves the set before the close, since the system may reuse the number at once and Stop
        // could then shut down an unrelated socket.
        Track(deviceSocket, false);
        ::close(deviceSocket);
    }
    Track(clientSocket, false);
    ::close(clientSocket);
}

void SimTransferRelay::Pump(int clientSocket, int deviceSocket, std::string clientPending,
                            const std::string& clientBase, const std::string& deviceBase) {
    std::string devicePending;
    // The first request is already in clientPending, where poll cannot report it, so it goes out
    // before the loop.
    if (!Forward(clientPending, deviceSocket, clientBase, deviceBase)) return;
    while (!m_stopping) {
        pollfd sides[2] = {{clientSocket, POLLIN, 0}, {deviceSocket, POLLIN, 0}};
        if (::poll(sides, 2, kPollMs) < 0 && errno != EINTR) return;
        // Either side closing ends the relay: a device that drops its clients drops this one too.
        if (sides[0].revents) {
            // A hangup or error also sets revents, and ReadSome then reports the end.
            if (!ReadSome(clientSocket, clientPending)) return;
            if (!Forward(clientPending, deviceSocket, clientBase, deviceBase)) return;
        }
        if (sides[1].revents) {
            if (!ReadSome(deviceSocket, devicePending)) return;
            if (!Forward(devicePending, clientSocket, deviceBase, clientBase)) return;
        }
    }
}

QByteArray SimTransferRelay::StateJson() const {
    std::lock_guard lock(m_mutex);
    const QJsonObject state{{QStringLiteral("streamport"), m_port},
                            {QStringLiteral("relayed"), QJsonArray::fromStringList(m_relayed)}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}
