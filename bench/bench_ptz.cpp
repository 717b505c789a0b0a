// Latency of a PTZ press: from the press on the PTZ section's zoom-in button until the simulated
// recorder has answered the CGI request (the device's own lane has sent it). Baseline, in the
// same run: the same URL through a plain CHttpRequest on the calling thread, as the device layer
// sent it before requests left the UI thread.
//   build/bench/bench_ptz [rounds, default 200]
#include "bench_simdevice.h"

#include "Style/CPngButton.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/DeviceCgi.h"
#include "devices/PtzCodes.h"
#include "devices/PtzRequestQueue.h"
#include "devices/TDeviceCache.h"
#include "foundation/HttpRequest.h"
#include "foundation/TGlobal.h"
#include "foundation/global.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/TPtzControlDlg.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

// A left-button press or release on a widget, as the window system delivers it.
void Click(QWidget* widget, QEvent::Type type) {
    const QPointF at(5, 5);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(widget, &event);
}

class LinkedChannel : public CChannel {
public:
    using CChannel::CChannel;
    int GetLinkState() override { return IsConnected() ? 1 : 0; }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QProcess sim;
    const quint16 port = StartSimDevice(sim);
    if (port == 0) {
        std::fprintf(stderr, "simdevice did not start\n");
        return 1;
    }
    GetLiveViewHooks().userRight = [] { return 0x400u | 0x200u; };
    TDeviceCache cache;
    SetGlobalDeviceCache(&cache);
    DeviceRecord d;
    d.nType = 1;
    d.UniqueID = 1;
    d.DevIP = QStringLiteral("127.0.0.1");
    d.DevPort = 1;  // no stream server: the stream only has to exist
    d.HttpPort = port;
    d.LoginName = QStringLiteral("admin");
    d.LoginPsw = QStringLiteral("bench");
    DeviceRecord c;
    c.UniqueID = 2;
    c.ChNo = 1;
    c.ChnLinkType = 1;
    auto* device = new CDVS(d);
    auto* channel = new LinkedChannel(c);
    channel->SetParent(device);
    cache.AddDevice(device);
    cache.AddDevice(channel);
    {
        CVideoMngDlg grid;
        grid.resize(640, 480);
        grid.ChangeLayout(4, 0);
        SetGlobalVideoMng(&grid);
        grid.PlayInSelectedWindow(channel);
        TPtzControlDlg panel;
        panel.OnInitDialog();
        QWidget* zoomIn = panel.Button(1014);

        std::vector<double> pressed, plain;
        QElapsedTimer clock;
        for (int i = 0; i < rounds; ++i) {
            clock.start();
            Click(zoomIn, QEvent::MouseButtonPress);
            PtzRequestQueue::Instance().WaitIdle(10000);
            pressed.push_back(clock.nsecsElapsed() / 1e6);
            Click(zoomIn, QEvent::MouseButtonRelease);
            PtzRequestQueue::Instance().WaitIdle(10000);
        }
        const DeviceCgiTarget target = DeviceCgiTarget::Of(*device);
        const std::string url = DeviceCgiUrl(target, PtzCgiQuery(0, 20, PtzCgiCode(9, true)));
        const std::string credentials = Base64Encode("admin:bench");
        for (int i = 0; i < rounds; ++i) {
            std::string data, header, body;
            clock.start();
            CHttpRequest().DoRequest(false, url, data, header, body, credentials);
            plain.push_back(clock.nsecsElapsed() / 1e6);
        }
        const Figures ours = Summarise(pressed), base = Summarise(plain);
        std::printf("rounds %d\npress to answered request: median %.3f ms, p95 %.3f ms\n", rounds, ours.median, ours.p95);
        std::printf("plain CHttpRequest:        median %.3f ms, p95 %.3f ms\n", base.median, base.p95);
        std::printf("ratio of medians: %.2f (goal <= 1.5)\n", ours.median / base.median);
        grid.StopAll();
        SetGlobalVideoMng(nullptr);
    }
    SetGlobalDeviceCache(nullptr);
    PtzRequestQueue::Instance().Shutdown();
    sim.kill();
    sim.waitForFinished();
    return 0;
}
