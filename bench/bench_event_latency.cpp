// Latency of a device alarm: from the moment a test asks the simulated device to raise an
// alarm (a control request on its HTTP port) to the moment the QMAGRAccess message callback
// sees it, over the real event channel. Baseline, in the same run: the same control request
// round trip alone (GET /sim/events), so the ratio shows what the event road adds to it.
//   build/bench/bench_event_latency [rounds, default 200]
#include "sdk/media/MediaTypes.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QCoreApplication>
#include "bench_simdevice.h"
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex s_lock;
std::condition_variable s_arrived;
int s_alarms = 0;

void OnMessage(long, long message, std::intptr_t, std::uint32_t) {
    if (message != media::MSG_MOTION_DETECT) return;
    std::lock_guard<std::mutex> guard(s_lock);
    ++s_alarms;
    s_arrived.notify_all();
}


bool WaitAlarms(int count) {
    std::unique_lock<std::mutex> guard(s_lock);
    return s_arrived.wait_for(guard, std::chrono::seconds(10), [&] { return s_alarms >= count; });
}




}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    QProcess sim;
    const quint16 port = StartSimDevice(sim);
    if (!port) {
        std::fprintf(stderr, "simdevice did not start\n");
        return 1;
    }
    media::DeviceLoginInfo info{};
    media::SetLoginField(info.address, "127.0.0.1");
    info.port = 1;
    media::SetLoginField(info.user, "admin");
    media::SetLoginField(info.password, "bench");
    info.portB = port;
    info.callback = &OnMessage;
    const long login = QM_NET_Login(&info);
    QM_NET_ClientStart(login, &info, 0);

    // The first alarm also waits for the event connection to stand.
    QDeadlineTimer ready(15000);
    while (!ready.hasExpired() && !WaitAlarms(1)) Get(port, "/sim/alarm?ch=1&kind=motion&on=1");
    int expected = s_alarms;
    std::vector<double> alarmMs, requestMs;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        Get(port, "/sim/events");
        requestMs.push_back(clock.nsecsElapsed() / 1e6);

        clock.start();
        Get(port, round % 2 ? "/sim/alarm?ch=1&kind=motion&on=1" : "/sim/alarm?ch=1&kind=motion&on=0");
        if (!WaitAlarms(++expected)) {
            std::fprintf(stderr, "alarm %d never arrived\n", round);
            return 1;
        }
        alarmMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    QM_NET_Cleanup();
    sim.terminate();
    sim.waitForFinished(10000);

    const Figures alarm = Summarise(alarmMs), request = Summarise(requestMs);
    std::printf("rounds %d\n", rounds);
    std::printf("alarm raised -> callback   median %.3f ms  p95 %.3f ms\n", alarm.median, alarm.p95);
    std::printf("control request (baseline) median %.3f ms  p95 %.3f ms\n", request.median, request.p95);
    std::printf("ratio alarm / baseline     median %.2f  p95 %.2f\n", alarm.median / request.median,
                alarm.p95 / request.p95);
    return 0;
}
