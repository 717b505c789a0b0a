// The HTTP interface under attack, beside a steady operator. Each attack of the table below runs
// for a while against the program's own server (in a process of its own with the descriptor limit
// of a desktop session, 1,024) while an operator on 127.0.0.1 sends one ordinary request after
// another; the same operator alone just before is the baseline. Reported per attack: the operator's
// requests answered, their median and slowest answer time, and the median's ratio to the idle one.
//   build/bench/bench_http_attacks [seconds per phase, default 10]
// VANTREL_BENCH_HTTP_PORT=<port>: attack a server already listening on that loopback port instead
// (the shipped program, another server under trial); VANTREL_BENCH_HTTP_FILE names a large file
// it serves (default /large.bin).
//
// Adding an attack: one row in Attacks() (what the hostile clients send and how, see HttpAttack),
// with the request the operator sends beside it and the status line that counts as answered.
#include "bench_http_server.h"
#include "platform/ProgramDir.h"
#include "shell/HttpAttackers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr rlim_t kServerDescriptorLimit = 1024;
constexpr qint64 kLargeFileBytes = 32 * 1024 * 1024;
constexpr auto kOperatorTimeout = 5s;
constexpr auto kOperatorPause = 100ms;
const char* const kOperatorUser = "operator";
const char* const kOperatorPassword = "operator-pass";
const std::string kOrdinaryRequest = "GET /vb.htm?getweblanguage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kAnswered = "HTTP/1.1 200 ";

struct AttackRow {
    const char* name;
    HttpAttack attack;
    std::string operatorRequest = kOrdinaryRequest;
    std::string answeredStatus = kAnswered;  // the start of an answer that counts
};

std::vector<AttackRow> Attacks(const std::string& largeFile) {
    return {
        {"slow bodies: 20 x 100 MB declared, 1 byte per 4 s, 1 address",
         {20, 1, "POST /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n", 4s, true}},
        {"connect flood: 1,000 silent sockets, 40 addresses", {1000, 40, std::string(), 0s, true}},
        {"unread large file: 300 clients, 32 MiB, 10 addresses",
         {300, 10, "GET " + largeFile + " HTTP/1.1\r\nHost: x\r\n\r\n", 0s, false}},
    };
}

struct OperatorFigures {
    int asked = 0;
    int answered = 0;
    double medianMs = 0;
    double slowestMs = 0;
};

OperatorFigures RunOperator(int port, const AttackRow& row, std::chrono::seconds length) {
    OperatorFigures figures;
    std::vector<double> times;
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        const TimedAnswer timed = TimedExchange(port, row.operatorRequest, kOperatorTimeout);
        ++figures.asked;
        if (timed.answer.rfind(row.answeredStatus, 0) == 0) {
            ++figures.answered;
            times.push_back(timed.ms);
        }
        figures.slowestMs = std::max(figures.slowestMs, timed.ms);
        std::this_thread::sleep_for(kOperatorPause);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) figures.medianMs = times[times.size() / 2];
    return figures;
}

// The program's server in a child process; its port is written to portOut, and it runs until
// the parent closes stopIn.
[[noreturn]] void ServeInChild(int portOut, int stopIn, int argc, char** argv) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(limit.rlim_max, kServerDescriptorLimit);
    setrlimit(RLIMIT_NOFILE, &limit);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    SetProgramDirOverride(programDir);
    int port = 0;
    QFile large(programDir + "www/large.bin");
    if (CreateHttpBenchDatabase(programDir, kOperatorUser, kOperatorPassword) && large.open(QIODevice::WriteOnly) &&
        large.resize(kLargeFileBytes)) {
        large.close();
        HttpServer server(HttpServerServices::ForProgram([] { return 1; }));
        port = StartHttpBenchServer(server, programDir);
        if (write(portOut, &port, sizeof port) == sizeof port) {
            char byte;
            while (read(stopIn, &byte, 1) > 0) {
            }
        }
        server.Stop();
        _exit(0);
    }
    if (write(portOut, &port, sizeof port) != sizeof port) _exit(1);
    _exit(1);
}

// Attackers and the operator need far more descriptors than a desktop session's default.
void RaiseOwnDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds phase(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
    int port = qEnvironmentVariableIntValue("VANTREL_BENCH_HTTP_PORT");
    const QByteArray fileVariable = qgetenv("VANTREL_BENCH_HTTP_FILE");
    const std::string largeFile = fileVariable.isEmpty() ? "/large.bin" : fileVariable.toStdString();
    pid_t child = -1;
    int stop[2] = {-1, -1};
    if (port == 0) {
        int ports[2];
        if (pipe(ports) != 0 || pipe(stop) != 0) return 1;
        child = fork();
        if (child == 0) {
            close(ports[0]);
            close(stop[1]);
            ServeInChild(ports[1], stop[0], argc, argv);
        }
        close(ports[1]);
        close(stop[0]);
        if (child < 0 || read(ports[0], &port, sizeof port) != sizeof port || port == 0) {
            std::fprintf(stderr, "cannot start the server\n");
            return 1;
        }
        close(ports[0]);
    }
    RaiseOwnDescriptorLimit();
    std::printf("%lld s per phase; operator: one request after another, %lld ms apart, %lld s time-out\n\n",
                static_cast<long long>(phase.count()), static_cast<long long>(kOperatorPause.count()),
                static_cast<long long>(kOperatorTimeout.count()));
    std::printf("| attack | operator answered | median ms | slowest ms | idle median ms | median ratio | attacker "
                "connections |\n|---|---|---|---|---|---|---|\n");
    double worstRatio = 0;
    int unanswered = 0;
    for (const AttackRow& row : Attacks(largeFile)) {
        const OperatorFigures idle = RunOperator(port, row, phase);
        OperatorFigures attacked;
        long long connections = 0;
        {
            HttpAttackers attackers(port, row.attack);
            attacked = RunOperator(port, row, phase);
            connections = attackers.Connections();
        }
        const double ratio = idle.medianMs > 0 && attacked.answered > 0 ? attacked.medianMs / idle.medianMs : 0;
        worstRatio = std::max(worstRatio, ratio);
        unanswered += attacked.asked - attacked.answered;
        std::printf("| %s | %d of %d | %.1f | %.1f | %.1f | %.1f | %lld |\n", row.name, attacked.answered,
                    attacked.asked, attacked.medianMs, attacked.slowestMs, idle.medianMs, ratio, connections);
        std::fflush(stdout);
        std::this_thread::sleep_for(1s);  // what the attack left behind ends before the next idle phase
    }
    std::printf("\nworst median ratio %.1f; operator requests unanswered: %d\n", worstRatio, unanswered);
    if (child > 0) {
        close(stop[1]);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
