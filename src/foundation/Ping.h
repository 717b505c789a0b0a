#pragma once
// One ICMP echo to a device and the wait for its answer. An ICMP datagram socket is used when
// the system allows it to unprivileged users (net.ipv4.ping_group_range), a raw socket otherwise.
// Only a real echo reply counts: "destination unreachable" is a failure.
#include <cstdint>

// 1 when the host answered the echo within timeoutMs, 0 otherwise.
int IcmpPing(const char* host, int timeoutMs);

// Whether this process may send ICMP echoes at all (a datagram or a raw ICMP socket opens).
// An unprivileged user outside net.ipv4.ping_group_range may open neither.
bool IcmpAvailable();

// Reachability without ICMP: 1 when a TCP connection to host:port is accepted or refused within
// timeoutMs (either way the host answered), 0 when nothing answered or the name does not resolve.
int TcpPing(const char* host, int port, int timeoutMs);

struct PingReply {
    uint32_t address = 0;     // responder, IPv4 in network byte order
    uint32_t roundTripMs = 0;
};

class CPing {
public:
    CPing();

    // 1 with the reply filled when our echo was answered; 0 otherwise, with LastError() (and errno)
    // telling why: ENOBUFS for a data size below 8, ETIMEDOUT when nothing came in time,
    // EHOSTUNREACH when the destination was reported unreachable, or the socket's own error.
    int Ping2(const char* host, PingReply& reply, int timeoutMs, int dataSize = 32);

    int LastError() const { return m_lastError; }

private:
    int Fail(int error);

    int64_t m_frequency;  // counter ticks per second of the round-trip clock
    int m_lastError = 0;
};
