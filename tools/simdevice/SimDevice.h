#pragma once
// One simulated device: a civetweb server on its address (127.0.0.1 unless ip= gives another)
// that answers the device CGI with Basic authentication, shows a small web page at "/", and offers
// a control endpoint under "/sim/" (no authentication; loopback only) for tests:
//   GET /sim/requests[?clear=1]   the log of CGI requests as JSON (then cleared when asked)
//   GET /sim/mode?set=NAME[&delay=MS]   switch the behaviour (normal, noanswer, slow, 401, ...)
//   GET /sim/state                device state as JSON (IR-cut mode, selected channel, last PTZ)
//   GET /sim/ptz[?clear=1]        PTZ commands received over either wire and the movement under way
//   GET /sim/transfer             a transfer server's relay port and what it relayed (SimTransferRelay)
//   GET /sim/nvr[?mode=NAME][&clear=1]   the record server's port, commands and seeks (SimNvr)
//   GET /sim/records[?mode=NAME]  the recordings on the web port and how they misbehave (SimRecords)
//   GET /sim/lan..., /sim/lan/requests   the process's LAN search responder (SimLan)
#include "SimCgi.h"
#include "SimConfig.h"
#include "SimPtz.h"
// and the event channel "/event.cgi" with its controls /sim/alarm and /sim/events (SimEvents.h).
#include "SimCgi.h"
#include "SimConfig.h"
#include "SimEvents.h"
#include "SimRequestLog.h"
#include "SimNvr.h"
#include "SimRecords.h"
#include "SimTransferRelay.h"

#include <atomic>
#include <memory>
#include <mutex>

struct mg_connection;
struct mg_context;
struct mg_request_info;

class SimDevice {
public:
    explicit SimDevice(const SimDeviceConfig& config);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    bool Start(QString& error);
    // Ends every waiting or endless answer, then stops the server.
    void Stop();

    QString Name() const { return m_config.name; }
    const SimDeviceConfig& Config() const { return m_config; }
    int HttpPort() const { return m_port; }
    int RecordPort() const { return m_nvr ? m_nvr->Port() : 0; }

private:
    struct Reply {
        enum class Delivery { Now, AfterDelay, Never, Endless };
        int status = 0;
        QByteArray bytes;  // status line, headers and body as written
        Delivery delivery = Delivery::Now;
    };

    static int OnRequest(mg_connection* connection, void* self);
    void ServeDevicePage(mg_connection* connection, const mg_request_info* info);
    // POST /qm/ptz: the login library's PTZ record (SimDevicePtz.cpp).
    void ServePtzRecord(mg_connection* connection, const mg_request_info* info);
    // GET /qm/records and /qm/record/<name>: the recordings (SimRecords), logged like the CGI.
    void ServeRecords(mg_connection* connection, const mg_request_info* info, const QByteArray& path);
    SimRequest LogEntry(const mg_request_info* info) const;
    void ServeControl(mg_connection* connection, const QByteArray& path, const QByteArray& query);
    Reply BuildReply(const mg_request_info* info, const QByteArray& path, const QByteArray& query);
    Reply NormalReply(const QByteArray& path, const QByteArray& query);
    bool IsAuthorized(const mg_request_info* info) const;
    QByteArray WebPage() const;
    QByteArray StateJson();
    void Deliver(mg_connection* connection, const Reply& reply);
    // Sleeps up to ms; false when the device is stopping.
    bool WaitUnlessStopping(int ms) const;

    SimDeviceConfig m_config;
    std::mutex m_mutex;  // guards m_state and the behaviour in m_config
    SimDeviceState m_state;
    SimRequestLog m_log;
    SimPtz m_ptz;
    std::unique_ptr<SimTransferRelay> m_relay;  // a transfer server's stream side
    std::unique_ptr<SimNvr> m_nvr;              // the record server, when recport= is given
    SimEvents m_events;
    SimRecords m_records;
    mg_context* m_context = nullptr;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
};
