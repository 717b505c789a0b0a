#pragma once
// Connections the accepting thread has taken from the kernel, waiting for the gate's thread; a
// descriptor that shows readable while any wait wakes the gate's wait. While the gate has room
// for all that wait, all wait. Once it has none, each newcomer would cost some address a
// connection anyway; so when a short queue already waits, a newcomer from the address with the
// most waiting is refused here at once (the flood that outruns the gate pays, at the price of an
// accept and a close), while one from any other address still goes in: the operator's one
// connection waits behind a short queue only. There is no other bound: what waits is bounded by
// the gate's room, and once the gate is full by the short queue per address.
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct AcceptedConnection {
    int fd = -1;
    std::string address;
};

class HttpHandOver {
public:
    HttpHandOver() = default;
    ~HttpHandOver() { Close(); }
    HttpHandOver(const HttpHandOver&) = delete;
    HttpHandOver& operator=(const HttpHandOver&) = delete;

    // For a gate that holds at most cap connections. False when the wake descriptor cannot be had.
    bool Open(std::size_t cap);
    // Closes every waiting connection and the wake descriptor.
    void Close();
    int ReadyFd() const { return m_ready; }

    // held: connections the gate holds now. False when refused; the caller then still owns the
    // descriptor.
    bool Offer(AcceptedConnection&& connection, std::size_t held);
    // Up to most of the waiting connections, oldest first; the caller owns their descriptors.
    std::vector<AcceptedConnection> Take(std::size_t most);

private:
    bool Refuses(const std::string& address, std::size_t held) const;
    std::size_t WaitingFrom(const std::string& address) const;
    void Count(const std::string& address, int change);
    void SetReady(bool ready);

    std::size_t m_cap = 0;
    int m_ready = -1;  // an eventfd: readable while connections wait
    mutable std::mutex m_lock;
    std::deque<AcceptedConnection> m_waiting;
    std::map<std::string, std::size_t> m_waitingFrom;
    std::map<std::size_t, std::size_t> m_addressesWaiting;  // how many addresses have that many waiting
};
