/*
 * Drives a child server over its standard input and output, one line per command. start() waits
 * for a READY line that carries the port, command() writes a line and reads until the matching OK,
 * and the counting methods split the answer line that came before it. The port reported at the
 * first start is kept, so switchOn() after switchOff() asks for the same one again.
 */
#include "common/SimRtspProcess.h"

SimRtspProcess::SimRtspProcess(int channels, const QString& user, const QString& password, const QString& mainSize,
                               const QString& subSize, const QString& address)
    : m_arguments{"--address", address, "--channels", QString::number(channels), "--user", user, "--password", password,
                  "--main", mainSize, "--sub", subSize} {
    // The child's error output goes to the test's own; its standard output is left for the line
    // protocol.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(0);
}

SimRtspProcess::~SimRtspProcess() { switchOff(); }

// Port 0 lets the server pick a free one.
bool SimRtspProcess::start(int port) {
    m_process.start(QStringLiteral(SIMRTSP_EXECUTABLE), m_arguments + QStringList{"--port", QString::number(port)});
    if (!m_process.waitForStarted(10000)) return false;
    while (m_process.waitForReadyRead(10000)) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("READY ")) {
            m_port = line.mid(6).toInt();
            return true;
        }
        // Other lines are passed over; the wait ends early once the child has exited and no whole
        // line is left to read.
        if (!m_process.canReadLine() && m_process.state() != QProcess::Running) return false;
    }
    return false;
}

void SimRtspProcess::switchOff() {
    m_switchedOff = true;
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimRtspProcess::switchOn() {
    if (m_process.state() != QProcess::NotRunning) return false;
    m_switchedOff = false;
    return start(m_port);
}
// The reply keeps the last line before the OK: "clients 2" may print "CLIENTS 2 1 0" and then "OK
// clients 2", which countsOf turns into {1, 0}. Each wait for more output lasts up to ten seconds.
bool SimRtspProcess::command(const QString& line, QByteArray* reply) {
    m_process.write((line + "\n").toUtf8());
    do {
        while (m_process.canReadLine()) {
            const QByteArray answer = m_process.readLine().trimmed();
            if (answer == ("OK " + line).toUtf8()) return true;
            if (reply) *reply = answer;
        }
    } while (m_process.waitForReadyRead(10000));
    return false;
}

std::pair<int, int> SimRtspProcess::clients(int channel) {
    if (m_switchedOff) return {0, 0};
    return countsOf("clients", "CLIENTS", channel);
}

std::pair<int, int> SimRtspProcess::plays(int channel) { return countsOf("plays", "PLAYS", channel); }

// The "<ANSWER> <channel> <main> <sub>" line a command prints.
std::pair<int, int> SimRtspProcess::countsOf(const QString& command, const QByteArray& answer, int channel) {
    QByteArray reply;
    if (!this->command(command + ' ' + QString::number(channel), &reply)) return {-1, -1};
    const QList<QByteArray> words = reply.split(' ');
    if (words.size() != 4 || words[0] != answer) return {-1, -1};
    return {words[2].toInt(), words[3].toInt()};
}

long long SimRtspProcess::talkBytes(int channel) {
    QByteArray reply;
    if (!command("talk " + QString::number(channel), &reply)) return -1;
    const QList<QByteArray> words = reply.split(' ');
    return words.size() == 3 && words[0] == "TALK" ? words[2].toLongLong() : -1;
}
