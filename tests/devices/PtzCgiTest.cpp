// PTZ button presses on a recorder's channel arrive at the simulated device as CGI
// requests with the device's operation codes.
#include "common/SimDeviceProcess.h"
#include "common/StallingPeer.h"
#include "common/WaitFor.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRecord.h"
#include "devices/DeviceCgi.h"
#include "devices/PtzRequestQueue.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/QmPtz.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <atomic>
#include <cstring>

namespace {

DeviceRecord DeviceRow(quint16 httpPort) {
    DeviceRecord r;
    r.DevIP = QStringLiteral("127.0.0.1");
    r.DevPort = 1;  // no stream server: the stream only has to exist
    r.HttpPort = httpPort;
    r.LoginName = QStringLiteral("admin");
    r.LoginPsw = QStringLiteral("1234");
    return r;
}

DeviceRecord ChannelRow(int chNo) {
    DeviceRecord r;
    r.ChNo = chNo;
    r.ChnLinkType = 1;
    return r;
}

QStringList Asked(const SimDeviceProcess& sim, const QString& device) {
    QStringList lines;
    for (const auto& entry : sim.requests(device, true)) lines << entry.toObject().value("request").toString();
    return lines;
}

}  // namespace

TEST(PtzCgi, RecorderChannelSendsStartAndOneStopCode) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=4,user=admin,password=1234",
                           "name=cam,kind=ipc,user=admin,password=1234"}))
        << sim.errorString().toStdString();
    CDVS nvr(DeviceRow(sim.httpPort("nvr")));
    CChannel channel(ChannelRow(3));
    channel.SetParent(&nvr);

    EXPECT_EQ(channel.PTZCommand(4, 50, 1000), 0);  // not connected: nothing is sent
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
    EXPECT_TRUE(Asked(sim, "nvr").isEmpty());

    ASSERT_EQ(channel.StartLiveView(nullptr, nullptr), 1);
    EXPECT_EQ(channel.PTZCommand(4, 50, 1000), 0);
    EXPECT_EQ(channel.PTZCommand(4, 50, 0), 0);
    EXPECT_EQ(channel.PTZCommand(25, 32, 1000), 0);
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
    EXPECT_EQ(Asked(sim, "nvr"),
              QStringList({"GET /vb.htm?setptzchannel=2&setptzspeed=5&setptzpreset=1&setptzopera=7 HTTP/1.1",
                           "GET /vb.htm?setptzchannel=2&setptzspeed=5&setptzpreset=1&setptzopera=2 HTTP/1.1",
                           "GET /vb.htm?setptzchannel=2&setptzspeed=3&setptzpreset=1&setptzopera=39 HTTP/1.1"}));
    EXPECT_EQ(sim.state("nvr").value("ptzopera").toInt(-1), 39);
    channel.StopLiveView();

    CIPCamera camera(DeviceRow(sim.httpPort("cam")));
    CChannel cameraChannel(ChannelRow(1));
    cameraChannel.SetParent(&camera);
    ASSERT_EQ(cameraChannel.StartLiveView(nullptr, nullptr), 1);
    EXPECT_EQ(cameraChannel.PTZCommand(1, 50, 1000), 0);  // cameras take no PTZ from here
    ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
    EXPECT_TRUE(Asked(sim, "cam").isEmpty());
    cameraChannel.StopLiveView();
}

// A device that takes a PTZ request and never answers holds up no shut-down: on both roads (a
// recorder's CGI, the login library's PTZ record) the request under way ends at once, long before
// its own time-out, what waited behind it is dropped, and the queue takes requests again after.
TEST(PtzCgi, ShutdownEndsARequestStuckOnASilentDevice) {
    StallingPeer silent(StallingPeer::Mode::Silent);
    media::DeviceLoginInfo login{};
    std::strcpy(login.address, "127.0.0.1");
    std::strcpy(login.user, "admin");
    login.portB = quint16(silent.port());
    constexpr long kHandle = 7001;
    RememberPtzTarget(kHandle, login);
    const DeviceCgiTarget cgi{QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("admin"), QString()};
    const struct {
        const char* road;
        std::function<void()> request;
    } roads[] = {
        {"recorder CGI", [cgi] { DeviceCgiGet(cgi, "/vb.htm?ptz=1", nullptr); }},
        {"PTZ record", [] {
             const unsigned char record[kPtzShortRecordSize] = {0, 4};
             QM_NET_PTZCtrl(kHandle, record, kPtzShortRecordSize);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const int before = silent.stalled();
        std::atomic<int> ran{0};
        PtzRequestQueue::Instance().Post(1, road.request);
        PtzRequestQueue::Instance().Post(1, [&ran] { ++ran; });  // waits behind the stuck one
        ASSERT_TRUE(WaitFor([&] { return silent.stalled() == before + 1; }));
        QElapsedTimer shutdown;
        shutdown.start();
        PtzRequestQueue::Instance().Shutdown();
        EXPECT_LT(shutdown.elapsed(), 2500);  // the request's own wait is 5 s and more
        EXPECT_EQ(ran, 0);
        PtzRequestQueue::Instance().Post(1, [&ran] { ++ran; });
        ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
        EXPECT_EQ(ran, 1);
    }
    ForgetPtzTarget(kHandle);
}
