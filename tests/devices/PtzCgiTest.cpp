// PTZ button presses on a recorder's channel arrive at the simulated device as CGI
// requests with the device's operation codes.
#include "common/SimDeviceProcess.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRecord.h"
#include "devices/PtzRequestQueue.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>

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
