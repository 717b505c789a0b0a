// A day's work in an hour: the real program, headless, with 16 channels of a simulated recorder
// live in the grid and recording on the all-day schedule, across a midnight (the program's clock
// starts shortly before it), while the recorder drops one channel's stream every 30 s and raises
// a motion alarm every 10 s. Every stretch it prints what an operator's machine would show
// drifting: resident memory, threads, open descriptors, CPU, pictures painted, record files
// closed and their length against the wall time, alarms raised against Alarm rows, reconnect
// times. Not a test: run it by hand.
//   bench_soak [--quick]          60 minutes in 5-minute stretches; --quick: 5 in 1-minute ones
//   VANTREL_SOAK_MINUTES, VANTREL_SOAK_STRETCH_S, VANTREL_SOAK_CHANNELS override the sizes;
//   VANTREL_SOAK_SECONDS, the whole length in seconds, overrides the minutes.
#include "bench_live_support.h"
#include "common/MediaFileFacts.h"
#include "common/OpenDescriptors.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/Drives.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/TChildView.h"
#include "shell/startup/CVantrelApp.h"

extern "C" {
#include <libavutil/log.h>
}
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

using namespace bench;

namespace {

constexpr int kDropEveryS = 30;
constexpr int kDropLengthS = 3;
constexpr int kAlarmEveryS = 10;

struct Sizes {
    int minutes = 60;
    int seconds = 3600;
    int stretchSeconds = 300;
    int channels = 16;
};

Sizes SizesFrom(const QStringList& args) {
    Sizes s;
    if (args.contains("--quick")) {
        s.minutes = 5;
        s.stretchSeconds = 60;
    }
    s.minutes = EnvInt("VANTREL_SOAK_MINUTES", s.minutes);
    s.seconds = EnvInt("VANTREL_SOAK_SECONDS", s.minutes * 60);
    s.stretchSeconds = EnvInt("VANTREL_SOAK_STRETCH_S", s.stretchSeconds);
    s.channels = std::clamp(EnvInt("VANTREL_SOAK_CHANNELS", s.channels), 1, 16);
    return s;
}

long ProcCount(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}


// The program's rows, as the device dialogs would have entered them at the first start: one
// armed recorder of the private model (its alarms come over the event channel) whose channels
// record on the all-day schedule 1 and raise trigger 1 on motion.
void InsertRecorder(int rtspPort, quint16 httpPort, int channels, std::vector<qint64>* channelIds) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                      {QStringLiteral("Soak")});
    const qint64 dvr = ExecuteInsert(
        QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, HttpPort, nType, ChannelNum, DevModel,"
                       " LoginName, LoginPsw, IsDefence) values (?,?,?,?,?,1,?,3,?,?,1)"),
        {area, QStringLiteral("Soak recorder"), QStringLiteral("127.0.0.1"), rtspPort, httpPort, channels,
         QStringLiteral("admin"), QStringLiteral("secret")});
    for (int ch = 1; ch <= channels; ++ch)
        channelIds->push_back(ExecuteInsert(
            QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType, StreamType,"
                           " RecScheduleID, TriggerID_md) values (?,?,?,1,1,0,1,1)"),
            {dvr, ch, QStringLiteral("Soak %1").arg(ch)}));
    ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                 " (?, 'x', '1', '32767')"),
                  {QStringLiteral("first")});
}

bool CopyProgramFiles(const TempProgramDir& dir) {
    for (const char* name : {"LanTable.xml", "Table.xml", "SysConfig_ENU.sql", "Systemcfg.xml", "Verinfo.ini"})
        if (!QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name))) return false;
    for (const char* folder : {"Skin", "Sound"})
        if (!QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/") + folder, dir.file(folder))) return false;
    return true;
}

// Record files by path with their size; the ones that stopped growing since the last look are closed.
struct RecordFiles {
    QString root;
    std::map<QString, qint64> sizes;
    std::set<QString> checked;
    double closedSeconds = 0;
    int closed = 0;
    int unreadable = 0;

