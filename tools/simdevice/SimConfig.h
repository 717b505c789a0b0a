#pragma once
// What one simulated device is: its name, kind, HTTP port, credentials, channels and how it
// (mis)behaves. Read from a "key=value,key=value" text on the command line or from an INI file
// with one group per device.
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

// How the device answers its CGI pages; tests switch it to see the clients' failures.
enum class SimBehaviour {
    Normal,
    NoAnswer,      // reads the request and never answers
    Slow,          // answers normally after delayMs
    Unauthorized,  // always 401
    Not200,        // answers "503 Service Unavailable"
    HugeLength,    // "200 OK" announcing an absurd Content-Length
    EndlessBody,   // "200 OK" without length and a body that never ends
};

bool ParseBehaviour(const QString& name, SimBehaviour& behaviour);
QString BehaviourName(SimBehaviour behaviour);

// A camera behind an NVR channel, as the NVR reports it.
struct SimChannelConfig {
    QString ip = QStringLiteral("127.0.0.1");
    QString user;
    QString password;
};

struct SimDeviceConfig {
    QString name = QStringLiteral("dev1");
    QString kind = QStringLiteral("ipc");  // "ipc", "nvr" or "transfer" (a transfer server)
    // The loopback address the device listens on for HTTP (CGI, events) and its record and relay
    // servers; 127.0.0.N lets several devices look like distinct hosts on one machine.
    QString address = QStringLiteral("127.0.0.1");
    int httpPort = 0;                      // 0: any free port
    int streamPort = 0;                    // a transfer server's relay port; 0: any free port
    int recordPort = -1;                   // the NVR record server's port; 0: any free port, -1: none
    QString nvrForm = QStringLiteral("pc");  // "pc" or "linux": which NVR's record protocol it speaks
    QString recordSource;                  // raw H.264 whose pictures the recordings show; empty: made-up units
    // Recordings served on the web port ("Recordings" in docs/device-protocol.md): per channel
    // recordCount files of recordSeconds each, spread over the day recordDay (device wall clock).
    int recordCount = 0;
    int recordSeconds = 0;
    QDate recordDay = QDate::currentDate();
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    int ircutMode = 3;
    SimBehaviour behaviour = SimBehaviour::Normal;
    int delayMs = 3000;
    // The device's own RTSP server on its address (main stream /chN/0, sub-stream /chN/1 of each
    // channel): its port, 0 any free one, -1 none. Its video: "normal" (a moving test picture with
    // its clock) or "garbage" (H.264 framed as a camera frames it, random inside, which a decoder
    // rejects), the same for the same seed.
    int rtspPort = -1;
    QString video = QStringLiteral("normal");
    quint64 videoSeed = 1;
    // LAN search answers: the reply forms sent ("A", "B", "C" or several, empty: none), the address
    // text they carry, form A's model code, form B's kind text and model flag, form C's class, and
    // whether they go back to the sender (unicast) or to the broadcast address. The address text
    // follows the device's own address unless lanip sets another.
    QString lanForms;
    QString lanAddress = QStringLiteral("127.0.0.1");
    int lanModel = 0;
    QString lanKind = QStringLiteral("IPCAMERA");
    int lanFlag = 0;
    int lanClass = 500;
    bool lanBroadcast = false;
    int lanDevicePort = 0;  // the device port sent; 0: the HTTP port (a real RTSP port for live view)
    QList<SimChannelConfig> channels{
        SimChannelConfig{QStringLiteral("127.0.0.1"), QStringLiteral("chuser1"), QStringLiteral("chpass1")}};

    int channelCount() const { return static_cast<int>(channels.size()); }
};

// Applies keys: name, kind, ip (dotted IPv4), http, stream, recport, nvr, recsource, records (<count>x<seconds>), recday (YYYY-MM-DD), user, password, channels, ircut, mode, delay,
// rtsp, video (normal|garbage), seed,
// ch<N>.ip, ch<N>.user, ch<N>.password (N from 1). False with a message on an unknown key or bad value.
bool ApplyDeviceSettings(const QMap<QString, QString>& settings, SimDeviceConfig& config, QString& error);

// "name=nvr1,kind=nvr,channels=4,user=admin,password=secret"
bool ParseDeviceDescription(const QString& description, SimDeviceConfig& config, QString& error);

// INI file: one group per device, the group name is the device name.
bool LoadConfigFile(const QString& path, QList<SimDeviceConfig>& devices, QString& error);
