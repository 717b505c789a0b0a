#pragma once
// The door in front of the HTTP server's five threads. The server library gives a connection
// to a thread as soon as it is accepted, and the thread then waits for the request, its body
// and the client's reading of the answer: a few slow clients would stop the interface. The
// gate's one thread holds every new connection until its whole request (head and the small body
// it may declare) has arrived, within a time limit, and only then passes it to the server on a
// loopback port of its own, at once and whole; the answer comes back the same way and is closed
// when the client stops taking it. A silent or slow client costs a socket, never a server thread.
// Requests for files, whose answers may be large, take at most a few of the server's threads at
// once, so the interface's own requests always find one. New connections are taken off the
// listening socket by a thread of its own (HttpAcceptor), so the kernel's queue keeps draining
// while the gate's thread works. The gate's thread waits on what its connections are ready for
// with the kernel keeping the list (DescriptorWatch), and a round turns only to connections that
// are ready or past their time, so its cost follows what happens rather than what is held.
#include "shell/http/DescriptorWatch.h"
#include "shell/http/HttpAcceptor.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

class HttpGate {
public:
    struct Limits {
        std::chrono::milliseconds requestWait{3000};  // a request, head and body, must be whole by then
        std::chrono::milliseconds queueWait{3000};    // a whole request waits for its turn this long at most
        std::chrono::milliseconds serverWait{10000};  // the server may be silent this long while it works
        // An answer the client leaves waiting this long without taking a step of it ends.
        std::chrono::milliseconds unreadWait{2000};
        std::size_t answerStep = 16384;
        std::size_t maxHeadBytes = 16384;  // more: refused by the gate
        std::size_t maxBodyBytes = 4096;   // the interface's requests have none; more is refused
        // Connections held at once, those waiting to be taken by the gate's thread included;
        // Start lowers it to what the descriptor limit leaves (see ConnectionCapFor). The gate's
        // thread holds all but a waiting room of it (WaitingRoomFor), so a newcomer finds a place
        // while the gate is full. At its cap a new one takes the place of one from the address
        // that holds the most (one that has sent nothing first, then its oldest that is not a whole
        // request waiting its turn, then that); where its own address holds as many, the oldest
        // partial request gives way; where its own holds more than any other, it is refused at once.
        std::size_t maxConnections = 4096;
        std::size_t maxPassed = 16;     // at the server at once; the rest wait their turn
        std::size_t maxFilesPassed = 3; // of them asking for a file: the server has five threads
        std::size_t maxBuffered = 256 * 1024;       // of an answer, before reading from the server pauses
        std::chrono::milliseconds closeWait{1000};  // for a client to read its answer and close
    };

    HttpGate() = default;
    ~HttpGate();
    HttpGate(const HttpGate&) = delete;
    HttpGate& operator=(const HttpGate&) = delete;

    // Listens on address:port (empty address: every IPv4 address; port 0: one the system
    // chooses) and passes requests to 127.0.0.1:serverPort. False when it cannot listen.
    bool Start(const std::string& address, int port, int serverPort, const Limits& limits);
    // Closes every connection and ends the thread.
    void Stop();
    int Port() const { return m_port; }
    // The server sees the gate as the peer of every request: the address of the client a
    // request came from, by the port of the gate's own end of the passed connection; empty
    // when no passed connection has that port (a connection that did not come through the
    // gate). Any thread.
    std::string ClientOf(int gatePort) const;
    // Connections held now (for tests and traces). Any thread.
    std::size_t ConnectionCount() const { return m_connectionCount; }
    // Connections held now with those waiting to be taken: never above ConnectionCap. Any thread.
    std::size_t HeldWithWaiting() const { return m_acceptor.HeldWithWaiting(m_connectionCount); }
    std::size_t ConnectionCap() const { return m_limits.maxConnections; }
    // What of the cap the gate's thread keeps for connections waiting to be taken.
    static std::size_t WaitingRoomFor(std::size_t cap);
    // Rounds whose wait failed since the start (each is tried again).
    int WaitFailures() const { return m_waitFailures; }

