// Every road a channel takes to its stream, against real simulated devices: an IP camera
// behind a transfer server, an NVR's channel by each link type, and the maker's NVR through
// the login library. A channel of each goes live, records an AVI that FFmpeg reads back,
// snapshots, and reports its link going and coming back with its own user value.
#include "common/TestDevices.h"
#include "common/WaitFor.h"
#include "LiveChannelChecks.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/SimTransferServer.h"
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "devices/VtduMgr.h"
#include "platform/VideoSurface.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/media/ThreadReaper.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <memory>

namespace {

constexpr int kTransferServerId = 77;

struct Road {
    const char* name;
    int kind;
    int vtduId;
    int chNo;
    int linkType;
    int originChannel;  // the channel of the RTSP server the road ends on
};

DeviceRecord ParentRow(const Road& road, int rtspPort, quint16 nvrHttpPort) {
    DeviceRecord r = LoopbackDeviceRow(road.kind, rtspPort, nvrHttpPort, "secret");
    r.VtduID = road.vtduId;
    return r;
}

DeviceRecord ChannelRow(const Road& road, int rtspPort, uint32_t uniqueId) {
    DeviceRecord r;
    r.ChNo = road.chNo;
    r.ChnLinkType = road.linkType;
    r.ProtocolType = 1;
    r.DevPort = rtspPort;  // the channel's own RTSP port (link types 0 and 2)
    r.UniqueID = uniqueId;
    return r;
}

// Live, record, snapshot, link lost and back, on one channel.
void ExerciseRoad(const Road& road, CChannel& channel, SimRtspProcess& origin, const DeviceMessages& messages,
                  const TempDir& dir) {
    const uint32_t uv = channel.GetUniqueID();
    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    int frames = 0;
    QObject::connect(&surface, &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
    int error = 0;
    ASSERT_EQ(channel.StartLiveView(&surface, &error), 1);
    ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1 && frames > 0; }));
    EXPECT_GE(messages.Count(media::MSG_LINK_OK, uv), 1);

    const QString avi = dir.file(QStringLiteral("rec/%1.avi").arg(uv));
    ASSERT_EQ(channel.StartRecord(avi, 60), 1);
    const int framesAtStart = frames;
    ASSERT_TRUE(WaitFor([&] { return frames > framesAtStart + 25; }));
    EXPECT_EQ(channel.StopRecord(), 1);
    ThreadReaper::Instance().WaitAll();  // the file is closed beside, in its recorder's lane
    EXPECT_GT(VideoPacketsIn(avi), 10);

    const QString jpeg = dir.file(QStringLiteral("snap/%1.jpg").arg(uv));
    ASSERT_EQ(channel.Snapshot(jpeg, 0), 1);
    EXPECT_FALSE(QImage(jpeg).isNull());

    ASSERT_TRUE(origin.stopChannel(road.originChannel));
    EXPECT_TRUE(WaitFor([&] { return messages.Count(media::MSG_LINK_RECONNECT, uv) > 0; }));
    EXPECT_NE(channel.GetLinkState(), 1);
    const int okBefore = messages.Count(media::MSG_LINK_OK, uv);
    ASSERT_TRUE(origin.startChannel(road.originChannel));
    EXPECT_TRUE(WaitFor([&] { return messages.Count(media::MSG_LINK_OK, uv) > okBefore; }));
    EXPECT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1; }));

    EXPECT_EQ(channel.StopLiveView(), 0);
    EXPECT_EQ(channel.IsConnected(), 0);
}

}  // namespace

TEST(ChannelRoadLive, EachRoadGoesLiveRecordsSnapshotsAndReportsLinkLoss) {
    SimRtspProcess origin(2, "admin", "secret");
    ASSERT_TRUE(origin.isReady());
    SimDeviceProcess sim;
    // The NVR reports its cameras with the credentials the RTSP server takes.
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=2,user=admin,password=secret,ch1.user=admin,"
                           "ch1.password=secret,ch2.user=admin,ch2.password=secret",
                           "name=vtdu,kind=transfer,stream=0"}))
        << sim.errorString().toStdString();
    const VtduInfo server = SimTransferServer(sim, "vtdu", kTransferServerId);
    ASSERT_GT(server.svrPort, 0);
    g_VtduMgr.Add(server);

    TempDir dir;
    DeviceMessages messages;
    CIDevice::SetRecordStreamType(0);  // record on the preview stream
    const Road roads[] = {
        // The transfer road asks the device for its first channel: the record carries only the stream type.
        {"camera behind a transfer server", DEV_IPC, kTransferServerId, 1, 0, 1},
        {"nvr channel through the nvr (link 1)", DEV_DVS, 0, 2, 1, 2},
        {"nvr's own camera by CGI (link 0)", DEV_DVS, 0, 2, 0, 1},
        {"nvr address with the channel's port (link 2)", DEV_DVS, 0, 2, 2, 1},
        {"maker's nvr through the login library (kind 16)", DEV_QMNVR, 0, 2, 0, 2},
    };
    uint32_t uniqueId = 9001;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto parent = MakeTestDevice(ParentRow(road, origin.port(), sim.httpPort("nvr")));
        CChannel channel(ChannelRow(road, origin.port(), uniqueId++));
        channel.SetParent(parent.get());
        ExerciseRoad(road, channel, origin, messages, dir);
    }
    const QJsonArray relayed =
        QJsonDocument::fromJson(sim.get("vtdu", "/sim/transfer")).object().value("relayed").toArray();
    EXPECT_TRUE(relayed.contains(QStringLiteral("127.0.0.1:%1/ch1/0").arg(origin.port())));
    LogoutAllQmLogins();
}
