// The HTTP interface under attack, beside a steady operator. Each attack of the table below runs
// for a while against the program's own server (in a process of its own with the descriptor limit
// of a desktop session, 1,024) while an operator on 127.0.0.1 sends one ordinary request after
// another; the same operator alone just before is the baseline. Reported per attack: the operator's
// requests answered, their median and slowest answer time, and the median's ratio to the idle one.
// Then a connect flood from one address: the server in a child of its own again, with the highest
// descriptor limit this session allows, so its gate stands at its full cap (4,096 connections when
// the limit reaches 16,384); 12 threads from 127.1.0.1 connect again and again as fast as this
// machine lets them, each keeping its newest few hundred open so the gate stays at its cap, while
// the operator asks as above. Reported: answers, those within a second, median, 90th percentile and
// slowest, the median's ratio to the operator alone, the flood's connections a second and the
// descriptors the server held through the flood (median of samples: one per connection the gate
// holds, and a few of its own). Last, a connect flood from 120 addresses, one thread each, against
// a server with a descriptor limit of 20,000: the server's descriptors against the gate's cap.
//   build/bench/bench_http_attacks [seconds per phase, default 10] [flood threads, default 12]
// VANTREL_BENCH_HTTP_PORT=<port>: attack a server already listening on that loopback port instead
// (the shipped program, another server under trial); VANTREL_BENCH_HTTP_FILE names a large file
// it serves (default /large.bin). VANTREL_BENCH_FLOOD_ONLY=1: the one-address connect flood alone,
// for runs that compare gates on it without the table's minute before.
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
#include <atomic>
#include <memory>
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
constexpr rlim_t kHighestDescriptorLimit = RLIM_INFINITY;
constexpr int kFloodThreads = 12;
constexpr int kFloodAddresses = 120;
constexpr std::size_t kGateCap = 4096;
constexpr int kFloodHeldBeyondCap = 4096;  // over all threads: the gate never drops below its cap
constexpr double kOperatorBoundMs = 1000;
constexpr auto kDescriptorSamplePause = std::chrono::milliseconds(200);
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
    int withinBound = 0;
    double medianMs = 0;
    double p90Ms = 0;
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
            figures.withinBound += timed.ms <= kOperatorBoundMs;
            times.push_back(timed.ms);
        }
        figures.slowestMs = std::max(figures.slowestMs, timed.ms);
        std::this_thread::sleep_for(kOperatorPause);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        figures.medianMs = times[times.size() / 2];
        figures.p90Ms = times[times.size() * 9 / 10];
    }
    return figures;
}

// The program's server in a child process; its port is written to portOut, and it runs until
// the parent closes stopIn.
[[noreturn]] void ServeInChild(rlim_t descriptorLimit, int portOut, int stopIn, int argc, char** argv) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(limit.rlim_max, descriptorLimit);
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
        dir.remove();  // _exit skips the destructor that would
        _exit(0);
    }
    dir.remove();
    if (write(portOut, &port, sizeof port) != sizeof port) _exit(1);
    _exit(1);
}

// The program's server in a child process; stopped (and waited for) when this goes out of scope.
class ServerChild {
public:
    ServerChild(rlim_t descriptorLimit, int argc, char** argv) {
        int ports[2];
        if (pipe(ports) != 0 || pipe(m_stop) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ports[0]);
            close(m_stop[1]);
            ServeInChild(descriptorLimit, ports[1], m_stop[0], argc, argv);
        }
        close(ports[1]);
        close(m_stop[0]);
        if (m_pid < 0 || read(ports[0], &m_port, sizeof m_port) != sizeof m_port) m_port = 0;
        close(ports[0]);
    }
    ~ServerChild() {
        if (m_pid <= 0) return;
        close(m_stop[1]);
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    // Descriptors the server process holds now.
    long long Descriptors() const {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_pid));
        return fds.exists() ? fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() : -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
};

// Attackers and the operator need far more descriptors than a desktop session's default.
void RaiseOwnDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The operator beside an attack, with the server's descriptors sampled all the while.
OperatorFigures RunOperatorSampling(const ServerChild& child, const AttackRow& row, std::chrono::seconds phase,
                                    std::vector<long long>& descriptors) {
    std::atomic<bool> operatorDone{false};
    std::thread sampler([&] {
        while (!operatorDone) {
            const long long now = child.Descriptors();
            if (now >= 0) descriptors.push_back(now);
            std::this_thread::sleep_for(kDescriptorSamplePause);
        }
    });
    const OperatorFigures figures = RunOperator(child.Port(), row, phase);
    operatorDone = true;
    sampler.join();
    return figures;
}

