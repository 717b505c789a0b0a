#include "HttpAttackers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnreadReceiveBuffer = 4096;
// Bounds the wait, so a stop, a due trickle byte or a missing socket is noticed within about 20 ms
// even when no socket has an event.
constexpr int kLongestPollMs = 20;

// Pending holds the bytes still to send, and nextByte is the earliest time they may go. Copies do
// not own fd: Run closes it once, on dropping the entry or at its end.
struct Attacker {
    int fd = -1;
    bool connected = false;
    std::string pending;
    Clock::time_point nextByte;
};

sockaddr_in LoopbackAddress(const std::string& text, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, text.c_str(), &address.sin_addr);
    return address;
}

// A non-blocking socket from the given address, its connect under way; -1 when none could be made.
int StartConnect(const std::string& from, int port, bool smallReceiveBuffer) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    // Without this, bind to port 0 reserves a local port at once. Leaving the choice to connect
    // lets many more sockets share one address.
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    // Must come before connect, since the receive window offered in the handshake depends on the
    // buffer size.
    if (smallReceiveBuffer) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kUnreadReceiveBuffer, sizeof kUnreadReceiveBuffer);
    const sockaddr_in local = LoopbackAddress(from, 0);
    const sockaddr_in server = LoopbackAddress("127.0.0.1", port);
    // EINPROGRESS is the usual result of a non-blocking connect; whether it succeeded is read
    // later from SO_ERROR.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends what the socket takes; false when the server is gone.
bool SendPending(Attacker& attacker) {
    while (!attacker.pending.empty()) {
        const ssize_t sent = send(attacker.fd, attacker.pending.data(), attacker.pending.size(), MSG_NOSIGNAL);
        // A full send buffer or a signal is no failure: the rest stays in pending for a later
        // round. MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would
        // end the process.
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        attacker.pending.erase(0, std::size_t(sent));
    }
    return true;
}

// Open means nothing more to read for now, Ended an orderly close by the server, Failed a socket
// error.
enum class Drained { Open, Ended, Failed };

Drained DrainAnswer(int fd) {
    char buffer[16384];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) continue;
        if (got == 0) return Drained::Ended;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Drained::Open : Drained::Failed;
    }
}

}  // namespace

