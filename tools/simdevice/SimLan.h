#pragma once
// The simulated devices' LAN search responder: one UDP socket (127.0.0.1 and a free port by
// default) that reads the client's search requests and answers for every device in the forms it
// is configured for, to the sender or to the broadcast address. Tests read what it was asked and
// make it send broken datagrams before its answers:
//   GET /sim/lan/requests[?clear=1]   [{"form", "length", "sender", "source"}] in arrival order
//   GET /sim/lan?fault=NAME[&count=N]  NAME: class600 short oversized nonul highport badaddress
//                                      flood (N answers from distinct addresses and 300 from one),
//                                      none
#include "SimConfig.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <mutex>
#include <thread>

class SimLan {
public:
    struct Device {
        SimDeviceConfig config;
        int port = 0;        // the device's HTTP port, given as its HTTP and device port
        int recordPort = 0;  // its record server's port, given as its playback port; 0: none runs
    };
    explicit SimLan(QList<Device> devices);
    ~SimLan();
    SimLan(const SimLan&) = delete;
    SimLan& operator=(const SimLan&) = delete;

    // bindAddress "127.0.0.1", port 0 for any free port; "0.0.0.0:6789" inside a test namespace.
    bool Start(const QString& bindAddress, int port, QString& error);
    void Stop();
    int Port() const { return m_port; }
    // Serves the two control paths; false for any other path.
    bool Control(const QByteArray& path, const QByteArray& query, int& status, QByteArray& json);

private:
    void Run();
    void Answer(const QByteArray& request, const struct sockaddr_in& source);
    void SendFault(const QString& fault, int count, const struct sockaddr_in& to);
    void SendTo(const QByteArray& datagram, const struct sockaddr_in& to);

    QList<Device> m_devices;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;  // guards the log and the fault
    QJsonArray m_requests;
    QString m_fault;
    int m_faultCount = 1000;
};

// The one responder of the process, for the devices' control endpoints; null when none runs.
SimLan* TheSimLan();
void SetTheSimLan(SimLan* lan);
