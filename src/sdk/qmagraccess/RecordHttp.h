#pragma once
// One blocking GET on a device's web port for the recordings (docs/device-protocol.md,
// "Recordings"): the device's Basic credentials go in the Authorization header only, never in the
// URL or a trace. Every wait is bounded by a deadline; stop() from another thread ends a wait at once.
#include "sdk/media/DeviceLoginInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <memory>

class QTcpSocket;

namespace devrecords {

// Where the recordings of a login live: the address, the web port (+210) and the credentials.
struct RecordSite {
    QByteArray address;
    int port = 0;
    QByteArray user;
    QByteArray password;

    static RecordSite FromLogin(const media::DeviceLoginInfo& info);
    bool IsUsable() const;
    // "Authorization: Basic ..." with its line end; for the player's header input as well.
    QByteArray AuthorizationHeader() const;
    QByteArray Url(const QByteArray& pathAndQuery) const;
};

// The path of a record file: the name percent-encoded, so it stays one path part.
QByteArray RecordFilePath(const char* name);

class RecordHttp {
public:
    RecordHttp();
    ~RecordHttp();
    RecordHttp(const RecordHttp&) = delete;
    RecordHttp& operator=(const RecordHttp&) = delete;

    // Connects, sends the GET and reads the answer header within waitMs. False for any failure,
    // including an answer header above 8 KiB or a status line that is not HTTP.
    bool Get(const RecordSite& site, const QByteArray& pathAndQuery, int waitMs);
    int Status() const { return m_status; }
    // The announced body length, -1 when none.
    long long ContentLength() const { return m_contentLength; }
    // Up to size body bytes within waitMs: the count, 0 at the body's end, -1 on a time-out, a
    // failure or a stop.
    long long Read(char* buffer, long long size, int waitMs);
    // The whole body, at most limit bytes, within waitMs from now; false when it is longer,
    // cut short of its announced length or late.
    bool ReadAll(QByteArray& body, long long limit, int waitMs);
    void Stop() { m_stopped = true; }

private:
    bool WaitReadable(const QElapsedTimer& clock, int waitMs);

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_pending;  // body bytes read with the header
    int m_status = -1;
    long long m_contentLength = -1;
    std::atomic<bool> m_stopped{false};
};

}  // namespace devrecords
