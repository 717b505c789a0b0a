// Right logins beside a wrong-password flood. An operator on 127.0.0.1 logs in with the right
// password of a user whose stored hash is new for each login (so each costs a real Argon2id check,
// as a user's first login since the start does) and, after each login, sends an ordinary request
// (the language query). First alone (the baseline), then while flooding loopback addresses each
// send a new wrong password for the same user, asking again the moment they are answered; the
// operator starts once every flooder has been refused at least once. Reported per phase: the
// operator's answers, their median and slowest times, and the medians' ratio to the phase alone.
//   build/bench/bench_http_logins [logins per phase, default 20] [flooding addresses, default 40]
#include "bench_http_server.h"
#include "foundation/PasswordHash.h"
#include "foundation/global.h"
#include "platform/ProgramDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kUser = "operator";
const char* const kPassword = "operator-pass";
constexpr auto kOperatorPause = 100ms;
constexpr auto kFloodStartLimit = 60s;
constexpr int kReceiveTimeoutSeconds = 10;

// One request from the given loopback address; the whole answer, empty when none came.
std::string Exchange(int port, const std::string& from, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string();
    timeval timeout{kReceiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, std::size_t(n));
    }
    close(fd);
    return answer;
}

std::string LoginRequest(const std::string& password) {
    return "GET /vb.htm?paratest=authority HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
           Base64Encode(std::string(kUser) + ":" + password) + "\r\n\r\n";
}

bool Starts(const std::string& answer, const char* status) { return answer.rfind(status, 0) == 0; }

// Addresses 127.0.0.10 onwards, each on a thread of its own sending wrong passwords, a new one
// each time, and asking again the moment it is answered.
class WrongPasswordFlood {
public:
    WrongPasswordFlood(int port, int addresses) : m_refusedOnce(std::size_t(addresses)) {
        for (int i = 0; i < addresses; ++i) m_threads.emplace_back([this, port, i] { Flood(port, i); });
    }
    ~WrongPasswordFlood() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    bool EveryAddressRefused() const {
        return std::all_of(m_refusedOnce.begin(), m_refusedOnce.end(), [](const std::atomic<bool>& b) { return bool(b); });
    }
    long long Refused() const { return m_refused; }
    long long Busy() const { return m_busy; }

private:
    void Flood(int port, int index) {
        const std::string from = "127.0.0." + std::to_string(10 + index);
        for (long long n = 0; !m_stop; ++n) {
            const std::string answer =
                Exchange(port, from, LoginRequest("wrong-" + std::to_string(index) + "-" + std::to_string(n)));
            if (Starts(answer, "HTTP/1.1 401 ")) {
                ++m_refused;
                m_refusedOnce[std::size_t(index)] = true;
            } else if (Starts(answer, "HTTP/1.1 503 ")) {
                ++m_busy;
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::vector<std::atomic<bool>> m_refusedOnce;
    std::atomic<long long> m_refused{0};
    std::atomic<long long> m_busy{0};
    std::vector<std::thread> m_threads;
};

struct Timings {
    int asked = 0;
    int answered = 0;
    std::vector<double> ms;
    void Add(bool ok, Clock::duration took) {
        ++asked;
        if (!ok) return;
        ++answered;
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    }
    double Median() const {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

struct Phase {
    Timings logins;
    Timings ordinary;
};

// Each login meets a stored hash it has not met before, so none is answered from memory.
Phase RunOperator(int port, const std::vector<QString>& freshHashes) {
    Phase phase;
    const std::string login = LoginRequest(kPassword);
    const std::string ordinary = "GET /vb.htm?getweblanguage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const QString& hash : freshHashes) {
        ExecuteSQL(QStringLiteral("update UserList set UserPsw = ? where UserName = ?"), {hash, kUser});
        auto asked = Clock::now();
        const bool loggedIn = Starts(Exchange(port, "127.0.0.1", login), "HTTP/1.1 200 ");
        phase.logins.Add(loggedIn, Clock::now() - asked);
        asked = Clock::now();
        phase.ordinary.Add(Starts(Exchange(port, "127.0.0.1", ordinary), "HTTP/1.1 200 "), Clock::now() - asked);
        std::this_thread::sleep_for(kOperatorPause);
    }
    return phase;
}

void Report(const char* what, const Timings& alone, const Timings& flooded) {
    std::printf("| %s | %d of %d | %.1f | %.1f | %.1f | %.1f |\n", what, flooded.answered, flooded.asked,
                flooded.Median(), flooded.Slowest(), alone.Median(),
                alone.Median() > 0 && flooded.answered > 0 ? flooded.Median() / alone.Median() : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int logins = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int addresses = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    SetProgramDirOverride(programDir);
    if (!CreateHttpBenchDatabase(programDir, kUser, kPassword)) {
        std::fprintf(stderr, "cannot prepare the database\n");
        return 1;
    }
    std::vector<QString> aloneHashes, floodedHashes;
    for (int i = 0; i < logins; ++i) {
        aloneHashes.push_back(PasswordHash::Hash(kPassword));
        floodedHashes.push_back(PasswordHash::Hash(kPassword));
    }
    HttpServer server(HttpServerServices::ForProgram([] { return 1; }));
    const int port = StartHttpBenchServer(server, programDir);
    if (port == 0) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }

    const Phase alone = RunOperator(port, aloneHashes);
    Phase flooded;
    long long refused = 0, busy = 0;
    double floodStartS = 0;
    {
        WrongPasswordFlood flood(port, addresses);
        const auto started = Clock::now();
        while (!flood.EveryAddressRefused() && Clock::now() - started < kFloodStartLimit)
            std::this_thread::sleep_for(10ms);
        floodStartS = std::chrono::duration<double>(Clock::now() - started).count();
        flooded = RunOperator(port, floodedHashes);
        refused = flood.Refused();
        busy = flood.Busy();
    }
    server.Stop();

    std::printf("%d logins per phase, %lld ms apart, each against a new stored hash; %d flooding addresses, "
                "every one refused once after %.1f s\n\n",
                logins, static_cast<long long>(kOperatorPause.count()), addresses, floodStartS);
    std::printf("| operator, during the flood | answered | median ms | slowest ms | alone median ms | median ratio |\n"
                "|---|---|---|---|---|---|\n");
    Report("right login (a new hash each)", alone.logins, flooded.logins);
    Report("language query", alone.ordinary, flooded.ordinary);
    std::printf("\nflood answers: %lld refused (401), %lld busy (503)\n", refused, busy);
    const double ratio = alone.logins.Median() > 0 && flooded.logins.answered > 0
                             ? flooded.logins.Median() / alone.logins.Median()
                             : 0.0;
    std::printf("login median ratio %.1f; slowest login %.0f ms; logins unanswered: %d\n", ratio,
                flooded.logins.Slowest(), flooded.logins.asked - flooded.logins.answered);
    return 0;
}
