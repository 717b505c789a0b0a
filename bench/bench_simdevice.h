#pragma once
// What the benchmarks beside the simulated devices share: simdevice started and read until it is
// ready, a simulated NVR of one channel and its control requests, and the median / 95th
// percentile of a run's timings.
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <vector>

// One GET on the device's HTTP port; true for a 200 answer.
inline bool Get(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) return false;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) answer += socket.readAll();
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200");
}

// Starts simdevice with the given arguments and hands each line it prints before READY to
// `heard`; false when READY did not come within `limitMs`, or it fell silent for half a second.
template <typename Heard>
bool StartSimulator(QProcess& sim, const QStringList& arguments, int limitMs, Heard heard) {
    sim.start(QCoreApplication::applicationDirPath() + "/../tools/simdevice/simdevice", arguments);
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired() && sim.waitForReadyRead(500)) {
        while (sim.canReadLine()) {
            const QByteArray line = sim.readLine().trimmed();
            if (line == "READY") return true;
            heard(line);
        }
    }
    return false;
}

// The number after `key` (as "http=") in a line the simulator prints.
inline quint16 PortAfter(const QByteArray& line, const char* key) {
    return static_cast<quint16>(line.mid(line.indexOf(key) + int(qstrlen(key))).toUInt());
}

// Starts simdevice with one NVR channel (user admin, password bench); its HTTP port, 0 on failure.
inline quint16 StartSimDevice(QProcess& sim) {
    quint16 port = 0;
    const bool ready = StartSimulator(sim, {"--device", "name=bench,kind=nvr,channels=1,user=admin,password=bench"}, 15000,
                                      [&](const QByteArray& line) {
                                          if (line.startsWith("DEVICE ")) port = PortAfter(line, "http=");
                                      });
    return ready ? port : 0;
}

struct Figures {
    double median;
    double p95;
};

inline Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}
