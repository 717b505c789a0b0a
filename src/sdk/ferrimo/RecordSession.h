#pragma once
// One client connection of the record server, read and answered on its own thread: searches,
// one open file streamed with seek and stop, or a download. Every length a client announces is
// bounded before anything is read or allocated; a client that stalls inside a request, sends
// nothing for a long time or stops reading what it asked for is dropped. So is one whose command
// serves nothing: an unknown command, or a stream command with no file open (a cancel is taken
// only once the client has asked for something, for it may come just after its search ended).
#include "sdk/ferrimo/RecordCatalog.h"
#include "sdk/ferrimo/RecordUnitReader.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ferrimo {

// What the accepting thread sees of a session, to choose which connection gives up its place.
struct SessionActivity {
    std::atomic<bool> served{false};  // has asked for something the server serves: a search or a file
    std::atomic<bool> busy{false};    // a request is being answered
    std::atomic<std::int64_t> lastActiveMs{0};  // steady clock: the last request, or the last unit sent

    static std::int64_t NowMs();
    void Touch() { lastActiveMs = NowMs(); }
};

struct SessionLimits {
    int requestMs = 10000;     // a started request must arrive whole within this
    int idleMs = 300000;       // a connection with nothing running is dropped after this
    int sendStallMs = 300000;  // a client that takes nothing for this long is dropped
    // A new connection must begin its first request within this (never longer than idleMs): one
    // that only holds a place is dropped long before the idle limit.
    int firstRequestMs = 5000;
    // When every place is taken, the connection idle longest makes room for a newcomer from
    // another address, once it has been idle this long: a paused playback keeps its place.
    int idleBeforeGivingWayMs = 60000;
};

class RecordSession {
public:
    // activity, when given, follows what the client asks and when.
    RecordSession(int fd, RecordCatalog& catalog, const std::atomic<bool>& stopping, SessionLimits limits,
                  SessionActivity* activity = nullptr);
    ~RecordSession();
    void run();

private:
    bool handle(const nvr::MsgHeader& header);
    bool readBody(std::uint32_t length, std::uint32_t limit, QByteArray& body);
    bool search(const QByteArray& body);
    bool open(const QByteArray& body);
    bool download(const QByteArray& body);
    bool sendUnit(const RecordUnit& unit);
    bool streamStep();
    bool waitReadable(int timeoutMs);
    void MarkServed();
    void Touch();

    int m_fd;
    RecordCatalog& m_catalog;
    const std::atomic<bool>& m_stopping;
    SessionLimits m_limits;
    SessionActivity* m_activity;
    bool m_served = false;
    std::unique_ptr<RecordUnitReader> m_file;
    bool m_streaming = false;
};

}  // namespace ferrimo
