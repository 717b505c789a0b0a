#pragma once
// Connections the accepting thread has taken from the kernel, waiting for the gate's thread; a
// descriptor that shows readable while any wait wakes the gate's wait. What the gate holds and
// what waits here together never pass the bound the gate states, whatever the number of
// addresses: the gate keeps a little of that bound for the waiting, so with the gate full a
// newcomer still finds a place here. At the bound, a newcomer from an address with fewer waiting
// takes the place of the newest waiting from the address with the most; one from that address
// itself is refused at once (the flood that outruns the gate pays, at the price of an accept and
// a close), so the operator's one connection waits behind a short queue only. A waiting
// connection whose client has closed without sending anything is let go at once (the accepting
// thread watches ClosedFd), so a flood that connects and closes holds nothing here.
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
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

    // For a gate that holds, with what waits here, at most bound connections. False when the
    // descriptors it waits on cannot be had.
    bool Open(std::size_t bound);
    // Closes every waiting connection and the descriptors it waits on.
    void Close();
    int ReadyFd() const { return m_ready; }
    // Readable while a waiting connection's client may have closed: then LetGoClosed.
    int ClosedFd() const { return m_closedWatch; }

    // held: connections the gate holds now. False when refused; the caller then still owns the
    // descriptor.
    bool Offer(AcceptedConnection&& connection, std::size_t held);
    // Up to most of the waiting connections, oldest first; the caller owns their descriptors.
    std::vector<AcceptedConnection> Take(std::size_t most);
    // Closes the waiting connections whose clients have closed without sending anything.
    void LetGoClosed();
    std::size_t Waiting() const;

private:
    using Waiting_ = std::list<AcceptedConnection>;
    // At the bound: the newest waiting connection that a newcomer from the address may replace,
    // end() when none may.
    Waiting_::iterator ReplaceableFor(const std::string& address);
    void Remove(Waiting_::iterator connection);
    std::size_t WaitingFrom(const std::string& address) const;
    void Count(const std::string& address, int change);
    void SetReady(bool ready);

    std::size_t m_bound = 0;
    int m_ready = -1;         // an eventfd: readable while connections wait
    int m_closedWatch = -1;   // an epoll set of the waiting connections, for their clients' close
    mutable std::mutex m_lock;
    Waiting_ m_waiting;  // oldest first
    std::unordered_map<int, Waiting_::iterator> m_byFd;
    std::map<std::string, std::size_t> m_waitingFrom;
    std::map<std::size_t, std::size_t> m_addressesWaiting;  // how many addresses have that many waiting
};
