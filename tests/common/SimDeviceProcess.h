#pragma once
// Runs tools/simdevice as a child process for a test: starts it with one "--device" text per
// simulated device (http=0 lets it pick a free loopback port), waits until it is ready, and
// stops it again. The control helpers read what a device was asked and switch how it behaves.
#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

class SimDeviceProcess {
public:
    SimDeviceProcess() = default;
    ~SimDeviceProcess();
    SimDeviceProcess(const SimDeviceProcess&) = delete;
    SimDeviceProcess& operator=(const SimDeviceProcess&) = delete;

    // deviceDescriptions: e.g. "name=nvr1,kind=nvr,channels=4,user=admin,password=secret".
    // False (see errorString) when it does not come up within timeoutMs.
    bool start(const QStringList& deviceDescriptions, const QStringList& extraArguments = {}, int timeoutMs = 15000);
    void stop();

    quint16 httpPort(const QString& device) const { return m_ports.value(device, 0); }
    // The loopback address the device listens on (its ip= key; 127.0.0.1 by default).
    QString address(const QString& device) const { return m_addresses.value(device, QStringLiteral("127.0.0.1")); }
    // The LAN search responder's UDP port on 127.0.0.1.
    quint16 lanPort() const { return m_lanPort; }
    // The record server's port of a device started with recport=; 0 when it has none.
    quint16 recordPort(const QString& device) const { return m_recordPorts.value(device, 0); }
    // The RTSP port of a device started with rtsp=; 0 when it has none.
    quint16 rtspPort(const QString& device) const { return m_rtspPorts.value(device, 0); }
    QString errorString() const { return m_error; }
    static QString executable();

    // Body of a GET on the device's port; empty when the request fails.
    QByteArray get(const QString& device, const QString& pathAndQuery) const;
    // What the device was asked: [{"request", "headers": [[name, value]...], "authorized", "status"}].
    QJsonArray requests(const QString& device, bool clear = false) const;
    QJsonObject state(const QString& device) const;
    // The relay port of a simulated transfer server (kind=transfer); 0 when it does not tell.
    int transferStreamPort(const QString& device) const;
    // mode: normal, noanswer, slow, 401, no200, hugelength, endless.
    bool setMode(const QString& device, const QString& mode, int delayMs = -1) const;

private:
    QByteArray ask(const QString& device, const QString& pathAndQuery) const;
    bool readReadyLines(int timeoutMs);

    QProcess m_process;
    QMap<QString, quint16> m_ports;
    QMap<QString, QString> m_addresses;
    quint16 m_lanPort = 0;
    QMap<QString, quint16> m_recordPorts;
    QMap<QString, quint16> m_rtspPorts;
    QString m_error;
};