    void look() {
        std::map<QString, qint64> now;
        QDirIterator it(root, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            now[path] = QFileInfo(path).size();
        }
        for (const auto& [path, size] : now) {
            auto before = sizes.find(path);
            if (before == sizes.end() || before->second != size || checked.count(path)) continue;
            checked.insert(path);  // unchanged for a whole stretch: the recorder closed it
            const MediaFileFacts facts = ReadMediaFile(path);
            if (!facts.opened || facts.videoPackets <= 0) ++unreadable;
            ++closed;
            closedSeconds += facts.videoPackets / 25.0;
        }
        sizes = std::move(now);
    }

    // Once the program has ended every file is closed: the whole recorded length and the files
    // FFmpeg cannot read.
    std::pair<double, int> everything() const {
        double seconds = 0;
        int bad = 0;
        QDirIterator it(root, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const MediaFileFacts facts = ReadMediaFile(it.next());
            if (!facts.opened || facts.videoPackets <= 0) ++bad;
            seconds += facts.videoPackets / 25.0;
        }
        return {seconds, bad};
    }
};

struct Reconnects {
    std::vector<double> ms;
    std::map<int, std::chrono::steady_clock::time_point> waiting;  // window -> when its stream came back
    void pictureIn(int window) {
        auto found = waiting.find(window);
        if (found == waiting.end()) return;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - found->second).count());
        waiting.erase(found);
    }
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const Sizes sizes = SizesFrom(qt.arguments());

    SimRtspProcess rtsp(sizes.channels, "admin", "secret", "640x360", "352x288");
    SimDeviceProcess events;
    if (!rtsp.isReady() ||
        !events.start({QStringLiteral("name=soak,kind=nvr,channels=%1,user=admin,password=secret").arg(sizes.channels)})) {
        std::fprintf(stderr, "the simulated recorder did not start: %s\n", qPrintable(events.errorString()));
        return 1;
    }
    TempProgramDir dir;
    if (!CopyProgramFiles(dir)) return 1;
    ReloadDriveMap();
    DiskServer().SetFreeSpaceFn([](QChar) { return uint64_t(1) << 20; });
    int boxes = 0;
    MyMessageBox::SetAnswerFunction([&boxes](const QString& text, const QString&, unsigned) {
        ++boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });
    CMainFrame::SetExitDialog([](QWidget*) { return IDOK; });
    // The program's clock starts two minutes before midnight, so every channel's file is closed
    // and the next day's begun within the first stretch.
    const int64_t startMs = QDateTime::currentMSecsSinceEpoch();
    const QDateTime beforeMidnight(QDate(2026, 12, 14), QTime(23, 58, 0));
    const int64_t offset = beforeMidnight.toMSecsSinceEpoch() - startMs;
    SetClockSource([offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });

    std::vector<qint64> channelIds;
    AppSeams seams;
    seams.runLogin = [] {
        CurrentUser().name = QStringLiteral("admin");
        CurrentUser().userId = 1;
        CurrentUser().userRight = 0x7FFF;
        return IDOK;
    };
    seams.runRegister = [&] {
        InsertRecorder(rtsp.port(), events.httpPort("soak"), sizes.channels, &channelIds);
        CurrentUser().name = QStringLiteral("first");
        CurrentUser().userId = 1;
        CurrentUser().userLevel = 1;
        CurrentUser().userRight = 0x7FFF;
        return IDOK;
    };
    auto app = std::make_unique<CVantrelApp>(seams);
    if (!app->InitInstance({"vantrel", "--nosplash"}) || !app->GetMainWnd()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    CMainFrame* frame = app->GetMainWnd();
    frame->SetDateSource([offset] { return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offset).date(); });
    frame->showNormal();
    frame->resize(1280, 800);
    CVideoMngDlg& grid = frame->View()->Grid();
    grid.ChangeLayout(16, 0);
    std::vector<long> pictures(size_t(sizes.channels), 0);
    Reconnects reconnects;
    for (int i = 0; i < sizes.channels; ++i) {
        QObject::connect(grid.GetWnd(i)->VideoArea(), &VideoSurface::frameArrived, [&, i] {
            ++pictures[size_t(i)];
            reconnects.pictureIn(i);
        });
        grid.PlayChannelInWindow(int(channelIds[size_t(i)]), i);
    }

    RecordFiles files;
    files.root = ToNativePath(QStringLiteral("C:\\VOV\\Record"));
    int alarmsRaised = 0;
    int nextDrop = 0, nextAlarm = 0;
    std::printf("stretch_end_s,rss_mb,threads,fds,cpu_cores,pictures_per_stream_s,files_closed,closed_length_s,"
                "unreadable,alarms_raised,alarm_rows,reconnects,reconnect_max_ms,reconnect_p99_ms,boxes\n");
    const auto began = std::chrono::steady_clock::now();
    auto elapsedS = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    double stretchCpu = SelfCpuSeconds();
    long stretchPictures = 0;
    for (int stretchEnd = sizes.stretchSeconds; stretchEnd <= sizes.seconds; stretchEnd += sizes.stretchSeconds) {
        while (elapsedS() < stretchEnd) {
            const int now = int(elapsedS());
            if (now >= nextDrop) {
                const int channel = (nextDrop / kDropEveryS) % sizes.channels + 1;
                rtsp.stopChannel(channel);
                RunFor(kDropLengthS * 1000);
                rtsp.startChannel(channel);
                reconnects.waiting[channel - 1] = std::chrono::steady_clock::now();
                nextDrop += kDropEveryS;
            }
            if (now >= nextAlarm) {
                const int channel = (nextAlarm / kAlarmEveryS) % sizes.channels + 1;
                events.get("soak", QStringLiteral("/sim/alarm?ch=%1&kind=motion&on=1").arg(channel));
                RunFor(500);
                events.get("soak", QStringLiteral("/sim/alarm?ch=%1&kind=motion&on=0").arg(channel));
                ++alarmsRaised;
                nextAlarm += kAlarmEveryS;
            }
            RunFor(200);
        }
        files.look();
        long totalPictures = 0;
        for (long n : pictures) totalPictures += n;
        const double cpu = SelfCpuSeconds();
        LogServer().Flush();  // the stretch's Alarm rows, those the writer has not reached yet too
        std::printf("%d,%.1f,%ld,%ld,%.2f,%.1f,%d,%.0f,%d,%d,%d,%zu,%.0f,%.0f,%d\n", stretchEnd,
                    double(ResidentKb()) / 1024.0, ProcCount("Threads:"), long(OpenDescriptors()),
                    (cpu - stretchCpu) / sizes.stretchSeconds,
                    double(totalPictures - stretchPictures) / (double(sizes.channels) * sizes.stretchSeconds),
                    files.closed, files.closedSeconds, files.unreadable, alarmsRaised,
                    GetRecordCount(QStringLiteral("select * from Alarm"), {}), reconnects.ms.size(),
                    reconnects.ms.empty() ? 0.0 : *std::max_element(reconnects.ms.begin(), reconnects.ms.end()),
                    Percentile(reconnects.ms, 0.99), boxes);
        std::fflush(stdout);
        stretchCpu = cpu;
        stretchPictures = totalPictures;
    }
    g_bCloseWithoutConfirm = 1;
    frame->close();
    app->ExitInstance();
    app.reset();
    SetClockSource({});
    // Each drop takes its channel off the air for kDropLengthS and the reconnect after it.
    const double ranS = elapsedS();
    double dropS = double(nextDrop / kDropEveryS) * kDropLengthS;
    for (double ms : reconnects.ms) dropS += ms / 1000.0;
    const auto [recordedS, bad] = files.everything();
    const double expectedS = ranS * sizes.channels - dropS;
    std::printf("recorded %.0f s of %.0f channel-seconds on the air (%.2f %%), %d files FFmpeg cannot read\n",
                recordedS, expectedS, 100.0 * recordedS / expectedS, bad);
    return 0;
}