std::string HttpAttackers::AddressOf(int index) {
    return "127.1." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

HttpAttackers::HttpAttackers(int port, HttpAttack attack, std::string from)
    : m_port(port), m_attack(std::move(attack)), m_from(std::move(from)) {
    m_thread = std::thread([this] { Run(); });
}

HttpAttackers::~HttpAttackers() {
    m_stop = true;
    m_thread.join();
}

void HttpAttackers::Run() {
    std::vector<Attacker> attackers;
    std::vector<pollfd> fds;
    int nextAddress = 0;
    while (!m_stop) {
        while (int(attackers.size()) < m_attack.clients) {
            // The divisor must be at least 1 when no fixed address is given. With 4 addresses the
            // sockets take 0, 1, 2, 3, 0 and so on, and replacements carry on the same count.
            const std::string from =
                m_from.empty() ? AddressOf(nextAddress++ % m_attack.addresses) : m_from;
            const int fd = StartConnect(from, m_port, !m_attack.readsAnswer);
            if (fd < 0) break;  // out of descriptors or ports for now: the next round tries again
            attackers.push_back({fd, false, m_attack.request, Clock::now()});
            ++m_connections;
        }
        const Clock::time_point now = Clock::now();
        // Rebuilt in the order of attackers, so one index names the same socket in both vectors.
        fds.clear();
        for (const Attacker& a : attackers) {
            // A client that ignores its answer must not ask for POLLIN, or the unread bytes would
            // end every poll at once. POLLRDHUP still reports the server's close.
            short events = m_attack.readsAnswer ? POLLIN : POLLRDHUP;
            // An idle socket is nearly always writable, so POLLOUT is asked for only while a
            // connect or due bytes wait; otherwise the loop would spin.
            if (!a.connected || (!a.pending.empty() && now >= a.nextByte)) events |= POLLOUT;
            fds.push_back({a.fd, events, 0});
        }
        poll(fds.data(), fds.size(), kLongestPollMs);
        int held = 0;
        for (std::size_t i = 0; i < attackers.size();) {
            Attacker& a = attackers[i];
            const short revents = fds[i].revents;
            // For a reading client a hang-up is not yet the end, as part of the answer may still
            // be unread; DrainAnswer decides.
            bool alive = !(revents & (POLLERR | POLLRDHUP)) && !(revents & POLLHUP && !m_attack.readsAnswer);
            if (alive && !a.connected && revents & POLLOUT) {
                int error = 0;
                socklen_t length = sizeof error;
                // POLLOUT also reports a connect that failed, and SO_ERROR tells the two apart.
                getsockopt(a.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                a.connected = error == 0;
                alive = a.connected;
            }
            if (alive && a.connected && !a.pending.empty() && Clock::now() >= a.nextByte) {
                // A trickling client sends its request whole, then one byte per pause.
                alive = SendPending(a);
                // An empty request never reaches this step, so such a client stays silent even
                // with a trickle set.
                if (alive && a.pending.empty() && m_attack.trickle.count() > 0) {
                    a.pending = "x";
                    a.nextByte = Clock::now() + m_attack.trickle;
                }
            }
            if (alive && m_attack.readsAnswer && revents & (POLLIN | POLLHUP)) {
                const Drained drained = DrainAnswer(a.fd);
                if (drained == Drained::Ended) ++m_answers;
                alive = drained == Drained::Open;
            }
            if (alive) {
                held += a.connected;
                ++i;
                continue;
            }
            close(a.fd);
            // The last entry moves into the gap and i stays, so it is handled next with its own
            // revents. Of A, B, C with B dead, C moves to place 1 and is looked at there.
            std::swap(a, attackers.back());
            std::swap(fds[i], fds[attackers.size() - 1]);
            attackers.pop_back();
        }
        m_held = held;
    }
    for (const Attacker& a : attackers) close(a.fd);
}

HttpConnectFlood::HttpConnectFlood(int port, int threads, int heldPerThread, const std::string& from)
    : m_port(port), m_heldPerThread(heldPerThread), m_from(from) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Run(); });
}

HttpConnectFlood::~HttpConnectFlood() {
    m_stop = true;
    for (std::thread& thread : m_threads) thread.join();
}

void HttpConnectFlood::Run() {
    std::deque<int> held;
    const timeval connectLimit{1, 0};
    while (!m_stop) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // out of descriptors for now
            continue;
        }
        const int yes = 1;
        setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
        // On Linux the send time-out also limits a blocking connect, so the stop flag is looked at
        // again after about a second at worst.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
        const sockaddr_in local = LoopbackAddress(m_from, 0);
        const sockaddr_in server = LoopbackAddress("127.0.0.1", m_port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            close(fd);
            if (error == EADDRNOTAVAIL) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no port free
            continue;
        }
        ++m_connections;
        held.push_back(fd);
        // With a limit of 2, the third connection closes the first; with 0, each is closed as soon
        // as it is made.
        if (int(held.size()) > m_heldPerThread) {
            close(held.front());
            held.pop_front();
        }
    }
    for (int fd : held) close(fd);
}

TimedAnswer TimedExchange(int port, const std::string& request, std::chrono::milliseconds timeout) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + timeout;
    TimedAnswer timed;
    const int fd = StartConnect("127.0.0.1", port, false);
    std::string pending = request;
    std::string answer;
    bool ended = false;
    while (fd >= 0 && !ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd entry{fd, short(pending.empty() ? POLLIN : POLLOUT), 0};
        // A time-out or an interrupted wait goes back to the deadline check, which alone ends the
        // waiting.
        if (poll(&entry, 1, int(left)) <= 0) continue;
        if (!pending.empty()) {
            const ssize_t sent = send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN) break;
            if (sent > 0) pending.erase(0, std::size_t(sent));
            continue;
        }
        char buffer[16384];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) answer.append(buffer, std::size_t(got));
        else if (got == 0) ended = true;
        else if (errno != EAGAIN && errno != EINTR) break;
    }
    if (fd >= 0) close(fd);
    // Only the server's close marks an answer as whole, so a part received by the deadline is
    // dropped; the time is reported either way.
    if (ended) timed.answer = answer;
    timed.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return timed;
}
