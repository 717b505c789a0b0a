// simdevice: plays one or more devices on 127.0.0.1 (or 127.0.0.N each), with their own HTTP ports and credentials.
//   simdevice --device name=nvr1,kind=nvr,channels=4,user=admin,password=secret [--device ...]
//   simdevice --config devices.ini
//   simdevice ... [--lan ADDRESS:PORT]   the LAN search responder's socket (default 127.0.0.1:0)
// Prints "DEVICE <name> http=<port>" and "ADDRESS <name> ip=<address>" per device ("RECORD <name> port=<port>" and
// "RTSP <name> port=<port>" for one with a record or RTSP server), "LAN port=<port>", then "READY", and runs until
// SIGTERM or SIGINT.
#include "SimConfig.h"
#include "SimDevice.h"
#include "SimRecords.h"
#include "platform/WholeSanitizerReport.h"
#ifdef SIMDEVICE_HAS_RTSP
#include "SimRecordMaker.h"
#include "SimRtspServer.h"
#endif
#include "SimLan.h"

#include <civetweb.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Written to stderr, which keeps stdout to the lines that announce ports, addresses and READY.
void PrintUsage() {
    std::fputs("usage: simdevice [--device key=value,...]... [--config file.ini] [--lan ADDRESS:PORT]\n"
               "keys: name kind(ipc|nvr) ip(127.0.0.N) http user password channels ircut recport nvr(pc|linux) recsource\n"
               "      records(<count>x<seconds>) recday(YYYY-MM-DD)\n"
               "      lan(A|B|C|AC...) lanip lanmodel lankind lanflag lanclass landevport lansend(unicast|broadcast)\n"
               "      mode(normal|noanswer|slow|401|no200|hugelength|endless) delay ch<N>.ip ch<N>.user ch<N>.password\n"
               "      rtsp(port of the device's own RTSP server, 0 any) video(normal|garbage) seed\n"
               "video=garbage: every stream of the device's RTSP server sends H.264 framed as a camera frames it but\n"
               "random inside, which a decoder rejects, at 25 pictures a second; the same seed sends the same bytes\n",
               stderr);
}

// Reads options from left to right and stops at the first bad one with a message in error; devices
// read before it stay in the list. An option that needs a value but stands last falls to the final
// branch and is reported as unknown.
bool ParseArguments(const QStringList& arguments, QList<SimDeviceConfig>& devices, QString& lanAddress, int& lanPort,
                    QString& error) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--lan") && i + 1 < arguments.size()) {
            const QStringList parts = arguments.at(++i).split(QLatin1Char(':'));
            bool ok = parts.size() == 2;
            lanPort = ok ? parts[1].toInt(&ok) : 0;
            if (!ok || lanPort < 0 || lanPort > 65535) {
                error = QStringLiteral("--lan needs ADDRESS:PORT");
                return false;
            }
            lanAddress = parts[0];
        } else if ((option == QLatin1String("--device") || option == QLatin1String("--config")) && i + 1 < arguments.size()) {
            const QString value = arguments.at(++i);
            if (option == QLatin1String("--config")) {
                if (!LoadConfigFile(value, devices, error)) return false;
                continue;
            }
            SimDeviceConfig config;
            // The default name is set before the description is parsed and counts from the devices
            // already listed: after two of them, the next is dev3.
            config.name = QStringLiteral("dev%1").arg(devices.size() + 1);
            if (!ParseDeviceDescription(value, config, error)) return false;
            devices.append(config);
        } else {
            error = QStringLiteral("unknown argument %1").arg(option);
            return false;
        }
    }
    // With no device given, one with the default settings is played.
    if (devices.isEmpty()) devices.append(SimDeviceConfig{});
    return true;
}

#ifdef SIMDEVICE_HAS_RTSP
// The device's own RTSP server, when its rtsp= key asks for one; null when it asks for none.
std::unique_ptr<SimRtspServer> StartRtsp(const SimDeviceConfig& config, QString& error) {
    // This null leaves error untouched. main checks the port before it calls, so a null there
    // means a failure.
    if (config.rtspPort < 0) return nullptr;
    SimRtspConfig rtsp;
    rtsp.address = config.address.toStdString();
    rtsp.port = config.rtspPort;
    rtsp.channels = config.channelCount();
    rtsp.user = config.user.toStdString();
    rtsp.password = config.password.toStdString();
    ParseSimVideo(config.video.toStdString(), rtsp.video);
    rtsp.seed = config.videoSeed;
    auto server = std::make_unique<SimRtspServer>(rtsp);
    // Asked before start, so a missing element is reported by its name and not as a failure to
    // serve.
    const std::string missing = server->missingElement();
    if (!missing.empty() || !server->start()) {
        error = missing.empty() ? QStringLiteral("%1: cannot serve RTSP on %2:%3").arg(config.name, config.address).arg(config.rtspPort)
                                : QStringLiteral("missing GStreamer element %1").arg(QString::fromStdString(missing));
        return nullptr;
    }
    return server;
}
#endif

}  // namespace

