#pragma once
// The door in front of the HTTP server's five threads. The server library gives a connection
// to a thread as soon as it is accepted, and the thread then waits for the request: five
// clients that connect and send nothing would stop the interface. The gate's one thread holds
// every new connection until its request head has arrived whole (or its wait has ended) and
// only then passes it, byte for byte, to the server on a loopback port of its own; the answer
// comes back the same way. A silent or slow client costs a socket, never a server thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

class HttpGate {
public:
    struct Limits {
        std::chrono::milliseconds headWait{3000};  // a request head must be whole by then
        std::chrono::milliseconds idle{10000};     // a passed connection silent both ways this long ends
        std::size_t maxHeadBytes = 16384;          // more: passed on as it is, for the server to refuse
        // Connections held at once; Start lowers it to what the descriptor limit leaves (see
        // ConnectionCapFor). At the cap a new one takes the place of the oldest that has not
        // sent its request yet, or is refused at once when every one has.
        std::size_t maxConnections = 4096;
        std::size_t maxPassed = 16;                // at the server at once; the rest wait their turn
        std::size_t maxBuffered = 256 * 1024;      // per direction, before reading pauses
        std::chrono::milliseconds closeWait{1000}; // for a client to read its answer and close
    };

    HttpGate() = default;
    ~HttpGate();
    HttpGate(const HttpGate&) = delete;
    HttpGate& operator=(const HttpGate&) = delete;

    // Listens on address:port (empty address: every IPv4 address; port 0: one the system
    // chooses) and passes requests to 127.0.0.1:serverPort. False when it cannot listen.
    bool Start(const std::string& address, int port, int serverPort, const Limits& limits);
    bool Start(const std::string& address, int port, int serverPort) { return Start(address, port, serverPort, Limits()); }
    // Closes every connection and ends the thread.
    void Stop();
    int Port() const { return m_port; }
    // The server sees the gate as the peer of every request: the address of the client a
    // request came from, by the port of the gate's own end of the passed connection; empty
    // when no passed connection has that port. Any thread.
    std::string ClientOf(int gatePort) const;
    // Connections held now (for tests and traces). Any thread.
    std::size_t ConnectionCount() const { return m_connectionCount; }
    std::size_t ConnectionCap() const { return m_limits.maxConnections; }
    // Rounds whose poll failed since the start (each is tried again).
    int PollFailures() const { return m_pollFailures; }

    // How many connections the gate may hold under a descriptor limit: a quarter of it, for a
    // passed connection holds two descriptors here and one in the server, and the rest of the
    // program (streams, recordings, the database) must never run out because of the gate.
    static std::size_t ConnectionCapFor(std::size_t descriptorLimit, std::size_t wanted);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int client = -1;
        int server = -1;
        std::string clientAddress;
        int gatePort = 0;  // of the gate's end of the connection to the server
        std::string toServer;
        std::string toClient;
        bool headWhole = false;
        bool clientDone = false;  // the client sent its last byte
        bool serverDone = false;  // the server sent its last byte
        bool answered = false;    // ... and the client has it: its end is being closed
        Clock::time_point deadline;
    };

    // One round's watch list: what poll is asked, and where each connection's two ends stand in it.
    struct PollRound {
        std::vector<pollfd> fds;
        std::vector<int> clientAt, serverAt;  // per connection: its entry in fds, -1 when not watched
        std::vector<std::list<Connection>::iterator> owners;
        short EventsAt(int index) const { return index >= 0 ? fds[std::size_t(index)].revents : 0; }
    };

    void Run();
    // Fills the round's list; returns when the round must end at the latest (the next deadline).
    Clock::time_point WatchConnections(PollRound& round);
    // False when Stop asked the thread to end during the pause.
    bool PauseAfterFailedPoll(PollRound& round);
    void Accept();
    // Takes the place of one connection at the cap; false when no connection may give it up.
    bool MakeRoom();
    // Out of descriptors: the next connection is taken and closed at once, through a descriptor
    // kept for that, so it is refused rather than left in the queue to wake the loop for ever.
    void RefuseOneWithoutDescriptors();
    void Pass(Connection& connection);
    // Reads what the client sent so far; false when the connection has ended.
    bool ReadHead(Connection& connection);
    bool CloseOldestWaiting();
    // One round of copying for a passed connection; false when it has ended.
    bool Relay(Connection& connection, short clientEvents, short serverEvents);
    void PassWaitingHeads();
    void Remove(std::list<Connection>::iterator connection);

    Limits m_limits;
    int m_listen = -1;
    int m_spare = -1;  // see RefuseOneWithoutDescriptors
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    int m_serverPort = 0;
    std::size_t m_passed = 0;
    std::size_t m_waiting = 0;  // connections whose head is not whole yet
    std::atomic<std::size_t> m_connectionCount{0};
    std::atomic<int> m_pollFailures{0};
    std::list<Connection> m_connections;     // oldest first
    std::deque<Connection*> m_wholeHeads;    // heads waiting for their turn at the server
    mutable std::mutex m_clientsLock;
    std::map<int, std::string> m_clientByGatePort;  // passed connections only
    std::thread m_thread;
};
