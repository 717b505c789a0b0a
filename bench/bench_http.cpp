// The embedded HTTP interface under load, measured with wrk (Debian package "wrk") against
// the real server on a loopback port: the user check ("paratest=authority") and the device
// list export of 1,000 devices, each next to the same server sending a static file of the
// same size as that answer's body, in the same run. Requests per second and p99 latency are
// reported with their ratio to the static file. Then a correct client's user check beside hostile
// neighbours (50 sockets that connect and send nothing, 50 clients with a wrong password, all
// reconnecting as soon as they are closed), against the same check without them.
// The hostile pair runs in turn several times (third argument) and reports each round and the medians.
//   build/bench/bench_http [seconds per run, default 10] [connections, default 16] [hostile rounds, default 3]
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbTransaction.h"
#include "foundation/PasswordHash.h"
#include "foundation/global.h"
#include "platform/ProgramDir.h"
#include "shell/http/DeviceListExport.h"
#include "shell/http/HttpServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDevices = 1000;
const char* const kUser = "bench";
const char* const kPassword = "bench-pass";

// Figures stay 0 when wrk printed no matching line; errors then tells why, or holds wrk's own
// complaint about a run that did finish.
struct WrkFigures {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    QString errors;
};

// Builds a fresh configuration database in programDir with one area, kDevices cameras of one
// channel each, and the user whose credentials the requests carry. programDir must end in a slash,
// because names are appended to it directly.
bool PrepareDatabase(const QString& programDir) {
    if (!QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), programDir + "SysConfig_ENU.sql"))
        return false;
    // Only Created is accepted: a database that was already there could hold other rows and change
    // the size of the export.
    if (EnsureConfigDatabase(1, QStringLiteral("127.0.0.1")) != ConfigDbBuild::Created || !OpenConfigDatabase())
        return false;
    // One transaction around all the inserts spares a commit per row, about 2,000 of them. Its
    // result decides whether the preparation succeeded.
    DbTransaction transaction(Database::Shared());
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?,?)"),
                                      {"Site", 0});
    for (int i = 0; i < kDevices; ++i) {
        const qint64 dev = ExecuteInsert(
            QStringLiteral("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName,"
                           " LoginPsw) values (?,?,?,?,?,?,?,?)"),
            {area, 4, QStringLiteral("Camera %1").arg(i), QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
             554, 80, "admin", "cam-pw"});
        ExecuteSQL(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, StreamType) values (?,?,?,?)"),
                   {dev, 1, QStringLiteral("Camera %1").arg(i), 0});
    }
    // The table holds the hash, while the clients send kPassword itself in their Basic header, so
    // the user check has a real password verification to do.
    ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values (?,?,?,?)"),
               {kUser, PasswordHash::Hash(kPassword), 255, 1});
    return transaction.Commit();
}

// A short write counts as failure too, since the static files are useful only at their exact size.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Brings wrk's varying units to milliseconds: 850us becomes 0.85, 1.20s becomes 1200, and a value
// in ms passes unchanged.
double LatencyMs(const QString& value, const QString& unit) {
    const double number = value.toDouble();
    if (unit == "us") return number / 1000;
    if (unit == "s") return number * 1000;
    return number;
}

// Runs wrk once against url and picks the figures out of its printed report. An empty header sends
// none, as for the static files. The connections are a total that wrk shares between its two
// threads, so 16 means 8 each.
WrkFigures RunWrk(const QString& url, const QString& header, int seconds, int connections) {
    QStringList arguments{"-t2", QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(seconds),
                          "--latency", "--timeout", "30s"};
    if (!header.isEmpty()) arguments << "-H" << header;
    arguments << url;
    QProcess wrk;
    wrk.start(QStringLiteral("wrk"), arguments);
    WrkFigures figures;
    // Also false when the program could not be started, so a missing wrk ends up here. The extra
    // 60 seconds leave room for start-up and for requests still running out their 30-second
    // timeout.
    if (!wrk.waitForFinished((seconds + 60) * 1000)) {
        figures.errors = QStringLiteral("wrk did not run (apt-get install wrk)");
        return figures;
    }
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto rps = QRegularExpression(R"(Requests/sec:\s+([\d.]+))").match(out);
    // Relies on the latency distribution that --latency adds to the report; without that option
    // there is no 99% line and p99Ms would stay 0.
    const auto p99 = QRegularExpression(R"(99%\s+([\d.]+)(us|ms|s))").match(out);
    // Keeps the first matching line only, so socket errors hide a count of non-2xx answers when
    // wrk prints both.
    const auto errors = QRegularExpression(R"((Socket errors:[^\n]*|Non-2xx[^\n]*))").match(out);
    if (rps.hasMatch()) figures.requestsPerSecond = rps.captured(1).toDouble();
    if (p99.hasMatch()) figures.p99Ms = LatencyMs(p99.captured(1), p99.captured(2));
    if (errors.hasMatch()) figures.errors = errors.captured(1);
    if (qEnvironmentVariableIsSet("BENCH_HTTP_RAW")) std::fprintf(stderr, "%s\n", qPrintable(out));
    // Without a rate the report is unusable, so all that wrk said, standard error included,
    // replaces the shorter message.
    if (!rps.hasMatch())
        figures.errors = QStringLiteral("wrk: ") + out + QString::fromUtf8(wrk.readAllStandardError());
    return figures;
}

