// A device recording downloaded through the login library against curl fetching the same file
// from the same simulated device, in turn, several rounds: wall time and throughput of each.
//   bench_devicedownload [rounds, default 5]; VANTREL_BENCH_RECORD_SECONDS (300) sets the file's length.
#include "bench_live_support.h"
#include "common/SimDeviceProcess.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <cstdio>

using namespace bench;

namespace {

// Zero while a download is running, then the code that ended it. Atomic because the library may
// call back on a thread other than the one that waits.
std::atomic<long> g_end{0};

// Keeps just the two codes that end a download, so that progress or other messages cannot stop the
// wait in OursMs early.
void OnMessage(long, long code, std::intptr_t, std::uint32_t) {
    if (code == QM_MSG_DOWNLOAD_END || code == QM_MSG_DOWNLOAD_FAILED) g_end = code;
}

media::DeviceLoginInfo LoginRecord(quint16 httpPort) {
    media::DeviceLoginInfo record{};
    media::SetLoginField(record.address, "127.0.0.1");
    record.port = 1;
    record.channelCode = 0;  // channel 1
    media::SetLoginField(record.user, "admin");
    media::SetLoginField(record.password, "bench");
    record.flagB = 1;
    record.portB = httpPort;
    record.callback = &OnMessage;
    return record;
}

// Returns the milliseconds from the start call to the end message, or -1 when the download does
// not start, reports failure or gives no end within 120 s.
double OursMs(long login, const media::DeviceLoginInfo& info, const RecordFileResult& file, const QString& target) {
    // Cleared before the start, or the end code of the round before would satisfy the wait at
    // once.
    g_end = 0;
    QElapsedTimer timer;
    timer.start();
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    if (!download || !WaitFor([] { return g_end.load() != 0; }, 120000)) return -1;
    // Read before the stop call, so the library's clean-up is not counted.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QM_NET_DownloadRecordFileStop(download);
    return g_end == QM_MSG_DOWNLOAD_END ? ms : -1;
}

// The time includes starting the curl process. With -f an HTTP error gives a non-zero exit code
// and so -1, instead of an error page saved and timed as a recording.
double CurlMs(quint16 port, const QString& name, const QString& target) {
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", {"-s", "-f", "-u", "admin:bench", "-o", target,
                        QStringLiteral("http://127.0.0.1:%1/qm/record/%2").arg(port).arg(name)});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0) return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one round, also for an argument that is no number (atoi gives 0), so the medians
    // have a value to work on.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int seconds = EnvInt("VANTREL_BENCH_RECORD_SECONDS", 300);
    SimDeviceProcess sim;
    if (!sim.start({QStringLiteral("name=dl,kind=nvr,channels=1,user=admin,password=bench,records=1x%1,recday=2024-03-05")
                        .arg(seconds)},
                   {}, 600000)) {
        std::fprintf(stderr, "simdevice did not start: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    QM_NET_Startup();
    QM_NET_SetWaitTime(5, 0, 0);
    const media::DeviceLoginInfo info = LoginRecord(sim.httpPort("dl"));
    const long login = QM_NET_Login(&info);
    RecordFileResult results[8];
    RecordFileQuery query{};
    query.recordType = 7;
    query.start = 1709596800;  // 2024-03-05 00:00:00 on the device's clock
    // The last second of the same day, 1709683199, so the search covers the whole recday given to
    // the simulated device.
    query.end = query.start + 86399;
    int count = 0;
    if (!login || !QM_NET_SearchRecordFile(login, &info, query, results, 8, &count) || count < 1) {
        std::fprintf(stderr, "the device listed no recording\n");
        return 1;
    }
    const RecordFileResult& file = results[0];
    // strnlen stops at the field's end, so a name that fills it without a terminating zero is
    // still read within bounds.
    const QString name = QString::fromLocal8Bit(file.name, int(strnlen(file.name, sizeof file.name)));
    QTemporaryDir dir;
    std::vector<double> ours, curl, ratios;
    for (int round = 0; round < rounds; ++round) {
        const QString oursTarget = dir.filePath(QStringLiteral("ours%1.avi").arg(round));
        const QString curlTarget = dir.filePath(QStringLiteral("curl%1.avi").arg(round));
        const double a = OursMs(login, info, file, oursTarget);
        const double b = CurlMs(sim.httpPort("dl"), name, curlTarget);
        // Different sizes mean the two did not fetch the same bytes, and their times could not be
        // compared.
        if (a < 0 || b < 0 || QFileInfo(oursTarget).size() != QFileInfo(curlTarget).size()) {
            std::fprintf(stderr, "round %d failed (ours %.0f ms, curl %.0f ms)\n", round, a, b);
            return 1;
        }
        ours.push_back(a);
        curl.push_back(b);
        // With equal sizes the throughput ratio is the inverse of the times: curl 200 ms against
        // ours 100 ms gives 2.00, and above 1 the library is faster.
        ratios.push_back(b / a);
    }
    const double mb = double(file.size) / (1024.0 * 1024.0);
    std::printf("file %.1f MB, %d rounds\n", mb, rounds);
    std::printf("ours  median %.1f ms  %.0f MB/s\n", Median(ours), mb / (Median(ours) / 1000.0));
    std::printf("curl  median %.1f ms  %.0f MB/s\n", Median(curl), mb / (Median(curl) / 1000.0));
    std::printf("throughput ours / curl, median of pairs: %.2f\n", Median(ratios));
    QM_NET_Logout(login);
    QM_NET_Cleanup();
    return 0;
}
