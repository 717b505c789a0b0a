#pragma once
// What a simulated device was asked, in arrival order, for tests to read back over the control
// endpoint. Thread-safe; keeps the latest kMaxEntries requests.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <mutex>

struct SimRequest {
    QByteArray requestLine;                        // "GET /vb.htm?ircutmode=2 HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
    bool authorized = false;
    int status = 0;                                // status the device answered with, 0 for none
};

class SimRequestLog {
public:
    static constexpr int kMaxEntries = 10000;

    void Append(const SimRequest& request);
    // JSON array of {"request", "headers": [[name, value]...], "authorized", "status"}.
    QByteArray ToJson() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    QList<SimRequest> m_entries;
};
