#pragma once
// A one-connection loopback server for client tests that need answers no well-behaved
// server sends: it accepts one client, reads its request up to the empty line, writes the
// canned bytes and closes (or holds the connection open until destroyed).
#include <atomic>
#include <string>
#include <thread>

class CannedHttpServer {
public:
    explicit CannedHttpServer(std::string answer, bool holdOpen = false);
    ~CannedHttpServer();
    CannedHttpServer(const CannedHttpServer&) = delete;
    CannedHttpServer& operator=(const CannedHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    std::string receivedRequest() const;  // valid after the client finished

private:
    void serve();

    std::string m_answer;
    bool m_holdOpen;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::string m_request;
    std::thread m_thread;
};