// Prints one table row: the measured request, the static file, then both ratios. A rate ratio
// below 1 and a p99 ratio above 1 both mean slower than the file; 0 stands for a baseline without
// a figure. Error texts follow after the last column.
void Report(const char* what, int bodyBytes, const WrkFigures& measured, const WrkFigures& file) {
    std::printf("| %s | %d | %.0f | %.2f | %.0f | %.2f | %.3f | %.1f |%s%s\n", what, bodyBytes,
                measured.requestsPerSecond, measured.p99Ms, file.requestsPerSecond, file.p99Ms,
                file.requestsPerSecond > 0 ? measured.requestsPerSecond / file.requestsPerSecond : 0.0,
                file.p99Ms > 0 ? measured.p99Ms / file.p99Ms : 0.0, qPrintable(measured.errors),
                qPrintable(file.errors));
}

int Connect(int port) {
    // Close-on-exec matters here: wrk is started while these sockets are open, and an inherited
    // copy would keep a connection alive after this process has closed it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The caller owns the returned descriptor and must close it; on failure it is closed here and
    // -1 comes back.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Silent sockets and wrong-password clients, each reconnecting once it is closed.
class HostileNeighbours {
public:
    HostileNeighbours(int port, int silent, int wrongPassword) {
        m_threads.emplace_back([this, port, silent] { KeepSilentSockets(port, silent); });
        for (int i = 0; i < wrongPassword; ++i) m_threads.emplace_back([this, port] { SendWrongPasswords(port); });
    }
    // The flag goes up before the joins, or the loops would not end. The waits inside them are
    // bounded, 100 ms in poll and 1 second in recv, so the threads notice it soon.
    ~HostileNeighbours() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    long long silentReconnects() const { return m_silentReconnects; }
    long long wrongAnswers() const { return m_wrongAnswers; }

private:
    void KeepSilentSockets(int port, int count) {
        std::vector<pollfd> fds;
        while (!m_stop) {
            // Tops the set up to count after closures. A failed connect leaves the loop and is
            // tried again on the next pass, after the poll.
            while (int(fds.size()) < count) {
                const int fd = Connect(port);
                if (fd < 0) break;
                fds.push_back({fd, POLLIN, 0});
                // Counts each socket opened, the first filling included, so 50 sockets that were
                // never closed still read as 50.
                ++m_silentReconnects;
            }
            // Nothing was sent, so an event here normally means that the server closed the
            // connection. The 100 ms limit lets the loop look at m_stop when nothing happens.
            poll(fds.data(), fds.size(), 100);
            for (std::size_t i = 0; i < fds.size();)
                if (fds[i].revents) {
                    close(fds[i].fd);
                    // The next entry moves into slot i, so i advances only in the other branch;
                    // advancing here as well would skip an entry.
                    fds.erase(fds.begin() + long(i));
                } else {
                    ++i;
                }
        }
        for (const pollfd& fd : fds) close(fd.fd);
    }
    void SendWrongPasswords(int port) {
        // The user name is the valid one and only the password is wrong, so the request gets as
        // far as a password comparison. It is the same each time and is built once.
        const std::string request = "GET /vb.htm?paratest=authority HTTP/1.1\r\nHost: x\r\nAuthorization: Basic " +
                                    Base64Encode(std::string(kUser) + ":wrong") + "\r\n\r\n";
        char buffer[4096];
        while (!m_stop) {
            const int fd = Connect(port);
            if (fd < 0) continue;
            // Bounds each recv to one second, so a connection the server leaves open or does not
            // answer cannot hold the thread, or the join in the destructor, for good.
            timeval timeout{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            // MSG_NOSIGNAL turns a write to an already closed connection into an error; the
            // default SIGPIPE would end the whole process, the server under test included. The
            // answer is read and dropped until the server closes or the timeout strikes.
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
                while (!m_stop && recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
            ++m_wrongAnswers;
            close(fd);
        }
    }

    // Shared between the worker threads and the main thread, which reads the counters while the
    // workers still run, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_silentReconnects{0};
    std::atomic<long long> m_wrongAnswers{0};
    std::vector<std::thread> m_threads;
};

// Medians of rate and p99 taken apart (each the middle of its own column).
WrkFigures MedianOf(const std::vector<WrkFigures>& runs) {
    std::vector<double> rates, p99s;
    for (const WrkFigures& run : runs) {
        rates.push_back(run.requestsPerSecond);
        p99s.push_back(run.p99Ms);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(p99s.begin(), p99s.end());
    WrkFigures median;
    median.requestsPerSecond = rates[rates.size() / 2];
    median.p99Ms = p99s[p99s.size() / 2];
    return median;
}

// Like Report, but without a body size, and compared with the same request on an undisturbed
// server instead of a static file.
void ReportBeside(const char* what, const WrkFigures& measured, const WrkFigures& alone) {
    std::printf("| %s | %.0f | %.2f | %.0f | %.2f | %.3f | %.1f |%s%s\n", what, measured.requestsPerSecond,
                measured.p99Ms, alone.requestsPerSecond, alone.p99Ms,
                alone.requestsPerSecond > 0 ? measured.requestsPerSecond / alone.requestsPerSecond : 0.0,
                alone.p99Ms > 0 ? measured.p99Ms / alone.p99Ms : 0.0, qPrintable(measured.errors),
                qPrintable(alone.errors));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument ends up as 1 and not as the
    // default.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int connections = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // Deletes the database and the web files when it goes out of scope. It is declared before the
    // server and so outlives it.
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    // Must come before the database is prepared: those calls are given no path of their own.
    SetProgramDirOverride(programDir);
    if (!PrepareDatabase(programDir) || !QDir().mkpath(programDir + "www")) {
        std::fprintf(stderr, "cannot prepare the database\n");
        return 1;
    }
    // Static files of the same size as each answer's body.
    const QByteArray exportText = QByteArray::fromStdString(DeviceListExport(DeviceListExportSettings()).Export(kUser));
    // A fixed text rather than a fetched answer: it carries the UserRight 255 given to the user in
    // PrepareDatabase and has to change along with it, or the two bodies would differ in size.
    const QByteArray authorityText("OK authority=255\r\n");
    WriteFile(programDir + "www/export.txt", exportText);
    WriteFile(programDir + "www/authority.txt", authorityText);

    HttpServer server(HttpServerServices::ForProgram([] { return 1; }));
    server.SetListenAddress("127.0.0.1");
    WebServerConfig config;
    // Port 0 lets the system pick a free one, so the real number is known only after Start and is
    // read from ListeningPort below.
    config.ListenPort = 0;
    config.HttpHomePath = programDir + "www/";
    if (!server.Start(config)) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.ListeningPort());
    const QString basic = QStringLiteral("Authorization: Basic ") +
                          QString::fromStdString(Base64Encode(std::string(kUser) + ":" + kPassword));

    std::printf("%d s per run, %d connections, 2 wrk threads, 5 server threads\n\n", seconds, connections);
    std::printf("| request | body bytes | req/s | p99 ms | static file req/s | static p99 ms | req/s ratio | p99 ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // Each request runs right before its static counterpart, with the same duration and connection
    // count, so the ratio depends less on the machine than the plain figures do.
    const WrkFigures authority = RunWrk(base + "/vb.htm?paratest=authority", basic, seconds, connections);
    const WrkFigures authorityFile = RunWrk(base + "/authority.txt", QString(), seconds, connections);
    Report("paratest=authority", int(authorityText.size()), authority, authorityFile);
    const WrkFigures exported =
        RunWrk(base + "/vb.htm?cmd=get&device=all&username=" + kUser, basic, seconds, connections);
    const WrkFigures exportFile = RunWrk(base + "/export.txt", QString(), seconds, connections);
    Report("export, 1,000 devices", int(exportText.size()), exported, exportFile);

    // Beside hostile neighbours: 4 correct clients (their check is remembered after the first).
    std::printf("\n| correct user check, 4 connections | req/s | p99 ms | alone req/s | alone p99 ms | req/s ratio | "
                "p99 ratio |\n|---|---|---|---|---|---|---|\n");
    const QString check = base + "/vb.htm?paratest=authority";
    std::vector<WrkFigures> alones, besides;
    long long silentReconnects = 0, wrongAnswers = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round measures alone first and beside the neighbours straight after, so a slow
        // drift of the machine touches both columns alike.
        alones.push_back(RunWrk(check, basic, seconds, 4));
        {
            // The inner block ends the neighbours, joining their threads and closing their
            // sockets, before the next round measures alone. The counters must be read inside it.
            HostileNeighbours neighbours(server.ListeningPort(), 50, 50);
            besides.push_back(RunWrk(check, basic, seconds, 4));
            silentReconnects += neighbours.silentReconnects();
            wrongAnswers += neighbours.wrongAnswers();
        }
        ReportBeside(qPrintable(QStringLiteral("round %1: beside 50 silent sockets and 50 wrong-password clients")
                                    .arg(round + 1)),
                     besides.back(), alones.back());
    }
    ReportBeside("median: beside 50 silent sockets and 50 wrong-password clients", MedianOf(besides), MedianOf(alones));
    std::printf("\nsilent sockets opened: %lld; wrong-password requests answered: %lld\n", silentReconnects,
                wrongAnswers);
    server.Stop();
    return 0;
}
