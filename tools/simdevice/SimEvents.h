#pragma once
// The event channel of a simulated device (docs/device-protocol.md, "Device events"):
// "/event.cgi" on the device's HTTP port, with the device's Basic credentials, answers with
// a stream of records: a greeting, the alarms active at that moment, then every alarm raised
// or cleared, and a ping every second. Control requests raise and clear alarms, drop every event
// connection, or send raw bytes to test clients against garbage:
//   GET /sim/alarm?ch=N&kind=motion|event201|videolost|alarmin|event301&on=1|0
//   GET /sim/events[?drop=1][&raw=<percent-encoded bytes>]   JSON: clients, accepted, active,
//                                                             flooded (records the flood sent)
// and turn a hostile device's flood on and off (SimEventFlood.h):
//   GET /sim/flood?kinds=motion,event301&on=0|1|both&rate=N&garbage=PERCENT, GET /sim/flood?stop=1
#include "SimEventFlood.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <utility>

struct mg_connection;

class SimEvents {
public:
    // Well within the 5 s the protocol allows, so a client that left is noticed soon.
    static constexpr int kPingIntervalMs = 1000;

    SimEvents(const QString& deviceName, int channelCount);

    // Serves one event connection until it is dropped, the device stops or the client goes.
    void Serve(mg_connection* connection, bool authorized);
    // Handles /sim/alarm and /sim/events into `reply` (a whole HTTP answer); false for
    // any other path.
    bool Control(const QByteArray& path, const QByteArray& query, QByteArray& reply);
    // Ends every event connection; later ones are refused.
    void Stop();

private:
    struct Client {
        std::deque<QByteArray> pending;
        bool dropped = false;
        int floodGeneration = 0;  // the flood its counters below belong to
        std::chrono::steady_clock::time_point floodStart;
        std::uint64_t floodSent = 0;
    };

    QByteArray RaiseAlarm(const QByteArray& query);
    QByteArray EventsControl(const QByteArray& query);
    QByteArray FloodControl(const QByteArray& query);
    // The flood's next records for the client (waits a little when none are due yet); call
    // with the lock held.
    QByteArray FloodBytes(Client& client, std::unique_lock<std::mutex>& lock);
    QByteArray Greeting() const;
    // Queues bytes for every connected client; call with m_lock held.
    void Broadcast(const QByteArray& bytes);
    // Waits for bytes to send (a ping after the interval); empty when the connection should end.
    QByteArray NextBytes(Client& client);

    const QByteArray m_name;
    const int m_channelCount;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::list<Client*> m_clients;
    std::map<std::pair<int, QByteArray>, bool> m_active;  // (channel, kind) alarms now on
    int m_accepted = 0;
    int m_refused = 0;  // event logins refused for wrong credentials
    bool m_stopping = false;
    SimEventFlood m_flood;
    int m_floodGeneration = 0;
    std::uint64_t m_flooded = 0;
};
