#pragma once
// A TCP port that no one listens on right now, for a test that must name a port before a server
// takes it. It is chosen below the kernel's ephemeral range (32768 and up on Linux): a port handed
// out by listen(0) can be taken a moment later by any outgoing connection of the tests running
// beside this one, which then leaves the server under test unable to bind it.
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QTcpServer>

inline int FreePort() {
    constexpr int kFirst = 20000, kPastLast = 32000;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = QRandomGenerator::global()->bounded(kFirst, kPastLast);
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, quint16(port))) return port;
    }
    return 0;
}
