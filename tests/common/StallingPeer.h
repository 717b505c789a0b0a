#pragma once
// A device on a loopback port that takes a request and then keeps the client waiting: silent, it
// never says a word; dripping, it answers a header announcing a long body and sends that body a
// byte at a time, one every dripMs, so each read gets something before its own time-out.
// It serves one connection after another until destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class StallingPeer {
public:
    enum class Mode { Silent, Dripping };

    explicit StallingPeer(Mode mode, int dripMs = 8000) : m_mode(mode), m_dripMs(dripMs) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~StallingPeer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    StallingPeer(const StallingPeer&) = delete;
    StallingPeer& operator=(const StallingPeer&) = delete;

    int port() const { return m_port; }
    // Requests read to their empty line; for a dripping peer, once its header went out.
    int stalled() const { return m_stalled; }

private:
    // Waits for readability in short steps, so the destructor can end the thread.
    bool WaitReadable(int fd, int forMs) const {
        pollfd watch{fd, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(forMs);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            if (::poll(&watch, 1, 20) > 0) return true;
        return false;
    }

    void Serve() {
        while (!m_stop) {
            if (!WaitReadable(m_listener, 1 << 30)) return;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char c;
            while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client, 1 << 30) &&
                   ::recv(client, &c, 1, 0) == 1)
                request.push_back(c);
            if (m_mode == Mode::Dripping) {
                const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n";
                ::send(client, header.data(), header.size(), MSG_NOSIGNAL);
            }
            ++m_stalled;
            // Until the client gives up (it closes: readable with nothing to read) or the test ends.
            while (!m_stop) {
                if (WaitReadable(client, m_dripMs) && ::recv(client, &c, 1, MSG_DONTWAIT) <= 0) break;
                if (m_mode == Mode::Dripping) ::send(client, "x", 1, MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    Mode m_mode;
    int m_dripMs;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_stalled{0};
    std::thread m_thread;
};
