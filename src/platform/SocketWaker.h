#pragma once
// Wakes a worker that waits on a device's socket, so its owner can stop it at once: the owner
// binds a waker to the worker's thread (Scope), every client socket the thread opens meanwhile is
// attached to it (AttachedSocket), and Wake() shuts those sockets down. A wait in poll, recv or
// connect then returns at once and the call fails as if the device had closed; the thread is never
// killed. After Wake(), a socket the thread opens is shut down as soon as it is attached, so a
// worker between two requests cannot start a new wait.
//
//   SocketWaker waker;                         // owned by the worker's owner
//   worker: SocketWaker::Scope bound(waker);  ... CHttpRequest ... (attaches by itself)
//   owner:  waker.Wake(); worker.join();
#include <mutex>
#include <set>

class SocketWaker {
public:
    SocketWaker() = default;
    SocketWaker(const SocketWaker&) = delete;
    SocketWaker& operator=(const SocketWaker&) = delete;

    // Shuts every attached socket down, and each one attached later.
    void Wake();

    // Binds the waker to the calling thread for the scope's life.
    class Scope {
    public:
        explicit Scope(SocketWaker& waker);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SocketWaker* m_previous;
    };

    // Attaches a socket descriptor to the thread's waker (if any) while it lives. It must be
    // destroyed before the descriptor is closed: a closed number may belong to another socket.
    class AttachedSocket {
    public:
        explicit AttachedSocket(int fd);
        ~AttachedSocket() { Detach(); }
        AttachedSocket(const AttachedSocket&) = delete;
        AttachedSocket& operator=(const AttachedSocket&) = delete;
        void Detach();

    private:
        SocketWaker* m_waker;
        int m_fd;
    };

private:
    void Attach(int fd);
    void Detach(int fd);

    std::mutex m_mutex;
    std::set<int> m_fds;
    bool m_woken = false;
};
