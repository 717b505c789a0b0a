/*
 * Talks to the server over blocking loopback sockets, with a new connection for each Exchange. Get
 * builds the request text, and Exchange opens, sends, reads and closes. No state changes between
 * calls, so several threads can share one client.
 */
#include "HttpServerTestClient.h"

#include "foundation/global.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Generous: only a broken server ever waits this long, and then the test fails, not hangs.
constexpr int kReceiveTimeoutSeconds = 30;
}  // namespace

int HttpServerTestClient::Open() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval timeout{kReceiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (!m_from.empty()) {
        // The port stays 0, so the kernel picks a free one and parallel connections from one
        // address don't collide.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, m_from.c_str(), &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool HttpServerTestClient::SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string HttpServerTestClient::ReadToEnd(int socket) {
    std::string answer;
    char buffer[16384];
    for (;;) {
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        // 0 means the server closed, -1 an error or the receive timeout; either way, what arrived
        // so far is returned.
        if (n <= 0) break;
        answer.append(buffer, std::size_t(n));
    }
    return answer;
}

std::string HttpServerTestClient::Exchange(const std::string& request) const {
    const int fd = Open();
    if (fd < 0) return std::string();
    std::string answer;
    if (SendAll(fd, request)) answer = ReadToEnd(fd);
    close(fd);
    return answer;
}

std::string HttpServerTestClient::Get(const std::string& target, const std::string& extraHeaders) const {
    return Exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
}

std::string HttpServerTestClient::BasicHeader(const std::string& user, const std::string& password) {
    // "a" and "b" give "a:b", encoded as "YTpi". The closing CR LF lets the result serve as Get's
    // extraHeaders.
    return "Authorization: Basic " + Base64Encode(user + ":" + password) + "\r\n";
}
