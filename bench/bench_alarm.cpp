// Latency of the whole road of an alarm: from the moment the simulated device is asked to raise
// a motion alarm (a control request on its HTTP port) to the moment the program has committed
// the alarm's row to table Alarm. The program runs in this process as it starts for an operator
// (database, main frame, alarm-linkage worker, device libraries); the channel's plan asks for
// nothing but the row, so the figure is the road itself. Baseline in the same run: the control
// request's round trip alone (GET /sim/events), as bench_event_latency measures it. The
// channel's pictures come from the simulated RTSP server, as they do for the program's recorders.
//   build/bench/bench_alarm [rounds, default 100]
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"
#include "bench_installation.h"
#include "bench_live_support.h"
#include "bench_program.h"
#include "bench_simdevice.h"
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// One armed device of the maker's private model with one channel whose motion plan (1) asks
// for nothing beyond the Alarm row. Its alarms come over the event channel of the simulated
// recorder (httpPort), its stream from the simulated RTSP server (rtspPort).
bool PrepareInstallation(QTemporaryDir& dir, quint16 httpPort, int rtspPort) {
    if (!BuildBenchInstallation(dir, 0, 0, {"LanTable.xml", "Table.xml", "Systemcfg.xml", "Verinfo.ini"})) return false;
    const bool ok =
        ExecuteSQL("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values ('admin', 'x', 32767, 1)") &&
        ExecuteSQL("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName, LoginPsw,"
                   " ChannelNum, DevModel, IsDefence) values (1, 1, 'Bench', '127.0.0.1', ?, ?, 'admin', 'bench', 1, 3, 1)",
                   {rtspPort, httpPort}) &&
        ExecuteSQL("insert into ChannelMng (DevID, ChNo, ChName, TriggerID_md) values (1, 1, 'Bench 1', 1)") &&
        ExecuteSQL("update Trigger set AlarmSound = 0, AlarmRec = 0, AlarmPreview = 0, Preset = 0 where ID = 1");
    Database::Shared().Close();
    return ok;
}

int AlarmRows() { return GetRecordCount(QStringLiteral("select ID from Alarm")); }

// Lets the program run until the Alarm table holds `rows` rows.
bool WaitRows(int rows) {
    QDeadlineTimer deadline(10000);
    while (AlarmRows() < rows) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 100;
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    QProcess sim;
    const quint16 port = StartSimDevice(sim);
    bench::SimDevice rtsp(1, QStringLiteral("640x360"));
    QTemporaryDir dir;
    if (!port || !rtsp.port() || !PrepareInstallation(dir, port, rtsp.port())) {
        std::fprintf(stderr, "simdevice or installation failed\n");
        return 1;
    }
    ReloadDriveMap();
    CVantrelApp app(BenchAppSeams());
    if (!app.InitInstance({"vantrel", "--nosplash"})) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    // The worker lets one alarm of a device and kind through per 10 s of this clock.
    std::atomic<int64_t> monotonic{0};
    ActionServer().SetClock([&] { return monotonic.load(); });
    std::vector<CIDevice*> channels;
    app.m_pDeviceCache->GetAllDevices(0, channels);
    CIDevice* channel = nullptr;
    for (CIDevice* object : channels)
        if (object->GetType() == DEV_CHANNEL) channel = object;
    if (!channel || channel->StartLiveView(nullptr, nullptr) != 1) {
        std::fprintf(stderr, "channel did not connect\n");
        return 1;
    }

    // The first alarm also waits for the event connection to stand.
    QDeadlineTimer ready(15000);
    while (!ready.hasExpired() && AlarmRows() == 0) {
        Get(port, "/sim/alarm?ch=1&kind=motion&on=1");
        WaitRows(1);
    }
    // Rounds switch the alarm off and on; the program acts on both reports (an end report the
    // worker lets through is handled like any other), each 10 s later on the worker's clock.
    std::vector<double> alarmMs, requestMs;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        const int rows = AlarmRows();
        clock.start();
        Get(port, "/sim/events");
        requestMs.push_back(clock.nsecsElapsed() / 1e6);

        monotonic += TActionServer::kRepeatMs;
        clock.start();
        Get(port, round % 2 ? "/sim/alarm?ch=1&kind=motion&on=1" : "/sim/alarm?ch=1&kind=motion&on=0");
        if (!WaitRows(rows + 1)) {
            std::fprintf(stderr, "alarm %d never reached the Alarm table\n", round);
            return 1;
        }
        alarmMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    channel->StopLiveView();
    g_bCloseWithoutConfirm = 1;
    app.GetMainWnd()->close();
    app.ExitInstance();
    sim.terminate();
    sim.waitForFinished(10000);

    const Figures alarm = Summarise(alarmMs), request = Summarise(requestMs);
    std::printf("rounds %d\n", rounds);
    std::printf("alarm raised -> Alarm row  median %.3f ms  p95 %.3f ms\n", alarm.median, alarm.p95);
    std::printf("control request (baseline) median %.3f ms  p95 %.3f ms\n", request.median, request.p95);
    std::printf("ratio alarm / baseline     median %.2f  p95 %.2f\n", alarm.median / request.median,
                alarm.p95 / request.p95);
    return 0;
}