// Returns 2 for bad arguments, 1 when a device, its RTSP server or the LAN responder does not
// start, and 0 after a stop signal. The signal mask and civetweb come before the devices, and the
// LAN responder after them; at the end the devices are destroyed before civetweb is released.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<SimDeviceConfig> configs;
    QString error;
    QString lanAddress = QStringLiteral("127.0.0.1");
    int lanPort = 0;
    if (!ParseArguments(QCoreApplication::arguments(), configs, lanAddress, lanPort, error)) {
        std::fprintf(stderr, "simdevice: %s\n", qPrintable(error));
        PrintUsage();
        return 2;
    }

    // Block the stop signals before any server thread starts, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A peer that closes early then makes a write fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

#ifdef SIMDEVICE_HAS_RTSP
    // Set before the device loop, so the maker is in place when a device starts. The lambda
    // converts between QString and the std::string that MakeSimRecording takes; a build without
    // RTSP sets no maker here.
    SetSimRecordMaker([](const QString& path, int seconds, QString& error) {
        std::string why;
        const bool made = MakeSimRecording(path.toStdString(), seconds, why);
        error = QString::fromStdString(why);
        return made;
    });
#endif
    mg_init_library(0);
    std::vector<std::unique_ptr<SimDevice>> devices;
#ifdef SIMDEVICE_HAS_RTSP
    std::vector<std::unique_ptr<SimRtspServer>> rtspServers;
#endif
    for (const SimDeviceConfig& config : configs) {
        auto device = std::make_unique<SimDevice>(config);
        int rtspPort = 0;
        bool started = device->Start(error);
#ifdef SIMDEVICE_HAS_RTSP
        if (started && config.rtspPort >= 0) {
            // A failed start puts a null in the vector. The next line finds it and main then
            // returns, so the stop loop further down never meets one.
            rtspServers.push_back(StartRtsp(config, error));
            started = rtspServers.back() != nullptr;
            if (started) rtspPort = rtspServers.back()->port();
        }
#else
        if (started && config.rtspPort >= 0) {
            error = QStringLiteral("%1: this simdevice was built without RTSP").arg(config.name);
            started = false;
        }
#endif
        if (!started) {
            std::fprintf(stderr, "simdevice: %s\n", qPrintable(error));
            // Devices are destroyed before the library is released, the same order as in the
            // normal shutdown.
            devices.clear();
            mg_exit_library();
            return 1;
        }
        std::printf("DEVICE %s http=%d\n", qPrintable(device->Name()), device->HttpPort());
        std::printf("ADDRESS %s ip=%s\n", qPrintable(device->Name()), qPrintable(device->Config().address));
        if (device->RecordPort()) std::printf("RECORD %s port=%d\n", qPrintable(device->Name()), device->RecordPort());
        if (rtspPort) std::printf("RTSP %s port=%d\n", qPrintable(device->Name()), rtspPort);
        devices.push_back(std::move(device));
    }
    // The LAN responder answers for every device, with the device's own HTTP and record ports.
    QList<SimLan::Device> lanDevices;
    // Built after the loop, because with port 0 the real port is known only once its device has
    // started.
    for (const auto& device : devices)
        lanDevices.append(SimLan::Device{device->Config(), device->HttpPort(), device->RecordPort()});
    SimLan lan(lanDevices);
    if (!lan.Start(lanAddress, lanPort, error)) {
        std::fprintf(stderr, "simdevice: %s\n", qPrintable(error));
        devices.clear();
        mg_exit_library();
        return 1;
    }
    SetTheSimLan(&lan);
    std::printf("LAN port=%d\n", lan.Port());
    std::printf("READY\n");
    // Stdout is fully buffered when it is a pipe or file, so without the flush a waiting parent
    // would not see READY.
    std::fflush(stdout);

    int received = 0;
    // The signal arrives as a plain return, so the shutdown below runs as ordinary code and not
    // inside a signal handler.
    sigwait(&stopSignals, &received);
    // Each server takes a moment to wind down; stop them side by side.
    std::vector<std::thread> stoppers;
    // The lambda holds a reference to the vector's own element, so devices must not change before
    // the join.
    for (auto& device : devices) stoppers.emplace_back([&device] { device->Stop(); });
#ifdef SIMDEVICE_HAS_RTSP
    for (auto& server : rtspServers) stoppers.emplace_back([&server] { server->stop(); });
#endif
    for (std::thread& stopper : stoppers) stopper.join();
    // The pointer is withdrawn while lan, a local of main, still exists, and after the devices
    // have stopped.
    SetTheSimLan(nullptr);
    lan.Stop();
    devices.clear();
    mg_exit_library();
    return 0;
}
