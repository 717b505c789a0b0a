// A device that accepts a connection and never answers holds up no window: on every road a
// channel takes to its stream the connection (and an NVR's CGI question about its camera) runs
// beside the UI thread, whose event loop a timer probe watches; a stop while the question is
// still open ends it, and nothing connects afterwards. The record stream a schedule opens
// takes the same roads.
#include "LiveChannelChecks.h"
#include "common/TestDevices.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "common/UiBlockProbe.h"
#include "common/WaitFor.h"
#include "devices/CChannel.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "devices/VtduMgr.h"
#include "platform/VideoSurface.h"
#include "sdk/media/MediaTypes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kTransferServerId = 78;
// The longest the UI thread may wait: a stop hands the stream's thread on and does not wait for it.
constexpr qint64 kLongestUiWaitMs = 100;

// Accepts every connection and never says a word.
class SilentListener {
public:
    SilentListener() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection()) {
                peer->setParent(&m_server);
                ++m_accepted;
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return m_accepted; }

private:
    QTcpServer m_server;
    int m_accepted = 0;
};

struct Road {
    const char* name;
    int kind;
    int vtduId;
    int linkType;
};

std::unique_ptr<CIDevice> MakeParent(const Road& road, quint16 silentPort, quint16 nvrHttpPort) {
    DeviceRecord r = LoopbackDeviceRow(road.kind, silentPort, nvrHttpPort, "secret");
    r.VtduID = road.vtduId;
    return MakeTestDevice(r);
}

DeviceRecord ChannelRow(int linkType, quint16 port, uint32_t uniqueId) {
    DeviceRecord r;
    r.ChNo = 1;
    r.ChnLinkType = linkType;
    r.ProtocolType = 1;
    r.DevPort = port;
    r.UniqueID = uniqueId;
    return r;
}

int CgiQuestions(const SimDeviceProcess& sim) {
    int asked = 0;
    for (const QJsonValue& entry : sim.requests("nvr"))
        asked += entry.toObject().value("request").toString().contains("/ini.htm") ? 1 : 0;
    return asked;
}

}  // namespace

TEST(SilentDeviceRoads, NoRoadHoldsTheUiThreadAndAStopEndsTheQuestion) {
    SilentListener silent;
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=2,user=admin,password=secret", "name=vtdu,kind=transfer"}))
        << sim.errorString().toStdString();
    ASSERT_TRUE(sim.setMode("nvr", "noanswer"));
    VtduInfo server;
    server.SvrID = kTransferServerId;
    server.SvrIP = "127.0.0.1";
    server.svrPort = silent.port();
    server.svrWebPort = silent.port();
    g_VtduMgr.Add(server);

    DeviceMessages messages;
    const Road roads[] = {
        {"IP camera", DEV_IPC, 0, 0},
        {"camera behind a transfer server", DEV_IPC, kTransferServerId, 0},
        {"nvr channel through the nvr (link 1)", DEV_DVS, 0, 1},
        {"nvr's own camera by CGI (link 0)", DEV_DVS, 0, 0},
        {"nvr address with the channel's port (link 2)", DEV_DVS, 0, 2},
        {"maker's nvr through the login library (kind 16)", DEV_QMNVR, 0, 0},
    };
    uint32_t uniqueId = 9101;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        sim.requests("nvr", true);
        auto parent = MakeParent(road, silent.port(), sim.httpPort("nvr"));
        CChannel channel(ChannelRow(road.linkType, silent.port(), uniqueId++));
        channel.SetParent(parent.get());
        VideoSurface surface;
        const bool asksTheNvr = road.kind == DEV_DVS && road.linkType != 1;
        const int acceptedBefore = silent.accepted();
        UiBlockProbe probe;
        int error = 0;
        ASSERT_EQ(channel.StartLiveView(&surface, &error), 1);
        ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_LINK_CONNECTING, channel.GetUniqueID()) > 0; }));
        if (asksTheNvr) ASSERT_TRUE(WaitFor([&] { return CgiQuestions(sim) > 0; }));
        else ASSERT_TRUE(WaitFor([&] { return silent.accepted() > acceptedBefore; }));
        EXPECT_NE(channel.GetLinkState(), 1);
        EXPECT_EQ(channel.StopLiveView(), 0);  // the window moved on while the device said nothing
        EXPECT_EQ(channel.IsConnected(), 0);
        EXPECT_LT(probe.LongestWaitMs(), kLongestUiWaitMs) << "longest gap " << probe.LongestGapMs() << " ms";
        // The question ended with the stop: its answer never connects anything.
        if (asksTheNvr) {
            EXPECT_EQ(silent.accepted(), acceptedBefore);
        }
    }
    LogoutAllQmLogins();
}

