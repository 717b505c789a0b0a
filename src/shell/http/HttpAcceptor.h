#pragma once
// The gate's second thread: it only takes new connections off the listening socket and hands them
// to the gate's thread (HttpHandOver). While the gate's thread polls, reads, passes and closes,
// the kernel's accept queue is still drained; a connect flood that filled it would have the
// kernel drop every newcomer's handshake, the operator's too, and the operator's client would
// try again only a second later.
#include "shell/http/HttpHandOver.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class HttpAcceptor {
public:
    HttpAcceptor() = default;
    ~HttpAcceptor() { Stop(); }
    HttpAcceptor(const HttpAcceptor&) = delete;
    HttpAcceptor& operator=(const HttpAcceptor&) = delete;

    // Accepts from listening (nonblocking; the caller keeps it open until Stop) for a gate that
    // holds, with the connections waiting for it, at most bound connections, held of them now.
    // False when it cannot start.
    bool Start(int listening, std::size_t bound, const std::atomic<std::size_t>& held);
    // Ends the thread and closes the connections not taken yet.
    void Stop();
    // Readable while connections wait to be taken.
    int ReadyFd() const { return m_handOver.ReadyFd(); }
    std::vector<AcceptedConnection> Take(std::size_t most) { return m_handOver.Take(most); }
    void Placed(std::atomic<std::size_t>* held, const std::string& address) { m_handOver.Placed(held, address); }
    void Released(const std::string& address) { m_handOver.Released(address); }
    std::size_t HeldWithWaiting(const std::atomic<std::size_t>& held) const { return m_handOver.HeldWithWaiting(held); }

private:
    void Run();
    // Accepts until the kernel has no more ready or a pass's share is taken.
    void AcceptWaiting();
    // Out of descriptors: the next connection is taken and closed at once, through a descriptor
    // kept for that, so it is refused rather than left in the queue to wake the thread for ever.
    void RefuseOneWithoutDescriptors();

    int m_listen = -1;
    const std::atomic<std::size_t>* m_held = nullptr;
    int m_stop = -1;   // an eventfd: readable once Stop asks the thread to end
    int m_spare = -1;  // see RefuseOneWithoutDescriptors
    HttpHandOver m_handOver;
    std::thread m_thread;
};
