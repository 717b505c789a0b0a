#pragma once
// Shared by the live-media benchmarks: the simulated device as a child process,
// ffmpeg runs as the baseline, and CPU and memory readings of this process.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <algorithm>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

inline double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
inline double SelfCpuSeconds() { return CpuSeconds(RUSAGE_SELF); }
inline double ChildrenCpuSeconds() { return CpuSeconds(RUSAGE_CHILDREN); }

// Resident memory of a process in kB ("self" for this one), from /proc.
inline long ResidentKb(const QString& pid = "self") {
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets the event loop run (painting included) for the given time, sleeping
// while there is nothing to do, so the wait itself costs no CPU.
inline void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A size of the run from the environment (VANTREL_BENCH_SECONDS and the like).
inline int EnvInt(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class SimDevice {
public:
    SimDevice(int channels, const QString& mainSize) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + "/../simrtsp",
                        {"--port", "0", "--channels", QString::number(channels), "--user", "admin", "--password",
                         "bench", "--main", mainSize, "--sub", "352x288"});
        if (!m_process.waitForStarted(10000)) return;
        while (m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                m_port = line.mid(6).toInt();
                return;
            }
        }
    }
    ~SimDevice() {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    std::string url(int channel) const {
        return "rtsp://admin:bench@127.0.0.1:" + std::to_string(m_port) + "/ch" + std::to_string(channel) + "/0";
    }
    bool command(const QString& line) {
        m_process.write((line + "\n").toUtf8());
        do {
            while (m_process.canReadLine())
                if (m_process.readLine().trimmed() == ("OK " + line).toUtf8()) return true;
        } while (m_process.waitForReadyRead(10000));
        return false;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// Runs one ffmpeg per URL with the given arguments around "-i URL" and waits for
// all; returns the CPU seconds they used. While they run, sample() is called with
// their process ids once, about a second in.
template <typename Sample>
double RunFfmpegs(const std::vector<std::string>& urls, const QStringList& before, const QStringList& after,
                  Sample sample) {
    const double startCpu = ChildrenCpuSeconds();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const std::string& url : urls) {
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args = QStringList{"-nostdin", "-v", "fatal"} + before + QStringList{"-i", QString::fromStdString(url)} + after;
        run->start("ffmpeg", args);
        runs.push_back(std::move(run));
    }
    RunFor(1500);
    std::vector<QString> pids;
    for (auto& run : runs) pids.push_back(QString::number(run->processId()));
    sample(pids);
    for (auto& run : runs) run->waitForFinished(120000);
    return ChildrenCpuSeconds() - startCpu;
}

}  // namespace bench
