#pragma once
// The stream side of a simulated transfer server: an RTSP relay on 127.0.0.1. A client asks for
// "rtsp://<server>/transfer/<device address>/<device port>/ch<N>/<S>"; the relay connects to the
// device, forwards every request with the device's own URL and every answer with the client's,
// and passes interleaved media both ways. Credentials pass through unchanged, so the device
// checks them. It relays to loopback devices only: a test tool must not reach further.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class SimTransferRelay {
public:
    SimTransferRelay() = default;
    ~SimTransferRelay();
    SimTransferRelay(const SimTransferRelay&) = delete;
    SimTransferRelay& operator=(const SimTransferRelay&) = delete;

    // Listens on host:port (0 picks a free one).
    bool Start(int port, QString& error, const QString& host = QStringLiteral("127.0.0.1"));  // host: dotted IPv4
    // Closes the listener and every relayed connection, and joins their threads.
    void Stop();
    int Port() const { return m_port; }

    // JSON {"streamport": P, "relayed": ["<device address>:<port>/ch<N>/<S>", ...]}: what was
    // relayed so far, one entry per client connection that reached its device.
    QByteArray StateJson() const;

private:
    void AcceptLoop();
    void Serve(int clientSocket);
    // Reads the client's first message; empty when none came.
    std::string ReadFirstMessage(int clientSocket, std::string& pending);
    void Pump(int clientSocket, int deviceSocket, std::string clientPending, const std::string& clientBase,
              const std::string& deviceBase);
    void Track(int socket, bool add);

    int m_listenSocket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;  // guards the members below
    std::vector<std::thread> m_sessions;
    std::set<int> m_openSockets;
    QStringList m_relayed;
};
