/*
 * Answers one loopback client with fixed bytes from a background thread. The constructor is
 * already listening before that thread starts, so a client may connect as soon as the object
 * exists. The destructor raises m_stop, which ends each wait, and joins the thread.
 */
#include "CannedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CannedHttpServer::CannedHttpServer(std::string answer, bool holdOpen)
    : m_answer(std::move(answer)), m_holdOpen(holdOpen) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 1);
    // The address was bound with port 0, so the kernel picked a free port; it is read back here
    // for url().
    socklen_t size = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&CannedHttpServer::serve, this);
}

CannedHttpServer::~CannedHttpServer() {
    m_stop = true;
    // The thread may still be polling the listener, so it must end before the descriptor is
    // closed.
    m_thread.join();
    close(m_listener);
}

std::string CannedHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string CannedHttpServer::receivedRequest() const { return m_request; }

// Waits for readability in short steps so the destructor can end the thread.
static bool WaitReadableUnless(int fd, const std::atomic<bool>& stop) {
    pollfd watch{fd, POLLIN, 0};
    while (!stop) {
        if (poll(&watch, 1, 20) > 0) return true;
    }
    return false;
}

void CannedHttpServer::serve() {
    if (!WaitReadableUnless(m_listener, m_stop)) return;
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    char c;
    while (m_request.find("\r\n\r\n") == std::string::npos && WaitReadableUnless(client, m_stop) &&
           recv(client, &c, 1, 0) == 1)
        m_request.push_back(c);
    // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a SIGPIPE
    // that ends the test process.
    send(client, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
    if (m_holdOpen) {
        while (!m_stop) usleep(20000);
    }
    close(client);
}
