#pragma once
// Hostile HTTP clients for the interface's tests and its benchmark: many sockets on one thread,
// each from one of a set of loopback addresses, sending its request (then maybe one byte more
// every so often), reading or ignoring the answer, and connecting again as soon as the server has
// closed it, so the attack keeps its size for as long as it runs.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

struct HttpAttack {
    int clients = 1;                       // sockets held at once
    int addresses = 1;                     // spread over this many loopback addresses (127.1.x.y)
    std::string request;                   // sent after connecting; empty: nothing is ever sent
    std::chrono::milliseconds trickle{0};  // after the request, one byte more each time this passes
    bool readsAnswer = true;               // false: the answer is left unread in a small receive buffer
};

class HttpAttackers {
public:
    // from: one address for every socket, in place of the attack's spread.
    HttpAttackers(int port, HttpAttack attack, std::string from = {});
    ~HttpAttackers();  // every socket is closed
    HttpAttackers(const HttpAttackers&) = delete;
    HttpAttackers& operator=(const HttpAttackers&) = delete;

    long long Connections() const { return m_connections; }  // opened so far
    long long Answers() const { return m_answers; }          // answers read to their end
    // Sockets connected now (for a test to wait until the attack stands at its size).
    int Held() const { return m_held; }

    // The loopback address of attacker address number index.
    static std::string AddressOf(int index);

private:
    void Run();

    const int m_port;
    const HttpAttack m_attack;
    const std::string m_from;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_connections{0};
    std::atomic<long long> m_answers{0};
    std::atomic<int> m_held{0};
    std::thread m_thread;
};

// One address opening connections as fast as the machine lets it: threads that each connect again
// and again (the connect waits at most a second), keep their newest connections open up to a
// number and close the oldest, sending nothing.
class HttpConnectFlood {
public:
    HttpConnectFlood(int port, int threads, int heldPerThread, const std::string& from = "127.1.0.1");
    ~HttpConnectFlood();  // every socket is closed
    HttpConnectFlood(const HttpConnectFlood&) = delete;
    HttpConnectFlood& operator=(const HttpConnectFlood&) = delete;

    long long Connections() const { return m_connections; }  // connected so far

private:
    void Run();

    const int m_port;
    const int m_heldPerThread;
    const std::string m_from;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_connections{0};
    std::vector<std::thread> m_threads;
};

// One request from 127.0.0.1 as an operator sends it: the whole answer (empty when none came, or
// when it was not whole by the time-out) and how long it took.
struct TimedAnswer {
    std::string answer;
    double ms = 0;
};
TimedAnswer TimedExchange(int port, const std::string& request, std::chrono::milliseconds timeout);
