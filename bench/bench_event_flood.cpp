// Recorders that flood their event channels, against the same program beside a quiet recorder.
// Two copies of the real program run as processes of their own (ProgramMain, offscreen, logged
// in), each with armed recorders of the maker's private model and no window open, so each keeps
// its own event connections. In the first, VANTREL_BENCH_RECORDERS simulated recorders (default 1)
// of VANTREL_BENCH_CHANNELS channels each (default 1) flood their channels with alarm records of
// every kind, on and off in turn, with a share of garbage (SimEventFlood), and one more recorder
// stays quiet but for an alarm input raised and cleared every 2 s, on its channels in turn; the
// second program has one recorder that sends nothing but its pings. With VANTREL_BENCH_ALARM_RECORD=1
// every alarm's plan records, on streams whose device never answers, so alarm recordings start
// and end all the while. VANTREL_BENCH_QUIET_END_MS (below 1000) ends each quiet
// alarm that many milliseconds after its start rather than a second later, so its start and end
// can reach the program together. With VANTREL_BENCH_GARBAGE_VIDEO=1 as well, every
// recorder serves garbage video on its own RTSP port (H.264 framed as a camera frames it, random
// inside, at 25 pictures a second), so the alarm recordings connect, write and close for real; the
// quiet recorder's port serves the simulator's test picture, which its alarm recordings must keep.
// Measured on both, side by side: the UI thread's answer to a posted ping (every 100 ms, its worst
// and 99th percentile), resident memory, Log and Alarm rows and the database's bytes, the quiet
// recorder's alarms that reached the Alarm table (late rows are waited for up to 20 s, and the wait
// is told) and (with garbage video) the alarm recordings it got, and at the end, with the flood still running, the time from SIGTERM to the process's end;
// the machine's load average at the start and the end. The simulator runs as a session of its own
// (VANTREL_BENCH_SIM_SHARED_SESSION=1: in the benchmark's); with VANTREL_BENCH_SPLIT_CORES=1 it
// keeps to the upper half of the cores and the programs to the lower half. VANTREL_BENCH_KEEP=1 keeps both programs'
// folders (database, record files) for a look afterwards.
//   build/bench/bench_event_flood [seconds, default 600] [records a second, 0 (default): as fast as
//   the connection takes them] [garbage percent, default 5]
#include "foundation/MyMessageBox.h"
#include "platform/ProgramDir.h"
#include "shell/startup/ProgramMain.h"
#include "bench_installation.h"
#include "bench_program.h"
#include "bench_simdevice.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <sqlite3.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The child's side: posts a ping to the UI thread every 100 ms and prints how long it took to
// run; one still waiting is printed once a second with its time so far, so a frozen thread shows.
void PingUiThread(std::FILE* out) {
    while (!QCoreApplication::instance()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (;;) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        auto done = std::make_shared<std::atomic<bool>>(false);
        const Clock::time_point posted = Clock::now();
        QMetaObject::invokeMethod(app, [done] { *done = true; }, Qt::QueuedConnection);
        double lastTold = 0;
        while (!*done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (MsSince(posted) - lastTold >= 1000) {
                lastTold = MsSince(posted);
                std::fprintf(out, "ping %.1f\n", lastTold);
                std::fflush(out);
            }
        }
        std::fprintf(out, "ping %.1f\n", MsSince(posted));
        std::fflush(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int RunProgram(char* program, const QString& dir) {
    SetProgramDirOverride(dir);
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    // A file of its own: the program's start-up takes over the standard streams.
    std::FILE* pings = std::fopen((dir + "pings.txt").toLocal8Bit().constData(), "w");
    if (!pings) return 1;
    std::thread(PingUiThread, pings).detach();
    char noSplash[] = "--nosplash";
    char* args[] = {program, noSplash, nullptr};
    return ProgramMain(2, args, BenchAppSeams());
}

QByteArray GetBody(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) answer += socket.readAll();
    answer += socket.readAll();
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

QJsonObject SimEventsState(quint16 port) { return QJsonDocument::fromJson(GetBody(port, "/sim/events")).object(); }

int EnvInt(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : std::max(0, value.toInt());
}

// The recorders as the simulator serves them: HTTP (CGI and events) and, with garbage video, RTSP.
struct Recorders {
    std::vector<quint16> httpPorts;
    std::vector<quint16> rtspPorts;  // empty without garbage video
};

// Armed recorders of the private model, one per HTTP port, each with `channels` channels whose
// alarms of every kind ask for the row and, when `alarmRecord`, a 5 s alarm recording. Recorder i
// streams from its RTSP port when it has one, else answers no stream (its port 20000 + i is closed).
bool PrepareInstallation(QTemporaryDir& dir, const Recorders& recorders, int channels, bool alarmRecord,
                         QString& database) {
    const std::vector<quint16>& httpPorts = recorders.httpPorts;
    if (!BuildBenchInstallation(dir, 0, 0, {"LanTable.xml", "Table.xml", "Systemcfg.xml", "Verinfo.ini"})) return false;
    bool ok = ExecuteSQL("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values ('admin', 'x', 32767, 1)") &&
              ExecuteSQL("update Trigger set AlarmSound = 0, AlarmRec = ?, AlarmRecTime = 5, AlarmPreview = 0, Preset = 0"
                         " where ID = 1",
                         {alarmRecord ? 1 : 0});
    for (std::size_t i = 0; ok && i < httpPorts.size(); ++i) {
        ok = ExecuteSQL("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName, LoginPsw,"
                        " ChannelNum, DevModel, IsDefence) values (1, 1, ?, '127.0.0.1', ?, ?, 'admin', 'bench', ?, 3, 1)",
                        {QStringLiteral("Bench %1").arg(i + 1),
                         recorders.rtspPorts.empty() ? int(20000 + i) : int(recorders.rtspPorts[i]), httpPorts[i], channels});
        for (int ch = 1; ok && ch <= channels; ++ch)
            ok = ExecuteSQL("insert into ChannelMng (DevID, ChNo, ChName, TriggerID_md, TriggerID_input, TriggerID_vlost)"
                            " values (?, ?, ?, 1, 1, 1)",
                            {int(i + 1), ch, QStringLiteral("Bench %1-%2").arg(i + 1).arg(ch)});
    }
    database = Database::Shared().Path();
    Database::Shared().Close();
    // The skin and sounds the program loads at start, as they lie beside the built program.
    for (const char* folder : {"Skin", "Sound"})
        if (!QFile::link(QCoreApplication::applicationDirPath() + "/../" + folder, dir.path() + "/" + folder))
            return false;
    return ok;
}

long long CountRows(const QString& database, const char* table, const std::string& where = {}) {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("select count(*) from ") + table + (where.empty() ? "" : " where " + where);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

double ResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

struct Program {
    explicit Program(const char* label) : name(label) {}

    const char* name;
    QProcess sim;
    quint16 simPort = 0;            // the first recorder's
    std::vector<quint16> httpPorts;  // every recorder's, the quiet one last
    QTemporaryDir dir;
    QString database;
    QProcess process;
    QByteArray partLine;
    qint64 pingBytesRead = 0;
    std::vector<double> pings;  // every answered ping, and the still-waiting ones as told
    double startMb = 0, endMb = 0, peakMb = 0;
    long long startLog = 0, endLog = 0, startAlarm = 0, endAlarm = 0;
    qint64 startBytes = 0, endBytes = 0;
    double sigtermMs = 0;

    qint64 Bytes() const { return QFileInfo(database).size() + QFileInfo(database + "-wal").size(); }
    void ReadPings(bool keep) {
        QFile file(dir.path() + "/pings.txt");
        if (file.open(QIODevice::ReadOnly) && file.seek(pingBytesRead)) {
            const QByteArray more = file.readAll();
            pingBytesRead += more.size();
            partLine += more;
        }
        int end;
        while ((end = partLine.indexOf('\n')) >= 0) {
            const QByteArray line = partLine.left(end);
            partLine.remove(0, end + 1);
            if (keep && line.startsWith("ping ")) pings.push_back(line.mid(5).toDouble());
        }
    }
};

bool SimulatorSharesSession() { return qEnvironmentVariableIntValue("VANTREL_BENCH_SIM_SHARED_SESSION") != 0; }

// VANTREL_BENCH_SPLIT_CORES=1: the simulator keeps to the upper half of the cores and the programs
// to the lower half, as devices on machines of their own would take none of the program's.
bool CoresSplit() { return qEnvironmentVariableIntValue("VANTREL_BENCH_SPLIT_CORES") != 0; }
int Cores() { return std::max(2, static_cast<int>(std::thread::hardware_concurrency())); }

// Run in a child before it starts (so it only makes system calls): keeps it, and every thread it
// makes, to one half of the `cores`.
void KeepToHalfOfTheCores(bool upper, int cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core = upper ? cores / 2 : 0; core < (upper ? cores : cores / 2); ++core) CPU_SET(core, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// One simdevice process with `count` recorders of `channels` channels, each with garbage video on
// an RTSP port of its own when asked, but for the last when `lastShowsPicture`: its RTSP port
// serves the simulator's test picture; their ports, none when it did not start.
Recorders StartRecorders(QProcess& sim, int count, int channels, bool garbageVideo, bool lastShowsPicture) {
    QStringList arguments;
    for (int i = 1; i <= count; ++i) {
        const bool garbage = garbageVideo && !(lastShowsPicture && i == count);
        arguments << "--device"
                  << QStringLiteral("name=r%1,kind=nvr,channels=%2,user=admin,password=bench").arg(i).arg(channels) +
                         (garbage ? QStringLiteral(",rtsp=0,video=garbage,seed=%1").arg(i)
                                  : garbageVideo ? QStringLiteral(",rtsp=0") : QString());
    }
    Recorders recorders;
    // The recorders stand for machines of their own, which take none of the program's cores. Here
    // they share the cores, so they run as a session of their own, as another user's program would:
    // the kernel then shares the cores between the sessions, not between the simulator's hundreds of
    // busy threads and the program's UI thread. VANTREL_BENCH_SIM_SHARED_SESSION=1 keeps them in the
    // benchmark's session, where the UI thread waits its turn behind every one of them.
    const bool ownSession = !SimulatorSharesSession(), split = CoresSplit();
    const int cores = Cores();
    sim.setChildProcessModifier([ownSession, split, cores] {
        if (ownSession) ::setsid();
        if (split) KeepToHalfOfTheCores(true, cores);
    });
    const bool ready = StartSimulator(sim, arguments, 60000, [&](const QByteArray& line) {
        const auto port = [&line] { return quint16(line.mid(line.lastIndexOf('=') + 1).toUInt()); };
        if (line.startsWith("DEVICE ")) recorders.httpPorts.push_back(port());
        if (line.startsWith("RTSP ")) recorders.rtspPorts.push_back(port());
    });
    const bool whole = int(recorders.httpPorts.size()) == count &&
                       int(recorders.rtspPorts.size()) == (garbageVideo ? count : 0);
    return ready && whole ? recorders : Recorders{};
}

// The machine's load average over the last minute.
double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').first().toDouble() : -1;
}

// Alarm recordings in the program's folder: the record files whose folder names the device, or
// every device's when none is named.
int AlarmRecordings(const QString& folder, const QString& deviceName = {}) {
    int files = 0;
    for (QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/Alarm/")) && (deviceName.isEmpty() || path.contains('/' + deviceName + '('))) ++files;
    }
    return files;
}

bool Start(Program& p, const char* self, int recorders, int channels, bool alarmRecord, bool garbageVideo,
           bool quietLast) {
    const Recorders started = StartRecorders(p.sim, recorders, channels, garbageVideo, quietLast);
    p.httpPorts = started.httpPorts;
    if (p.httpPorts.empty() || !PrepareInstallation(p.dir, started, channels, alarmRecord, p.database)) {
        std::fprintf(stderr, "%s: simdevice or installation failed\n", p.name);
        return false;
    }
    p.simPort = p.httpPorts.front();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), p.dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), p.dir.path());
    p.process.setProcessEnvironment(environment);
    p.process.setProcessChannelMode(QProcess::SeparateChannels);
    p.process.setStandardErrorFile(p.dir.path() + "/program.err");
    if (CoresSplit()) p.process.setChildProcessModifier([cores = Cores()] { KeepToHalfOfTheCores(false, cores); });
    p.process.start(QString::fromLocal8Bit(self), {QStringLiteral("--program"), p.dir.path() + "/"});
    return p.process.waitForStarted(10000);
}

// The program's own event connection stands once its recorder counts a client.
bool WaitConnected(Program& p) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        p.ReadPings(false);
        if (p.process.state() != QProcess::Running) {
            std::fprintf(stderr, "%s: the program ended (%d); its errors are in %s/program.err\n", p.name,
                         p.process.exitCode(), qPrintable(p.dir.path()));
            p.dir.setAutoRemove(false);
            return false;
        }
        const bool all = std::all_of(p.httpPorts.begin(), p.httpPorts.end(), [](quint16 port) {
            return SimEventsState(port).value(QStringLiteral("clients")).toInt() > 0;
        });
        if (all) return true;
        QThread::msleep(200);
    }
    return false;
}

