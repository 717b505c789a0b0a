#pragma once
// Small POSIX socket steps shared by the HTTP clients and the ICMP echo:
// name lookup, a connect that gives up after a time-out, and waits on one socket.
#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <string>

namespace sockio {

// Asked while a wait goes on; true ends the wait at once, as a time-out would. An empty one never
// ends it early.
using Cancelled = std::function<bool()>;

// First IPv4 address of a dotted address or a host name; false when the lookup fails.
bool ResolveIPv4(const std::string& host, in_addr& address);

// Connects a fresh TCP socket within timeoutMs. The socket is left in blocking mode.
// False when the peer refuses, nothing answers in time or the socket fails; errno then tells
// which (ECONNREFUSED, ETIMEDOUT, ...).
bool ConnectWithTimeout(int fd, const in_addr& address, int port, int timeoutMs, const Cancelled& cancelled = {});

// Waits until the socket is readable (or has an error pending) for at most timeoutMs;
// false on time-out or error. A negative time-out waits without limit.
bool WaitReadable(int fd, int timeoutMs, const Cancelled& cancelled = {});

// Milliseconds left until a deadline, never below 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace sockio
