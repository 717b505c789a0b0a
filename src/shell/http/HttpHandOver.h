#pragma once
// Connections the accepting thread has taken from the kernel, waiting for the gate's thread; a
// descriptor that shows readable while any wait wakes the gate's wait. What the gate holds and
// what waits here together never pass the bound the gate states, whatever the number of
// addresses (those the gate's thread has taken and not yet placed count too): the gate keeps a
// little of that bound for the waiting, so with the gate full a newcomer still finds a place
// here. At the bound, a newcomer takes the place of the oldest waiting connection of the address
// that holds the most (in the gate and waiting), when that is more than the newcomer's address
// holds; when the newcomer's holds as many (many addresses holding one each, the operator's last
// request not yet let go), the oldest waiting connection of another address holding as many;
// one whose request has not arrived whole goes before one whose has; when the newcomer's holds
// more than any other, it is refused at once (the flood that outruns the
// gate pays, at the price of an accept and a close). So a newcomer from an address holding no
// more than the others always finds a place, and a flood never pushes out the operator's one
// connection while the flood's addresses hold more than one each. A waiting
// connection whose client has closed without sending anything is let go at once (the accepting
// thread watches ClosedFd), so a flood that connects and closes holds nothing here.
#include <atomic>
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

    // held: connections the gate holds now, raised only through Placed. False when refused; the
    // caller then still owns the descriptor.
    bool Offer(AcceptedConnection&& connection, const std::atomic<std::size_t>& held);
    // Up to most of the waiting connections, oldest first; the caller owns their descriptors, and
    // tells Placed of each once it holds or has closed it.
    std::vector<AcceptedConnection> Take(std::size_t most);
    // A connection taken is now held (held raised by one, under the same lock as the bound's
    // count) or, with held null, closed.
    void Placed(std::atomic<std::size_t>* held, const std::string& address);
    // The gate no longer holds a connection of that address.
    void Released(const std::string& address);
    // What the gate holds with what waits for it and what it has taken: never above the bound.
    std::size_t HeldWithWaiting(const std::atomic<std::size_t>& held) const;
    // Closes the waiting connections whose clients have closed without sending anything.
    void LetGoClosed();
    std::size_t Waiting() const;

private:
    using Waiting_ = std::list<AcceptedConnection>;
    // At the bound: the waiting connection that a newcomer from the address may replace, end()
    // when none may.
    Waiting_::iterator ReplaceableFor(const std::string& address);
    // The same among those whose request has not arrived whole, with partialOnly.
    Waiting_::iterator ReplaceableFor(const std::string& address, bool partialOnly);
    void Remove(Waiting_::iterator connection);
    std::size_t WaitingFrom(const std::string& address) const;
    // What the address holds in the gate and waiting here.
    std::size_t HoldOf(const std::string& address) const;
    void Count(const std::string& address, int change);
    void SetReady(bool ready);

    std::size_t m_bound = 0;
    int m_ready = -1;         // an eventfd: readable while connections wait
    int m_closedWatch = -1;   // an epoll set of the waiting connections, for their clients' close
    mutable std::mutex m_lock;
    Waiting_ m_waiting;  // oldest first
    std::size_t m_taken = 0;  // taken by the gate's thread, not yet placed
    std::unordered_map<int, Waiting_::iterator> m_byFd;
    std::map<std::string, std::size_t> m_waitingFrom;
    std::unordered_map<std::string, std::size_t> m_heldFrom;  // by the gate, per address
};
