// The program's record server streaming N recordings at once, against `ffmpeg -i <file> -c copy
// -f null -` on the same files, as CPU seconds per stream. The server runs in a child process of
// its own, so its CPU is read apart from the clients'; rounds of ours and the baseline alternate.
//   build/bench/bench_recordserver   (VANTREL_BENCH_ROUNDS, VANTREL_BENCH_STREAMS change the size)
#include "bench_live_support.h"
#include "common/TempDir.h"
#include "platform/Drives.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/brevon/KVSocket.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/ferrimo/CKVFileServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPictures = 1500;  // one minute at 25 a second, 640 x 480

// The server's child process: it serves until its parent closes the pipe.
struct ServerProcess {
    pid_t pid = -1;
    int quit = -1;  // write end; closing it ends the server
    std::uint16_t port = 0;

    bool start() {
        int portPipe[2], quitPipe[2];
        if (::pipe(portPipe) != 0 || ::pipe(quitPipe) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(portPipe[0]);
            ::close(quitPipe[1]);
            CKVFileServer server;
            std::uint16_t bound = server.StartService(0, nullptr) == 0 ? server.Port() : 0;
            (void)!::write(portPipe[1], &bound, sizeof bound);
            char byte;
            while (::read(quitPipe[0], &byte, 1) > 0) {
            }
            server.StopService();
            ::_exit(0);
        }
        ::close(portPipe[1]);
        ::close(quitPipe[0]);
        quit = quitPipe[1];
        const bool read = ::read(portPipe[0], &port, sizeof port) == sizeof port;
        ::close(portPipe[0]);
        return read && port != 0;
    }
    // User and system CPU seconds the server has used so far.
    double cpuSeconds() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
    }
    void stop() {
        ::close(quit);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

// One client: opens the file, asks for the stream and reads it to its end; the frames it got.
int StreamWhole(std::uint16_t port, const QString& fileName) {
    CKVSocket socket;
    if (socket.Connect("127.0.0.1", port, 3000) != 0) return -1;
    const auto send = [&](std::uint32_t command, const QByteArray& body) {
        const QByteArray message = nvr::EncodeMessage(command, body);
        return socket.BlockSend(message.constData(), message.size(), 0) == message.size();
    };
    if (!send(nvr::kOpenFile, nvr::EncodeOpenName(fileName, true)) || !send(nvr::kStartSending, nvr::StartBody()))
        return -1;
    QByteArray body;
    int frames = 0;
    for (;;) {
        char raw[nvr::kHeaderSize];
        if (socket.BlockRecv(raw, nvr::kHeaderSize, 10000, nullptr) != nvr::kHeaderSize) return -1;
        const nvr::MsgHeader header = *nvr::DecodeHeader(nvr::Bytes(reinterpret_cast<std::uint8_t*>(raw), nvr::kHeaderSize));
        if (header.command == nvr::kStreamEnd) return frames;
        if (header.length > nvr::kMaxStreamFrame + nvr::kFrameHeaderSize) return -1;
        body.resize(int(header.length));
        if (header.length && socket.BlockRecv(body.data(), int(header.length), 10000, nullptr) != int(header.length))
            return -1;
        if (header.command == nvr::kFrame) ++frames;
    }
}

// The recordings' names as the server lists them (a PC NVR search of channel 1 of that day).
QStringList ListedNames(std::uint16_t port) {
    CKVSocket socket;
    QStringList names;
    if (socket.Connect("127.0.0.1", port, 3000) != 0) return names;
    const QByteArray ask = nvr::EncodeMessage(nvr::kPcSearch, nvr::EncodeSearchRequest({5, 1, "2015_05_18"}));
    socket.BlockSend(ask.constData(), ask.size(), 0);
    for (;;) {
        char raw[nvr::kHeaderSize];
        if (socket.BlockRecv(raw, nvr::kHeaderSize, 5000, nullptr) != nvr::kHeaderSize) break;
        const nvr::MsgHeader header = *nvr::DecodeHeader(nvr::Bytes(reinterpret_cast<std::uint8_t*>(raw), nvr::kHeaderSize));
        if (header.command != nvr::kPcSearchFound) break;
        QByteArray body(int(header.length), '\0');
        if (socket.BlockRecv(body.data(), body.size(), 5000, nullptr) != body.size()) break;
        if (const auto entry = nvr::DecodePcSearchReply(nvr::AsBytes(body))) names << entry->fileName;
    }
    return names;
}

// CPU seconds per stream of the server while `streams` clients read their files at once.
double ServeStreams(const ServerProcess& server, const QStringList& names, int streams) {
    std::vector<std::thread> clients;
    std::vector<int> frames(streams, 0);
    const double start = server.cpuSeconds();
    for (int i = 0; i < streams; ++i)
        clients.emplace_back([&, i] { frames[i] = StreamWhole(server.port, names[i % names.size()]); });
    for (std::thread& client : clients) client.join();
    const double cpu = server.cpuSeconds() - start;
    for (int got : frames)
        if (got < kPictures) std::fprintf(stderr, "a stream ended after %d frames\n", got);
    return cpu / streams;
}

// CPU seconds per file of ffmpeg copying the same files, as many at once.
double FfmpegCopies(const QStringList& paths, int streams) {
    const double start = bench::ChildrenCpuSeconds();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < streams; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start("ffmpeg", {"-nostdin", "-v", "error", "-i", paths[i % paths.size()], "-c", "copy", "-f", "null", "-"});
    }
    for (auto& run : runs) run->waitForFinished(120000);
    return (bench::ChildrenCpuSeconds() - start) / streams;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = bench::EnvInt("VANTREL_BENCH_ROUNDS", 5);
    const int maxStreams = bench::EnvInt("VANTREL_BENCH_STREAMS", 16);

    // A record tree of four one-minute recordings of channel 1, in the program's folder layout.
    TempProgramDir dir;
    fixtures::Recording recording;
    recording.sound = fixtures::Sound::None;
    recording.width = 640;
    recording.height = 480;
    recording.pictures = kPictures;
    recording.gop = 2;  // key pictures often: a file well above the search's size floor
    const QString day = dir.path() + "C/VOV/Record/Normal/cam%1(127.0.0.1_80)/2015_05_18/";
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        QDir().mkpath(day.arg(i));
        paths << day.arg(i) + QStringLiteral("127.0.0.1_80_CH01_10_00_00.avi");
        if (!fixtures::WriteAvi(paths.back(), recording)) return 1;
    }
    ReloadDriveMap();

    ServerProcess server;
    if (!server.start()) return 1;
    const QStringList names = ListedNames(server.port);
    if (names.size() != paths.size()) {
        std::fprintf(stderr, "the server lists %d of %d recordings\n", int(names.size()), int(paths.size()));
        server.stop();
        return 1;
    }
    for (int streams = 1; streams <= maxStreams; streams *= 4) {
        std::vector<double> ours, ffmpeg;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(ServeStreams(server, names, streams));
            ffmpeg.push_back(FfmpegCopies(paths, streams));
            std::printf("%2d streams, round %d: server %.1f ms/stream, ffmpeg %.1f ms/file\n", streams, round,
                        ours.back() * 1e3, ffmpeg.back() * 1e3);
        }
        const double a = bench::Median(ours), b = bench::Median(ffmpeg);
        std::printf("%2d streams median: server %.1f ms/stream, ffmpeg %.1f ms/file, ratio %.2f\n", streams, a * 1e3,
                    b * 1e3, a / b);
    }
    server.stop();
    return 0;
}