// A restored layout (or the midnight restart) connects every channel of one maker's NVR in one
// turn of the event loop. From the second channel on the library hands back the login the first
// one holds; taking it afresh must not cost the window a wait per channel.
TEST(SilentDeviceRoads, EveryChannelOfOneMakersNvrStartsInOneTurnWithoutAWaitPerChannel) {
    SilentListener silent;
    DeviceMessages messages;
    g_QmLoginHandles.clear();
    const Road road{"maker's nvr through the login library (kind 16)", DEV_QMNVR, 0, 0};
    auto parent = MakeParent(road, silent.port(), silent.port());
    constexpr int kChannels = 4;
    std::vector<std::unique_ptr<CChannel>> channels;
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    UiBlockProbe probe;
    for (int i = 0; i < kChannels; ++i) {
        DeviceRecord row = ChannelRow(road.linkType, silent.port(), 9301 + i);
        row.ChNo = i + 1;
        channels.push_back(std::make_unique<CChannel>(row));
        channels.back()->SetParent(parent.get());
        surfaces.push_back(std::make_unique<VideoSurface>());
        int error = 0;
        ASSERT_EQ(channels.back()->StartLiveView(surfaces.back().get(), &error), 1);
    }
    for (const auto& channel : channels)
        ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_LINK_CONNECTING, channel->GetUniqueID()) > 0; }));
    EXPECT_LT(probe.LongestWaitMs(), kLongestUiWaitMs) << "longest gap " << probe.LongestGapMs() << " ms";
    EXPECT_EQ(g_QmLoginHandles.size(), 1u);  // one login for the device, listed once
    for (const auto& channel : channels) EXPECT_EQ(channel->StopLiveView(), 0);
    LogoutAllQmLogins();
}

// The schedule (and the midnight restart) start a channel's recording on a record stream of its
// own. With the NVR gone silent after the preview came up, that start returns at once: the
// question about the camera runs on the record stream's thread.
TEST(SilentDeviceRoads, ARecordStreamStartAsksASilentNvrBesideTheUiThread) {
    SimRtspProcess origin(1, "admin", "secret");
    ASSERT_TRUE(origin.isReady());
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=1,user=admin,password=secret,ch1.user=admin,"
                           "ch1.password=secret"}))
        << sim.errorString().toStdString();
    DeviceMessages messages;
    const Road road{"nvr's own camera by CGI (link 2)", DEV_DVS, 0, 2};
    auto parent = MakeParent(road, origin.port(), sim.httpPort("nvr"));
    CChannel channel(ChannelRow(road.linkType, origin.port(), 9201));
    channel.SetParent(parent.get());
    VideoSurface surface;
    int error = 0;
    CIDevice::SetRecordStreamType(1);  // the record stream is not the preview's
    ASSERT_EQ(channel.StartLiveView(&surface, &error), 1);
    ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1; }));

    ASSERT_TRUE(sim.setMode("nvr", "noanswer"));
    sim.requests("nvr", true);
    TempDir dir;
    UiBlockProbe probe;
    ASSERT_EQ(channel.StartRecord(dir.file("rec/silent.avi"), 60), 1);
    ASSERT_TRUE(WaitFor([&] { return CgiQuestions(sim) > 0; }));
    EXPECT_EQ(channel.StopRecord(), 1);
    EXPECT_LT(probe.LongestWaitMs(), kLongestUiWaitMs) << "longest gap " << probe.LongestGapMs() << " ms";
    EXPECT_EQ(channel.StopLiveView(), 0);
    CIDevice::SetRecordStreamType(0);
}
