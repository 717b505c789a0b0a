/*
 * Plays clients that reach a server on this machine from chosen loopback source addresses, so that
 * one test can look like several hosts. ConnectFrom makes every connection. SearchFrom uses it on
 * the caller's thread to run one search to its end under a single deadline, while IdleStrangers
 * uses it on a thread of its own to keep a set of connections open, replacing those the server
 * closes. That thread alone touches its descriptors; other threads meet it only through the stop
 * flag and the counters.
 */
#include "RecordServerVisitors.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bounds how long a pass waits for events, and so how soon a closed slot is retried or a stop is
// noticed.
constexpr int kStrangersPollMs = 20;
constexpr int kStrangerConnectMs = 200;

sockaddr_in LoopbackAddress(const std::string& text, unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, text.c_str(), &address.sin_addr);
    return address;
}

// The limit is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us. On Linux
// the send limit also bounds a blocking connect, so this has to come before it.
void SetTimeouts(int fd, int ms) {
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// The deadline is absolute and covers the whole read, so a peer sending a byte at a time cannot
// stretch it. A close, an error or a passed deadline gives false, possibly with part of the data
// written; a length of 0 succeeds at once.
bool ReceiveAll(int fd, char* data, std::size_t length, Clock::time_point deadline) {
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || poll(&entry, 1, int(left)) <= 0) return false;
        const ssize_t got = recv(fd, data, length, 0);
        if (got <= 0) return false;
        data += got;
        length -= std::size_t(got);
    }
    return true;
}

}  // namespace

int ConnectFrom(const std::string& from, unsigned short port, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    // Binding to port 0 would otherwise reserve a local port straight away. This puts the choice
    // off until connect, when the destination is known, so many connections from several addresses
    // do not use up the ephemeral ports.
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    SetTimeouts(fd, timeoutMs);
    const sockaddr_in local = LoopbackAddress(from, 0);
    const sockaddr_in server = LoopbackAddress("127.0.0.1", port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TimedSearch SearchFrom(const std::string& from, unsigned short port, const nvr::SearchRequest& ask, int timeoutMs) {
    return SearchFrom(from, port, ask, timeoutMs, nullptr);
}

TimedSearch SearchFrom(const std::string& from, unsigned short port, const nvr::SearchRequest& ask, int timeoutMs,
                       int* kept) {
    const Clock::time_point start = Clock::now();
    // Connecting has its own limit of timeoutMs, but the time it takes also counts against this
    // deadline for the replies.
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    TimedSearch timed;
    const int fd = ConnectFrom(from, port, timeoutMs);
    const QByteArray request = nvr::EncodeMessage(nvr::kPcSearch, nvr::EncodeSearchRequest(ask));
    if (fd >= 0 && send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        int entries = 0;
        for (;;) {
            char raw[nvr::kHeaderSize];
            if (!ReceiveAll(fd, raw, sizeof raw, deadline)) break;
            const auto header = nvr::DecodeHeader(nvr::AsBytes(QByteArray::fromRawData(raw, sizeof raw)));
            if (!header) break;
            if (header->command == nvr::kPcSearchEnd) {
                // Set only when the end message arrives, so a search cut short halfway reports no
                // partial count.
                timed.entries = entries;
                break;
            }
            std::vector<char> body(header->length);
            if (!ReceiveAll(fd, body.data(), body.size(), deadline)) break;
            ++entries;
        }
    }
    // The caller takes over the descriptor only after a finished search; otherwise it is closed
    // here and `*kept` stays as it was.
    if (kept && timed.entries >= 0) *kept = fd;
    else if (fd >= 0) close(fd);
    timed.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return timed;
}

IdleStrangers::IdleStrangers(unsigned short port, std::vector<std::string> addresses, int perAddress,
                             QByteArray opening)
    : m_port(port), m_addresses(std::move(addresses)), m_perAddress(perAddress), m_opening(std::move(opening)) {
    // Started in the body, after the initialisers, because Run reads those members at once.
    m_thread = std::thread([this] { Run(); });
}

IdleStrangers::~IdleStrangers() {
    m_stop = true;
    m_thread.join();
}

void IdleStrangers::Run() {
    // One slot per connection, grouped by address; -1 marks an empty one. With 10 per address,
    // slots 10 to 19 belong to the second address.
    std::vector<int> fds(m_addresses.size() * std::size_t(m_perAddress), -1);
    std::vector<pollfd> watched;
    while (!m_stop) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] >= 0) continue;
            fds[i] = ConnectFrom(m_addresses[i / std::size_t(m_perAddress)], m_port, kStrangerConnectMs);
            if (fds[i] < 0) continue;
            // Counts every connection made, including replacements, so it never falls; m_held is
            // the number open after the latest pass.
            ++m_connections;
            if (!m_opening.isEmpty())
                send(fds[i], m_opening.constData(), std::size_t(m_opening.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        watched.clear();
        // Empty slots go in as well, to keep both vectors on the same index; poll ignores negative
        // descriptors and clears their revents.
        for (int fd : fds) watched.push_back({fd, POLLIN, 0});
        poll(watched.data(), watched.size(), kStrangersPollMs);
        int held = 0;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A stranger asks for nothing, so anything readable is the server closing it.
            if (fds[i] >= 0 && watched[i].revents) {
                close(fds[i]);
                fds[i] = -1;
            }
            held += fds[i] >= 0;
        }
        m_held = held;
    }
    for (int fd : fds)
        if (fd >= 0) close(fd);
}
