/*
 * Runs the device simulator as a child process for tests and talks to it over plain HTTP. Starting
 * it passes the device descriptions on the command line, then blocks on its output until it
 * reports that it is ready; the ports and addresses printed before that fill the tables by device
 * name. The later queries look up a device's address and port, so they need a successful start
 * first. They share one blocking GET, and a failed request reaches them as an empty body.
 */
#include "common/SimDeviceProcess.h"

#include "common/UiBlockProbe.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QTcpSocket>

SimDeviceProcess::~SimDeviceProcess() { stop(); }

QString SimDeviceProcess::executable() { return QStringLiteral(SIMDEVICE_EXECUTABLE); }

// A simulator still running is stopped first, so one object can be started repeatedly. On false,
// m_error holds the reason. The time limit applies separately to the launch and to the wait for
// readiness, so a call can take about twice timeoutMs.
bool SimDeviceProcess::start(const QStringList& deviceDescriptions, const QStringList& extraArguments, int timeoutMs) {
    stop();
    QStringList arguments;
    for (const QString& description : deviceDescriptions) arguments << QStringLiteral("--device") << description;
    arguments << extraArguments;
    m_process.setProgram(executable());
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process.errorString());
        return false;
    }
    if (readReadyLines(timeoutMs)) return true;
    // The messages set by readReadyLines end in a colon, and the simulator's own error output
    // completes them.
    m_error += QString::fromLocal8Bit(m_process.readAllStandardError());
    stop();
    return false;
}

// Reads "DEVICE <name> http=<port>", "ADDRESS <name> ip=<address>", "RECORD <name> port=<port>" and
// "RTSP <name> port=<port>" lines up to "READY".
bool SimDeviceProcess::readReadyLines(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    m_ports.clear();
    m_addresses.clear();
    m_recordPorts.clear();
    m_rtspPorts.clear();
    while (!deadline.hasExpired()) {
        // Only whole lines are taken; a partial one stays buffered for the next round. Buffered
        // lines are used up before the process state is checked, so output from a process that has
        // just ended still counts.
        while (m_process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            if (line == QLatin1String("READY")) return true;
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 2 && words[0] == QLatin1String("LAN") && words[1].startsWith(QLatin1String("port=")))
                m_lanPort = static_cast<quint16>(words[1].mid(5).toUInt());
            // The value follows the five characters of the prefix: "DEVICE cam1 http=8080" stores
            // 8080 under cam1. Text that is no number gives 0.
            if (words.size() == 3 && words[0] == QLatin1String("DEVICE") && words[2].startsWith(QLatin1String("http=")))
                m_ports.insert(words[1], static_cast<quint16>(words[2].mid(5).toUInt()));
            if (words.size() == 3 && words[0] == QLatin1String("ADDRESS") && words[2].startsWith(QLatin1String("ip=")))
                m_addresses.insert(words[1], words[2].mid(3));
            if (words.size() == 3 && words[0] == QLatin1String("RECORD") && words[2].startsWith(QLatin1String("port=")))
                m_recordPorts.insert(words[1], static_cast<quint16>(words[2].mid(5).toUInt()));
            if (words.size() == 3 && words[0] == QLatin1String("RTSP") && words[2].startsWith(QLatin1String("port=")))
                m_rtspPorts.insert(words[1], static_cast<quint16>(words[2].mid(5).toUInt()));
        }
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("simdevice ended before it was ready: ");
            return false;
        }
        // Waits at most 200 ms at a time, so that the deadline and the process state are looked at
        // again even when nothing is printed.
        m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200)));
    }
    m_error = QStringLiteral("simdevice not ready in time: ");
    return false;
}

// Asks the process to end and kills it after 10 s without success, so the call can block for about
// 15 s.
void SimDeviceProcess::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int SimDeviceProcess::transferStreamPort(const QString& device) const {
    // A failed request or an absent field ends up as 0.
    return QJsonDocument::fromJson(get(device, QStringLiteral("/sim/transfer"))).object().value("streamport").toInt();
}

QByteArray SimDeviceProcess::get(const QString& device, const QString& pathAndQuery) const {
    // The simulator is another process: on a busy machine its answer takes a while, which is the
    // test's wait, not the program's.
    return UiBlockProbe::Aside([&] { return ask(device, pathAndQuery); });
}

QByteArray SimDeviceProcess::ask(const QString& device, const QString& pathAndQuery) const {
    QTcpSocket socket;
    socket.connectToHost(address(device), httpPort(device));
    if (!socket.waitForConnected(5000)) return {};
    socket.write("GET " + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: " + address(device).toLatin1() +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    // The request asks for the connection to be closed, so the disconnect marks the end of the
    // answer. If the connection stays open, reading ends after 10 s with what has arrived.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 500)));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    // For "HTTP/1.1 200 OK\r\n\r\nOK" the blank line is found at 15 and the body starts at 19.
    const qsizetype bodyStart = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || bodyStart < 0) return {};
    return answer.mid(bodyStart + 4);
}

// An empty array can mean a failed request as well as no recorded requests.
QJsonArray SimDeviceProcess::requests(const QString& device, bool clear) const {
    const QString path = clear ? QStringLiteral("/sim/requests?clear=1") : QStringLiteral("/sim/requests");
    return QJsonDocument::fromJson(get(device, path)).array();
}

QJsonObject SimDeviceProcess::state(const QString& device) const {
    return QJsonDocument::fromJson(get(device, QStringLiteral("/sim/state"))).object();
}

bool SimDeviceProcess::setMode(const QString& device, const QString& mode, int delayMs) const {
    QString path = QStringLiteral("/sim/mode?set=") + mode;
    // A negative delay leaves the parameter out; 0 is sent.
    if (delayMs >= 0) path += QStringLiteral("&delay=%1").arg(delayMs);
    return get(device, path).startsWith("OK");
}
