#pragma once
// The door in front of the HTTP server's five threads. The server library gives a connection
// to a thread as soon as it is accepted, and the thread then waits for the request: five
// clients that connect and send nothing would stop the interface. The gate's one thread holds
// every new connection until its request head has arrived whole (or its wait has ended) and
// only then passes it, byte for byte, to the server on a loopback port of its own; the answer
// comes back the same way. A silent or slow client costs a socket, never a server thread.
#include <chrono>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class HttpGate {
public:
    struct Limits {
        std::chrono::milliseconds headWait{3000};  // a request head must be whole by then
        std::chrono::milliseconds idle{10000};     // a passed connection silent both ways this long ends
        std::size_t maxHeadBytes = 16384;          // more: passed on as it is, for the server to refuse
        std::size_t maxWaiting = 4096;             // more connections waiting: the oldest is closed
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

    void Run();
    void Accept();
    void Pass(Connection& connection);
    // Reads what the client sent so far; false when the connection has ended.
    bool ReadHead(Connection& connection);
    void CloseOldestWaiting();
    // One round of copying for a passed connection; false when it has ended.
    bool Relay(Connection& connection, short clientEvents, short serverEvents);
    void PassWaitingHeads();
    void Remove(std::list<Connection>::iterator connection);

    Limits m_limits;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    int m_serverPort = 0;
    std::size_t m_passed = 0;
    std::size_t m_waiting = 0;  // connections whose head is not whole yet
    std::list<Connection> m_connections;     // oldest first
    std::deque<Connection*> m_wholeHeads;    // heads waiting for their turn at the server
    mutable std::mutex m_clientsLock;
    std::map<int, std::string> m_clientByGatePort;  // passed connections only
    std::thread m_thread;
};
