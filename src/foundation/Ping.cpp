/*
 * Tests whether a host answers, by ICMP echo or by a TCP connection attempt. Both ICMP paths
 * resolve the name, open a socket and hand it to EchoAndWait, which sends one request and filters
 * what comes back until a deadline. IcmpPing reduces the outcome to 1 or 0, while CPing also keeps
 * the error and measures the round trip. TcpPing needs no ICMP socket and counts a refused
 * connection as an answer.
 */
#include "foundation/Ping.h"

#include "foundation/HttpSocketIo.h"
#include "foundation/PingPacket.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Owns the descriptor and closes it on every way out of the caller. raw records which kind was
// opened, since the two kinds differ in who picks the echo identifier and in whether received data
// starts with the IP header.
struct IcmpSocket {
    int fd = -1;
    bool raw = false;
    ~IcmpSocket() {
        if (fd >= 0) close(fd);
    }
};

// Datagram sockets need no privilege where ping_group_range admits our group; raw ones need CAP_NET_RAW.
bool OpenIcmpSocket(IcmpSocket& s) {
    s.fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s.fd >= 0) {
        const int on = 1;
        // Errors such as "destination unreachable" then fail the receive instead of vanishing.
        setsockopt(s.fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        return true;
    }
    s.fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    s.raw = true;
    return s.fd >= 0;
}

// The ICMP identifier field has 16 bits, so a larger process id is cut: 70000 becomes 4464.
uint16_t ProcessIdentifier() { return static_cast<uint16_t>(getpid() & 0xffff); }

// The identifier the kernel gave a datagram socket's echoes (its local "port").
uint16_t DatagramIdentifier(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// Network errors that EchoAndWait reports as the single code EHOSTUNREACH when the receive fails
// with them.
bool IsUnreachableError(int error) {
    return error == EHOSTUNREACH || error == ENETUNREACH || error == ECONNREFUSED || error == EPROTO;
}

struct EchoResult {
    int error = 0;  // 0 on a reply
    in_addr responder{};
};

// Sends one echo and waits for its reply until the deadline. Other processes' replies and
// our own request looped back to a raw socket are skipped, so they cannot hide the answer.
EchoResult EchoAndWait(IcmpSocket& s, const in_addr& destination, const std::vector<uint8_t>& payload,
                       int timeoutMs) {
    EchoResult result;
    uint16_t identifier = ProcessIdentifier();
    const std::vector<uint8_t> packet = icmp::BuildEchoRequest(identifier, 0, payload);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = destination;
    if (sendto(s.fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer) < 0) {
        result.error = errno;
        return result;
    }
    // The kernel replaces the identifier of a datagram socket's echo with its own, which is
    // assigned by the time the send is done; read earlier, it could still be 0 and the reply would
    // not match.
    if (!s.raw) identifier = DatagramIdentifier(s.fd);

    // Fixed once, outside the loop, so skipped packets cannot prolong the wait: with a timeout of
    // 1000 ms, a foreign reply after 300 ms leaves 700.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buffer[1024];
    for (;;) {
        if (!sockio::WaitReadable(s.fd, sockio::MillisecondsLeft(deadline))) {
            result.error = ETIMEDOUT;
            return result;
        }
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = recvfrom(s.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) {
            // Nothing was received, so go back to the wait, which still honours the deadline.
            if (errno == EINTR || errno == EAGAIN) continue;
            result.error = IsUnreachableError(errno) ? EHOSTUNREACH : errno;
            return result;
        }
        switch (icmp::ClassifyAnswer(buffer, static_cast<std::size_t>(n), s.raw, identifier)) {
        case icmp::Answer::EchoReply:
            result.responder = from.sin_addr;
            return result;
        case icmp::Answer::Unreachable:
            result.error = EHOSTUNREACH;
            return result;
        default:
            break;  // not ours: keep waiting
        }
    }
}

}  // namespace

bool IcmpAvailable() {
    IcmpSocket s;
    return OpenIcmpSocket(s);
}

int TcpPing(const char* host, int port, int timeoutMs) {
    in_addr destination{};
    if (!host || port <= 0 || port > 65535 || !sockio::ResolveIPv4(host, destination)) return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return 0;
    // Cleared so that an ECONNREFUSED left by an earlier call is not taken for this host's
    // refusal.
    errno = 0;
    const bool connected = sockio::ConnectWithTimeout(fd, destination, port, timeoutMs);
    // Read errno before close(), which may overwrite it.
    const bool refused = !connected && errno == ECONNREFUSED;
    close(fd);
    return connected || refused ? 1 : 0;
}

int IcmpPing(const char* host, int timeoutMs) {
    in_addr destination{};
    if (!host || !sockio::ResolveIPv4(host, destination)) return 0;
    IcmpSocket s;
    if (!OpenIcmpSocket(s)) {
        // Unprivileged echo needs our group inside net.ipv4.ping_group_range, else CAP_NET_RAW.
        VTRACE("\tUnable to open handle.\n%d (see /proc/sys/net/ipv4/ping_group_range)\n", errno);
        return 0;
    }
    static const char kData[] = "Data Buffer";  // 12 bytes with its terminating zero
    const std::vector<uint8_t> payload(kData, kData + sizeof kData);
    const EchoResult result = EchoAndWait(s, destination, payload, timeoutMs);
    // Other errors, such as a failed send, give 0 without a trace here.
    if (result.error == EHOSTUNREACH) VTRACE("(Destination host was unreachable)\n");
    if (result.error == ETIMEDOUT) VTRACE("(Request timed out)\n");
    return result.error == 0 ? 1 : 0;
}

// Ticks per second is the inverse of the clock's period: a period of 1/1000000000 s gives
// 1000000000.
CPing::CPing() : m_frequency(Clock::period::den / Clock::period::num) {}

// Returns 0 so that a failing path can record its error and leave in one statement.
int CPing::Fail(int error) {
    m_lastError = error;
    errno = error;
    return 0;
}

// reply is written only on success; after a failure it still holds what the caller put there. A
// null or unresolved host is reported as EHOSTUNREACH, like an unreachable one.
int CPing::Ping2(const char* host, PingReply& reply, int timeoutMs, int dataSize) {
    if (dataSize < 8) return Fail(ENOBUFS);
    in_addr destination{};
    if (!host || !sockio::ResolveIPv4(host, destination)) return Fail(EHOSTUNREACH);
    IcmpSocket s;
    if (!OpenIcmpSocket(s)) {
        VTRACE("create a raw socket failed\n");
        return Fail(errno);
    }
    // This millisecond count, cut to 32 bits, only fills the payload; the round trip is measured
    // from sentAt, so wrapping does not affect it.
    const auto tick = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    const auto sentAt = Clock::now();
    const EchoResult result =
        EchoAndWait(s, destination, icmp::TickPayload(tick, static_cast<std::size_t>(dataSize)), timeoutMs);
    if (result.error != 0) return Fail(result.error);
    const int64_t ticks = (Clock::now() - sentAt).count();
    reply.address = result.responder.s_addr;
    // Multiplying before dividing keeps the milliseconds: 12345678 ticks at 1000000000 per second
    // give 12. The fraction is dropped, so a reply in under a millisecond reads 0.
    reply.roundTripMs = static_cast<uint32_t>(ticks * 1000 / m_frequency);
    m_lastError = 0;
    return 1;
}
