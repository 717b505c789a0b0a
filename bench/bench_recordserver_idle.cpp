// The record server through an idle-connection attack. The program's record server on a loopback
// port, over a record folder of one day with one recording; a visitor from 127.0.0.2 connects and
// searches that day, one visit after another 100 ms apart, first alone (the baseline), then while
// strangers hold connections that never ask for anything (or send only a command that serves
// nothing: an empty stop, an unknown command), connecting again whenever the server closes one.
// Reported per attack: the visits answered to their end, their median and slowest times, and the
// median's ratio to the visitor alone.
//   build/bench/bench_recordserver_idle [seconds per phase, default 10]
#include "common/TempDir.h"
#include "platform/Drives.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "sdk/RecordServerVisitors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kVisitPause = 100ms;
constexpr int kVisitTimeoutMs = 5000;
const char* const kVisitor = "127.0.0.2";
const nvr::SearchRequest kAsk{5, 1, "2015_05_18"};

struct Attack {
    const char* name;
    int addresses;
    int perAddress;
    QByteArray opening;  // what each connection sends first, then nothing more
};

const Attack kAttacks[] = {
    {"one address, 64 idle connections", 1, 64, {}},
    {"8 addresses, 8 idle connections each", 8, 8, {}},
    {"2 addresses, 16 connections each sending an empty stop", 2, CKVFileServer::kMaxClientsPerAddress,
     nvr::EncodeMessage(nvr::kStopSending, {})},
    {"2 addresses, 16 connections each sending an unknown command", 2, CKVFileServer::kMaxClientsPerAddress,
     nvr::EncodeMessage(0x1234, {})},
};

struct VisitFigures {
    int asked = 0;
    int answered = 0;
    double medianMs = 0;
    double slowestMs = 0;
};

VisitFigures Visit(unsigned short port, std::chrono::seconds length) {
    VisitFigures figures;
    std::vector<double> times;
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        const TimedSearch visit = SearchFrom(kVisitor, port, kAsk, kVisitTimeoutMs);
        ++figures.asked;
        if (visit.entries >= 0) {
            ++figures.answered;
            times.push_back(visit.ms);
        }
        figures.slowestMs = std::max(figures.slowestMs, visit.ms);
        std::this_thread::sleep_for(kVisitPause);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) figures.medianMs = times[times.size() / 2];
    return figures;
}

// A day folder with one file long enough to be listed (its pictures are never read by a search).
bool MakeRecordFolder(const QString& programDir) {
    const QString day = programDir + "C/VOV/Record/Normal/cam(127.0.0.1_80)/2015_05_18/";
    QFile file(day + "127.0.0.1_80_CH01_10_00_00.avi");
    return QDir().mkpath(day) && file.open(QIODevice::WriteOnly) && file.resize(600000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::chrono::seconds phase(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
    TempProgramDir dir;
    if (!MakeRecordFolder(dir.path())) {
        std::fprintf(stderr, "cannot make the record folder\n");
        return 1;
    }
    ReloadDriveMap();
    CKVFileServer server;
    if (server.StartService(0, nullptr) != 0) {
        std::fprintf(stderr, "cannot start the record server\n");
        return 1;
    }
    std::printf("%lld s per phase; visitor %s: a search, %lld ms apart, %d ms time-out\n\n",
                static_cast<long long>(phase.count()), kVisitor, static_cast<long long>(kVisitPause.count()),
                kVisitTimeoutMs);
    std::printf("| attack | visits answered | median ms | slowest ms | alone median ms | median ratio | stranger "
                "connections |\n|---|---|---|---|---|---|---|\n");
    int asked = 0, answered = 0;
    for (const Attack& attack : kAttacks) {
        const VisitFigures alone = Visit(server.Port(), phase);
        VisitFigures attacked;
        long long connections = 0;
        {
            std::vector<std::string> addresses;
            for (int i = 0; i < attack.addresses; ++i) addresses.push_back("127.0.0." + std::to_string(10 + i));
            const IdleStrangers strangers(server.Port(), addresses, attack.perAddress, attack.opening);
            std::this_thread::sleep_for(500ms);  // the strangers hold what they can
            attacked = Visit(server.Port(), phase);
            connections = strangers.Connections();
        }
        const double ratio = alone.medianMs > 0 && attacked.answered > 0 ? attacked.medianMs / alone.medianMs : 0;
        std::printf("| %s | %d of %d | %.1f | %.1f | %.1f | %.1f | %lld |\n", attack.name, attacked.answered,
                    attacked.asked, attacked.medianMs, attacked.slowestMs, alone.medianMs, ratio, connections);
        std::fflush(stdout);
        asked += attacked.asked;
        answered += attacked.answered;
    }
    std::printf("\nvisits answered during the attacks %d of %d\n", answered, asked);
    server.StopService();
    return 0;
}