    // How many connections the gate may hold under a descriptor limit: a quarter of it, for a
    // passed connection holds two descriptors here and one in the server, and the rest of the
    // program (streams, recordings, the database) must never run out because of the gate.
    static std::size_t ConnectionCapFor(std::size_t descriptorLimit, std::size_t wanted);

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage {
        Reading,    // the request is arriving
        Queued,     // whole, waiting for its turn at the server
        Passed,     // at the server
        Answering,  // the server is done (or the gate answered itself): the rest goes to the client
        Closing,    // all sent and the client's end closed: waits for the client to close
    };
    // What a connection is to the choice of one to close at the cap.
    enum class Standing {
        Silent,    // has sent nothing: the first to go
        Spoken,    // may go when its address has no silent one left
        Whole,     // a whole request waiting its turn: the last of its address to go
        AtServer,  // never closed for room: a server thread works on it
    };
    struct Connection;
    using ConnectionIt = std::list<Connection>::iterator;
    struct Connection {
        ConnectionIt self;
        std::uint64_t sequence = 0;  // order of acceptance
        Standing standing = Standing::Silent;
        int client = -1;
        int server = -1;
        std::string clientAddress;
        int gatePort = 0;  // of the gate's end of the connection to the server
        Stage stage = Stage::Reading;
        bool forFile = false;
        std::string request;   // received, then what the server has still to get
        std::size_t headEnd = 0;       // 0 until the head is whole
        std::size_t requestBytes = 0;  // head and body, once the head is whole
        std::string toClient;
        bool serverShut = false;  // the whole request is at the server and its sending end closed
        std::size_t takenSinceStep = 0;
        Clock::time_point clientStep;    // the client last took a step of its answer (or had none to take)
        Clock::time_point serverActive;  // the server last sent something (or got the request)
        Clock::time_point deadline;
        // Where the gate's wait stands for it: what each end is watched for, the deadline as filed
        // in m_deadlines, and the last round it was due in with what was ready then.
        DescriptorWatch::Entry clientWatch, serverWatch;
        Clock::time_point filedDeadline;
        std::uint64_t round = 0;
        short clientReady = 0, serverReady = 0;
        bool listedReading = false;  // in m_reading
        bool addressReleased = false;  // the hand-over no longer counts it for its address
    };
    // One client address: how many connections it holds, and those it may give up for a
    // newcomer, each kind oldest first, so the choice at the cap never walks the connections.
    struct AddressHold {
        std::size_t held = 0;
        std::map<std::uint64_t, ConnectionIt> silent;
        std::map<std::uint64_t, ConnectionIt> spoken;
        std::map<std::uint64_t, ConnectionIt> whole;
    };
    // Addresses ordered by what they hold, the most last; among equals, one with a silent
    // connection after one without.
    using AddressRank = std::tuple<std::size_t, bool, std::string>;

