#pragma once
// What the latency benchmarks share: a simulated NVR started beside the benchmark, its control
// requests, and the median / 95th percentile of a run's timings.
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

// Starts simdevice with one NVR channel (user admin, password bench); its HTTP port, 0 on failure.
inline quint16 StartSimDevice(QProcess& sim) {
    sim.start(QCoreApplication::applicationDirPath() + "/../tools/simdevice/simdevice",
              {"--device", "name=bench,kind=nvr,channels=1,user=admin,password=bench"});
    QDeadlineTimer deadline(15000);
    quint16 port = 0;
    while (!deadline.hasExpired() && sim.waitForReadyRead(500)) {
        while (sim.canReadLine()) {
            const QByteArray line = sim.readLine().trimmed();
            if (line.startsWith("DEVICE ")) port = static_cast<quint16>(line.mid(line.indexOf("http=") + 5).toUInt());
            if (line == "READY") return port;
        }
    }
    return 0;
}

struct Figures {
    double median;
    double p95;
};

inline Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}