void EndWithSigterm(Program& p) {
    const Clock::time_point sent = Clock::now();
    ::kill(static_cast<pid_t>(p.process.processId()), SIGTERM);
    if (!p.process.waitForFinished(60000)) {
        p.process.kill();
        p.process.waitForFinished(5000);
    }
    p.sigtermMs = MsSince(sent);
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void Report(const Program& p, double seconds) {
    std::printf("%-6s ping p50 %.1f ms p99 %.1f ms max %.1f ms (%zu pings) | memory %.0f -> %.0f MB (peak %.0f) |"
                " Log +%lld rows (%.1f/s), Alarm +%lld rows | database +%.2f MB | SIGTERM to exit %.0f ms\n",
                p.name, Percentile(p.pings, 0.5), Percentile(p.pings, 0.99), Percentile(p.pings, 1.0), p.pings.size(),
                p.startMb, p.endMb, p.peakMb, p.endLog - p.startLog, (p.endLog - p.startLog) / seconds,
                p.endAlarm - p.startAlarm, (p.endBytes - p.startBytes) / 1e6, p.sigtermMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--program") return RunProgram(argv[0], QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    const int rate = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    const int garbage = argc > 3 ? std::clamp(atoi(argv[3]), 0, 100) : 5;

    const int recorders = std::max(1, EnvInt("VANTREL_BENCH_RECORDERS", 1));
    const int channels = std::clamp(EnvInt("VANTREL_BENCH_CHANNELS", 1), 1, 64);
    const bool alarmRecord = EnvInt("VANTREL_BENCH_ALARM_RECORD", 0) != 0;
    const bool garbageVideo = EnvInt("VANTREL_BENCH_GARBAGE_VIDEO", 0) != 0;
    const int quietEndMs = std::min(EnvInt("VANTREL_BENCH_QUIET_END_MS", 1000), 1000);
    const double loadAtStart = LoadAverage();

    Program flood("flood"), idle("idle");
    if (!Start(flood, argv[0], recorders + 1, channels, alarmRecord, garbageVideo, true) ||
        !Start(idle, argv[0], 1, 1, alarmRecord, garbageVideo, false))
        return 1;
    for (Program* p : {&flood, &idle})
        if (!WaitConnected(*p)) {
            std::fprintf(stderr, "%s: the program's event connection did not stand\n", p->name);
            return 1;
        }
    for (Program* p : {&flood, &idle}) {
        p->ReadPings(false);
        p->startMb = p->peakMb = ResidentMb(p->process.processId());
        p->startLog = CountRows(p->database, "Log");
        p->startAlarm = CountRows(p->database, "Alarm");
        p->startBytes = p->Bytes();
    }
    const QByteArray floodAsk = "/sim/flood?kinds=motion,videolost,alarmin,event201,event301&on=both&rate=" +
                                QByteArray::number(rate) + "&garbage=" + QByteArray::number(garbage);
    for (int i = 0; i < recorders; ++i)
        if (!Get(flood.httpPorts[i], floodAsk)) {
            std::fprintf(stderr, "the flood did not start\n");
            return 1;
        }
    const quint16 quiet = flood.httpPorts.back();
    const std::string quietRows = "DETAIL like 'Bench " + std::to_string(recorders + 1) + "(%'";
    const long long quietBefore = CountRows(flood.database, "Alarm", quietRows);
    const QString quietName = QStringLiteral("Bench %1").arg(recorders + 1);
    int quietRaised = 0;
    std::printf("%d recorders x %d channels flooding %s records a second each, %d %% garbage, alarm recordings %s%s,"
                " for %d s\n",
                recorders, channels, rate ? QByteArray::number(rate).constData() : "as many", garbage,
                alarmRecord ? "on" : "off", garbageVideo ? " of garbage video" : " of closed ports", seconds);
    const Clock::time_point began = Clock::now();
    const int tellEvery = std::max(1, seconds / 10);
    for (int second = 1; second <= seconds; ++second) {
        // The quiet recorder's alarm input: raised in even seconds, cleared in odd ones, each time
        // on its next channel, so the program's 10 s repeat filter keeps none of them back.
        const int quietChannel = 1 + (second / 2) % channels;
        const QByteArray quietAlarm = "/sim/alarm?ch=" + QByteArray::number(quietChannel) + "&kind=alarmin&on=";
        if (second % 2 == 0 && second + 1 < seconds && quietRaised < channels) {
            if (Get(quiet, quietAlarm + "1")) ++quietRaised;
            if (quietEndMs < 1000) {
                QThread::msleep(static_cast<unsigned long>(quietEndMs));
                Get(quiet, quietAlarm + "0");
            }
        } else if (second % 2 == 1 && quietEndMs >= 1000) {
            Get(quiet, quietAlarm + "0");
        }
        while (MsSince(began) < second * 1000.0) {
            for (Program* p : {&flood, &idle}) p->ReadPings(true);
            QThread::msleep(20);
        }
        for (Program* p : {&flood, &idle}) p->peakMb = std::max(p->peakMb, ResidentMb(p->process.processId()));
        if (second % tellEvery == 0 || second == seconds)
            std::printf("%4d s: flood %.0f MB, %lld Log rows, ping max %.0f ms | idle %.0f MB, %lld Log rows\n", second,
                        ResidentMb(flood.process.processId()), CountRows(flood.database, "Log"),
                        Percentile(flood.pings, 1.0), ResidentMb(idle.process.processId()),
                        CountRows(idle.database, "Log"));
        std::fflush(stdout);
    }
    long long sent = 0;
    for (int i = 0; i < recorders; ++i)
        sent += SimEventsState(flood.httpPorts[i]).value(QStringLiteral("flooded")).toInteger();
    // The last alarms' rows may still be on their way behind a busy UI thread: a row late is told
    // apart from a row lost by waiting up to kLateRowsMs for them, with the flood still running.
    constexpr int kLateRowsMs = 20000;
    const Clock::time_point loopEnd = Clock::now();
    long long quietHeard = CountRows(flood.database, "Alarm", quietRows) - quietBefore;
    while (quietHeard < quietRaised && MsSince(loopEnd) < kLateRowsMs) {
        QThread::msleep(100);
        quietHeard = CountRows(flood.database, "Alarm", quietRows) - quietBefore;
    }
    const double lastRowMs = MsSince(loopEnd);
    const double loadAtEnd = LoadAverage();
    for (Program* p : {&flood, &idle}) {
        p->ReadPings(true);
        p->endMb = ResidentMb(p->process.processId());
        p->endLog = CountRows(p->database, "Log");
        p->endAlarm = CountRows(p->database, "Alarm");
        p->endBytes = p->Bytes();
    }
    // The flood goes on while the flooded program is told to end.
    for (Program* p : {&flood, &idle}) EndWithSigterm(*p);
    for (int i = 0; i < recorders; ++i) Get(flood.httpPorts[i], "/sim/flood?stop=1");
    for (Program* p : {&flood, &idle}) {
        p->sim.terminate();
        p->sim.waitForFinished(10000);
    }

    std::printf("records sent by the flooding recorders: %lld (%.0f a second)\n", sent, sent / double(seconds));
    std::printf("quiet recorder's alarm inputs in the Alarm table: %lld of %d (%s %.0f ms after the last second)\n",
                quietHeard, quietRaised, quietHeard < quietRaised ? "still missing" : "all in", lastRowMs);
    if (alarmRecord && garbageVideo)
        std::printf("quiet recorder's alarm recordings: %d of %d; every recorder's: %d\n",
                    AlarmRecordings(flood.dir.path(), quietName), quietRaised, AlarmRecordings(flood.dir.path()));
    if (EnvInt("VANTREL_BENCH_KEEP", 0))
        for (Program* p : {&flood, &idle}) {
            p->dir.setAutoRemove(false);
            std::printf("%s program's folder kept: %s\n", p->name, qPrintable(p->dir.path()));
        }
    std::printf("load average (1 min) at the start %.1f, at the end %.1f, on %d cores; the simulator in %s\n",
                loadAtStart, loadAtEnd, QThread::idealThreadCount(),
                SimulatorSharesSession() ? "the benchmark's session" : "a session of its own");
    if (CoresSplit()) std::printf("cores split: the simulator on the upper half, the programs on the lower half\n");
    Report(flood, seconds);
    Report(idle, seconds);
    const double idleMax = std::max(1.0, Percentile(idle.pings, 1.0));
    std::printf("ratio flood / idle ping max %.2f, memory growth %+.0f MB against %+.0f MB, SIGTERM %.0f ms against %.0f ms\n",
                Percentile(flood.pings, 1.0) / idleMax, flood.endMb - flood.startMb, idle.endMb - idle.startMb,
                flood.sigtermMs, idle.sigtermMs);
    return 0;
}
