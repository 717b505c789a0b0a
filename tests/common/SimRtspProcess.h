#pragma once
// The simulated device's RTSP server as a child process on a free port of a loopback address.
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <utility>

class SimRtspProcess {
public:
    SimRtspProcess(int channels, const QString& user, const QString& password, const QString& mainSize = "640x360",
                   const QString& subSize = "320x180", const QString& address = "127.0.0.1");
    ~SimRtspProcess();
    bool isReady() const { return m_port > 0; }
    int port() const { return m_port; }
    // Ends the server as a device switched off does: every connection cut, the port closed.
    // While it is off no client is connected to it.
    void switchOff();
    // Serves again on the port it had; false when it does not come up.
    bool switchOn();
    // Takes channel N's streams off the air / brings them back; returns once done.
    bool stopChannel(int channel) { return command("stop " + QString::number(channel)); }
    bool startChannel(int channel) { return command("start " + QString::number(channel)); }

    // Clients connected to channel N's main and sub stream; {-1, -1} when it did not answer.
    std::pair<int, int> clients(int channel);

    // PLAY requests channel N's main and sub stream had since the server started: a stream that
    // reopens plays again. {-1, -1} when it did not answer.
    std::pair<int, int> plays(int channel);

    // Bytes of talk sound the device received on channel N; -1 when it did not answer.
    long long talkBytes(int channel);

private:
    bool start(int port);
    bool command(const QString& line, QByteArray* reply = nullptr);
    std::pair<int, int> countsOf(const QString& command, const QByteArray& answer, int channel);
    QProcess m_process;
    QStringList m_arguments;
    int m_port = 0;
    bool m_switchedOff = false;
};