// The one-address connect flood against a server whose gate may hold its whole cap.
void RunConnectFlood(std::chrono::seconds phase, int threads, int argc, char** argv) {
    const ServerChild child(kHighestDescriptorLimit, argc, argv);
    if (child.Port() == 0) {
        std::fprintf(stderr, "cannot start the server for the flood\n");
        return;
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const std::size_t cap = HttpGate::ConnectionCapFor(std::size_t(limit.rlim_max), kGateCap);
    const AttackRow row{"connect flood", {}};
    const OperatorFigures idle = RunOperator(child.Port(), row, phase);
    OperatorFigures attacked;
    long long connections = 0;
    std::vector<long long> descriptors;  // sampled through the flood
    {
        const int heldPerThread = int(cap + kFloodHeldBeyondCap) / threads + 1;
        const HttpConnectFlood flood(child.Port(), threads, heldPerThread);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the gate reaches its cap
        const long long before = flood.Connections();
        const auto start = std::chrono::steady_clock::now();
        attacked = RunOperatorSampling(child, row, phase, descriptors);
        connections = flood.Connections() - before;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        connections = (long long)(double(connections) / seconds);
    }
    std::sort(descriptors.begin(), descriptors.end());
    const long long medianDescriptors = descriptors.empty() ? -1 : descriptors[descriptors.size() / 2];
    const double ratio = idle.medianMs > 0 && attacked.answered > 0 ? attacked.medianMs / idle.medianMs : 0;
    std::printf("\n| one-address connect flood, %d threads, gate cap %zu | operator answered | within 1 s | median ms | "
                "p90 ms | slowest ms | median ratio | flood connections/s | server descriptors, median |\n"
                "|---|---|---|---|---|---|---|---|---|\n", threads, cap);
    std::printf("| alone | %d of %d | %d | %.1f | %.1f | %.1f | 1.0 | - | - |\n", idle.answered, idle.asked,
                idle.withinBound, idle.medianMs, idle.p90Ms, idle.slowestMs);
    std::printf("| flood | %d of %d | %d | %.1f | %.1f | %.1f | %.1f | %lld | %lld |\n", attacked.answered,
                attacked.asked, attacked.withinBound, attacked.medianMs, attacked.p90Ms, attacked.slowestMs, ratio,
                connections, medianDescriptors);
    std::printf("\nflood: operator answered within 1 s %d of %d\n", attacked.withinBound, attacked.asked);
}

// A connect flood from many addresses (127.0.0.2 on, one thread each) against a server with the
// descriptor limit of 20,000 (or the highest this session allows, when lower): the gate states a
// cap of a quarter of it (at most 4,096 connections), which what it holds and what waits for it
// must never pass whatever the number of addresses. Reported: the server's descriptors, the most
// sampled and the median, against that cap, and the operator as above.
void RunManyAddressFlood(std::chrono::seconds phase, int addresses, int argc, char** argv) {
    constexpr rlim_t kFloodedLimit = 20000;
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    const rlim_t limit = std::min(kFloodedLimit, own.rlim_max);
    const ServerChild child(limit, argc, argv);
    if (child.Port() == 0) {
        std::fprintf(stderr, "cannot start the server for the many-address flood\n");
        return;
    }
    const std::size_t cap = HttpGate::ConnectionCapFor(std::size_t(limit), kGateCap);
    const AttackRow row{"many-address connect flood", {}};
    const long long before = child.Descriptors();
    OperatorFigures attacked;
    std::vector<long long> descriptors;
    {
        const int heldPerAddress = int(cap + kFloodHeldBeyondCap) / addresses + 1;
        std::vector<std::unique_ptr<HttpConnectFlood>> floods;
        for (int i = 0; i < addresses; ++i)
            floods.push_back(std::make_unique<HttpConnectFlood>(child.Port(), 1, heldPerAddress,
                                                                "127.0.0." + std::to_string(2 + i)));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        attacked = RunOperatorSampling(child, row, phase, descriptors);
    }
    std::sort(descriptors.begin(), descriptors.end());
    const long long most = descriptors.empty() ? -1 : descriptors.back();
    const long long median = descriptors.empty() ? -1 : descriptors[descriptors.size() / 2];
    std::printf("\n%d-address connect flood, descriptor limit %llu, gate cap %zu (the server's own before: %lld)\n",
                addresses, static_cast<unsigned long long>(limit), cap, before);
    std::printf("server descriptors: most %lld, median %lld; operator answered %d of %d, within 1 s %d, median %.1f ms\n",
                most, median, attacked.answered, attacked.asked, attacked.withinBound, attacked.medianMs);
    std::printf("many-address flood: server descriptors most %lld of cap %zu\n", most, cap);
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds phase(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
    const int floodThreads = argc > 2 ? std::max(1, std::atoi(argv[2])) : kFloodThreads;
    if (qEnvironmentVariableIntValue("VANTREL_BENCH_FLOOD_ONLY") == 1) {
        RaiseOwnDescriptorLimit();
        RunConnectFlood(phase, floodThreads, argc, argv);
        return 0;
    }
    int port = qEnvironmentVariableIntValue("VANTREL_BENCH_HTTP_PORT");
    const QByteArray fileVariable = qgetenv("VANTREL_BENCH_HTTP_FILE");
    const std::string largeFile = fileVariable.isEmpty() ? "/large.bin" : fileVariable.toStdString();
    std::unique_ptr<ServerChild> child;
    if (port == 0) {
        child = std::make_unique<ServerChild>(kServerDescriptorLimit, argc, argv);
        port = child->Port();
        if (port == 0) {
            std::fprintf(stderr, "cannot start the server\n");
            return 1;
        }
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
    child.reset();
    if (qEnvironmentVariableIsEmpty("VANTREL_BENCH_HTTP_PORT")) {
        RunConnectFlood(phase, floodThreads, argc, argv);
        RunManyAddressFlood(phase, kFloodAddresses, argc, argv);
    }
    return 0;
}
