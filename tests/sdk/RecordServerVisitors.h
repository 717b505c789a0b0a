#pragma once
// Clients of the record server from loopback addresses of their own (127.0.0.x stand for distinct
// machines), for its tests and its benchmark: strangers that hold connections and never ask for
// anything (or only a command that serves nothing), connecting again whenever the server closes
// one, and a visitor whose search is timed.
#include "sdk/brevon/NvrProtocol.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A connected socket from that address (blocking, connect bounded by timeoutMs); -1 when none.
int ConnectFrom(const std::string& from, unsigned short port, int timeoutMs);

// A search from that address, read to its end: the entries listed, or -1 when the server closed
// the connection or the end did not come within timeoutMs; and how long it took from the connect.
struct TimedSearch {
    int entries = -1;
    double ms = 0;
};
TimedSearch SearchFrom(const std::string& from, unsigned short port, const nvr::SearchRequest& ask, int timeoutMs);
// The same, keeping the connection open after a search that ended: its descriptor goes to kept.
TimedSearch SearchFrom(const std::string& from, unsigned short port, const nvr::SearchRequest& ask, int timeoutMs,
                       int* kept);

class IdleStrangers {
public:
    // perAddress connections from each address, held until the strangers go out of scope. Each
    // sends `opening` once connected (nothing when empty), then nothing more.
    IdleStrangers(unsigned short port, std::vector<std::string> addresses, int perAddress, QByteArray opening = {});
    ~IdleStrangers();
    IdleStrangers(const IdleStrangers&) = delete;
    IdleStrangers& operator=(const IdleStrangers&) = delete;

    int Held() const { return m_held; }                       // connected now and not closed by the server
    long long Connections() const { return m_connections; }  // opened so far

private:
    void Run();

    const unsigned short m_port;
    const std::vector<std::string> m_addresses;
    const int m_perAddress;
    const QByteArray m_opening;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_held{0};
    std::atomic<long long> m_connections{0};
    std::thread m_thread;
};