    void Run();
    // How long a round's wait may last: until the next deadline, a second at most.
    int WaitMs() const;
    // False when Stop asked the thread to end during the pause.
    bool PauseAfterFailedWait();
    // Marks the connections the wait found ready as due; false when Stop woke the wait.
    bool CollectReady(bool& newcomers);
    void CollectOverdue(Clock::time_point now);
    void MarkDue(Connection& connection);
    // Serves the round's due connections, oldest first as they were accepted.
    void ServeDue(Clock::time_point now);
    // One round for a connection; false when it has ended.
    bool Serve(Connection& connection, short clientEvents, short serverEvents, Clock::time_point now);
    void HoldSilentConnectionsInTheKernel();
    // Takes a bounded batch of accepted connections, so reads and passes are served between
    // batches however fast new connections come.
    void Accept();
    void Track(Connection& connection);
    // After every step of a connection: its place in the choice at the cap, its deadline's place
    // and what its ends are watched for. False when the kernel refuses to watch it.
    bool Settle(Connection& connection);
    void Refile(Connection& connection);
    // Lists the connection among those still reading their request while it is, and only then.
    void KeepReadingListed(Connection& connection);
    bool Rewatch(Connection& connection);
    // What the client's and the server's ends are waited on for (POLLIN, POLLOUT) at its stage.
    std::pair<short, short> WantedEvents(const Connection& connection) const;
    // Moves the connection to where its stage puts it in the choice at the cap (after each step).
    void Restand(Connection& connection);
    void Untrack(Connection& connection);
    std::map<std::uint64_t, ConnectionIt>* CandidatesOf(AddressHold& hold, Standing standing);
    static Standing StandingOf(const Connection& connection);
    static AddressRank RankOf(const std::string& address, const AddressHold& hold);
    // Takes the place of one connection at the cap for a new one from that address; false when
    // no connection may give it up. However many addresses hold places, a newcomer whose address
    // holds no more than any other finds one.
    bool MakeRoom(const std::string& newcomer);
    // From the address that holds the most connections, the oldest that has sent nothing, else
    // its oldest that is neither a whole request waiting nor at the server, else its oldest whole
    // request waiting; end() when every connection is at the server.
    // Logarithmic in the connections held: it runs for every newcomer at the cap.
    ConnectionIt ChooseToClose();
    // The connection whose request has been arriving longest, end() when none is arriving.
    ConnectionIt OldestPartialRequest();
    // Tells the hand-over, once, that the connection no longer counts for its address.
    void ReleaseAddress(Connection& connection);
    std::size_t HeldBy(const std::string& address) const;
    // Reads what the client sent so far; false when the connection has ended.
    bool ReadRequest(Connection& connection);
    void Queue(Connection& connection);
    void Unqueue(Connection& connection);
    void PassWaitingRequests();
    void Pass(Connection& connection);
    // Sends what the server has still to get of the request; false when the server is gone.
    bool SendRequest(Connection& connection);
    // One round of copying for a passed connection; false when it has ended.
    bool Relay(Connection& connection, short clientEvents, short serverEvents);
    // The server is done with the connection: its thread and place go to the next.
    void ReleaseServerSide(Connection& connection);
    // The gate answers itself, or hands on the rest of the server's answer.
    void Answer(Connection& connection, std::string_view answer);
    // One round of sending the rest of an answer and waiting for the close; false when ended.
    bool FinishAnswer(Connection& connection, short clientEvents);
    // Sends what the client takes; false when it is gone. Renews the unread limit per step.
    bool SendToClient(Connection& connection);
    void Remove(ConnectionIt connection);

    Limits m_limits;
    std::size_t m_ownCap = 0;  // connections the gate's thread holds at most
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    int m_serverPort = 0;
    std::size_t m_passed = 0;
    std::size_t m_filesPassed = 0;
    std::atomic<std::size_t> m_connectionCount{0};
    std::atomic<int> m_waitFailures{0};
    std::list<Connection> m_connections;      // oldest first
    std::deque<Connection*> m_interfaceQueue;  // whole requests waiting for their turn, per kind
    std::deque<Connection*> m_fileQueue;
    mutable std::mutex m_clientsLock;
    std::map<int, std::string> m_clientByGatePort;  // passed connections only
    std::map<std::string, AddressHold> m_addresses;
    std::set<AddressRank> m_ranks;
    std::map<std::uint64_t, ConnectionIt> m_reading;  // connections still reading, oldest first
    std::uint64_t m_accepted = 0;
    DescriptorWatch m_watch;
    DescriptorWatch::Entry m_wakeWatch, m_handOverWatch;
    std::set<std::pair<Clock::time_point, Connection*>> m_deadlines;  // of every connection held
    std::uint64_t m_round = 0;
    std::vector<Connection*> m_due;  // this round's: ready or past their deadline
    HttpAcceptor m_acceptor;
    std::thread m_thread;
};
