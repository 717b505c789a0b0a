// A recording process of its own for the tests that cut one short: records channel 1 of the
// simulated device's RTSP server into a file until it is killed or the disk refuses a write.
// Prints "begun" once the file holds pictures; exits 3 after a write error.
// Usage: record_from_simdevice <port> <user> <password> <file>
#include "platform/WholeSanitizerReport.h"
#include "sdk/media/MediaStream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 5) return 2;
    media::StreamOptions options;
    options.address = "127.0.0.1";
    options.port = std::atoi(argv[1]);
    options.user = argv[2];
    options.password = argv[3];
    options.waitMs = 10000;
    options.callback = [&app](int code, const std::string&, std::uint32_t) {
        if (code == media::MSG_RECORD_BEGIN) std::printf("begun\n");
        if (code == media::MSG_RECORD_WRITE_ERROR) {
            std::printf("write-error\n");
            QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(3); }, Qt::QueuedConnection);
        }
        std::fflush(stdout);
    };
    media::MediaStream stream(options);
    stream.start();
    if (!stream.startRecord(argv[4], 3600)) return 1;
    return app.exec();
}
