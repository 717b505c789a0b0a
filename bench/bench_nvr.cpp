// An NVR file played in a window through the stream source, against ffmpeg decoding the same units
// (`ffmpeg -f h264 -i <units> -f null -`), both as CPU seconds per picture, rounds taken in turn.
//   build/bench/bench_nvr   (VANTREL_BENCH_ROUNDS, VANTREL_BENCH_SECONDS change the size)
#include "bench_live_support.h"
#include "bench_simdevice.h"
#include "playback/NvrStreamSource.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <cstdio>

namespace {

// simdevice with a PC NVR record server sending the pictures of rawH264; its record port.
quint16 StartRecordServer(QProcess& sim, const QString& rawH264) {
    quint16 port = 0;
    const bool ready =
        StartSimulator(sim, {"--device", "name=bench,kind=nvr,channels=1,recport=0,nvr=pc,recsource=" + rawH264}, 15000,
                       [&](const QByteArray& line) {
                           if (line.startsWith("RECORD ")) port = PortAfter(line, "port=");
                       });
    return ready ? port : 0;
}

// CPU seconds of this process while the window plays the first `seconds` of an NVR file.
double PlayInWindow(quint16 port, int seconds) {
    VideoSurface surface;
    surface.resize(320, 240);
    surface.show();
    quaylet::NvrStreamSource source;
    if (source.OpenPcNvrFile("ch01_10_00_00.h264", "127.0.0.1", port) != 0 || source.Start(&surface) != 0) return -1;
    source.SetSpeed(1);  // twice real speed: the player's own fastest stream step
    const double start = bench::SelfCpuSeconds();
    QDeadlineTimer limit(seconds * 1000 + 30000);
    while (source.DecodePosition() < std::uint32_t(seconds) * 1000 && !limit.hasExpired()) bench::RunFor(20);
    const double cpu = bench::SelfCpuSeconds() - start;
    source.Stop();
    return cpu;
}

double FfmpegDecode(const QString& units) {
    const double start = bench::ChildrenCpuSeconds();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "h264", "-i", units, "-f", "null", "-"});
    ffmpeg.waitForFinished(120000);
    return bench::ChildrenCpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QM_Initial();
    const int rounds = bench::EnvInt("VANTREL_BENCH_ROUNDS", 5);
    const int seconds = bench::EnvInt("VANTREL_BENCH_SECONDS", 20);
    const int pictures = seconds * fixtures::kFps;

    // The simulated NVR sends one second of pictures round; ffmpeg gets those units as many times.
    QTemporaryDir dir;
    const QString second = dir.filePath("second.h264");
    if (!fixtures::WriteRawH264(second, fixtures::kFps)) return 1;
    QFile in(second), out(dir.filePath("units.h264"));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return 1;
    const QByteArray oneSecond = in.readAll();
    for (int i = 0; i < seconds; ++i) out.write(oneSecond);
    out.close();

    QProcess sim;
    const quint16 port = StartRecordServer(sim, second);
    if (port == 0) return 1;
    std::vector<double> ours, ffmpeg;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(PlayInWindow(port, seconds) / pictures);
        ffmpeg.push_back(FfmpegDecode(out.fileName()) / pictures);
        std::printf("round %d: window %.1f us/picture, ffmpeg %.1f us/picture\n", round, ours.back() * 1e6,
                    ffmpeg.back() * 1e6);
    }
    sim.terminate();
    sim.waitForFinished(10000);
    const double a = bench::Median(ours), b = bench::Median(ffmpeg);
    std::printf("median: window %.1f us/picture, ffmpeg %.1f us/picture, ratio %.2f\n", a * 1e6, b * 1e6, a / b);
    return 0;
}
