#pragma once
// The program's record server: serves the recordings of its own record tree to other clients'
// remote playback, in the PC NVR form of the record protocol (see docs/device-protocol.md,
// "Record server"). One thread accepts; each client gets a thread of its own, up to a limit.
// Places are shared between client addresses: one address holds at most a share of them. A
// connection has its place for something the server serves (a search, a file): one that sends an
// empty or unknown command is closed. When every place is taken, a connection that has not asked
// for anything yet gives its place to a newcomer from an address that holds fewer; failing that,
// the connection idle longest, once idle for the limits' idleBeforeGivingWayMs (so a paused
// playback keeps its place), gives way to a newcomer from another address. No stranger's idle
// connections keep another address out for longer than that.
#include "sdk/ferrimo/RecordSession.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class CKVFileServer {
public:
    CKVFileServer();
    ~CKVFileServer();
    CKVFileServer(const CKVFileServer&) = delete;
    CKVFileServer& operator=(const CKVFileServer&) = delete;

    // Listens on every address at the port (0: one the system picks) and serves until stopped;
    // a running service is stopped first. The text is not used. 0 when listening, -1 otherwise.
    int StartService(std::uint16_t port, const char* text);
    // Closes the port and every connection and waits for their threads. Always 0.
    int StopService();

    bool IsRunning() const { return m_listener >= 0; }
    std::uint16_t Port() const { return m_port; }
    // For tests: shorter limits for stalled and idle clients.
    void SetLimits(const ferrimo::SessionLimits& limits) { m_limits = limits; }
    static constexpr int kMaxClients = 32;
    // One machine's playback windows and downloads fit in its share; the rest stays for others.
    static constexpr int kMaxClientsPerAddress = kMaxClients / 2;

private:
    struct Client {
        int fd = -1;
        std::string address;
        std::thread thread;
        std::atomic<bool> done{false};
        ferrimo::SessionActivity activity;
        bool givenUp = false;  // closed to make room; its thread is ending
    };
    void acceptLoop();
    void reapFinished();
    // Whether a newcomer from the address may have a place, closing one to make room when every
    // place is taken (see above). Lock held.
    bool makeRoomFor(const std::string& address);
    // The oldest connection that has asked for nothing, at an address holding more than the
    // newcomer's would with its place. Lock held.
    Client* unservedToGiveWay(int newcomerHeld);
    // The connection idle longest, past the limits' minimum, of another address. Lock held.
    Client* idleToGiveWay(const std::string& newcomer);
    // Connections of the address that still count (not ended, not given up). Lock held.
    int heldBy(const std::string& address) const;

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_clientsMutex;
    std::list<Client> m_clients;
    ferrimo::RecordCatalog m_catalog;
    ferrimo::SessionLimits m_limits;
};
