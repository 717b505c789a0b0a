#pragma once
// One client connection of the record server, read and answered on its own thread: searches,
// one open file streamed with seek and stop, or a download. Every length a client announces is
// bounded before anything is read or allocated; a client that stalls inside a request, sends
// nothing for a long time or stops reading what it asked for is dropped.
#include "sdk/ferrimo/RecordCatalog.h"
#include "sdk/ferrimo/RecordUnitReader.h"

#include <atomic>
#include <memory>

namespace ferrimo {

struct SessionLimits {
    int requestMs = 10000;     // a started request must arrive whole within this
    int idleMs = 300000;       // a connection with nothing running is dropped after this
    int sendStallMs = 300000;  // a client that takes nothing for this long is dropped
    // A new connection must begin its first request within this (never longer than idleMs): one
    // that only holds a place is dropped long before the idle limit.
    int firstRequestMs = 5000;
};

class RecordSession {
public:
    // asked, when given, is set once the client has begun its first request.
    RecordSession(int fd, RecordCatalog& catalog, const std::atomic<bool>& stopping, SessionLimits limits,
                  std::atomic<bool>* asked = nullptr);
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

    int m_fd;
    RecordCatalog& m_catalog;
    const std::atomic<bool>& m_stopping;
    SessionLimits m_limits;
    std::atomic<bool>* m_asked;
    std::unique_ptr<RecordUnitReader> m_file;
    bool m_streaming = false;
};

}  // namespace ferrimo
