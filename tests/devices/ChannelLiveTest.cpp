// A camera's channel against the simulated device's real RTSP server: live into a window,
// record an AVI and read it back, snapshot, and report the link going and coming back
// through the class-wide message callback with the channel's user value.
#include "common/DrawnClock.h"
#include "common/WaitFor.h"
#include "LiveChannelChecks.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "platform/VideoSurface.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/media/ThreadReaper.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <memory>

namespace {

// A camera on the simulated RTSP server (user admin, password secret) and its one channel.
struct SimCamera {
    static DeviceRecord CameraRow(const SimRtspProcess& sim) {
        DeviceRecord row;
        row.DevIP = QStringLiteral("127.0.0.1");
        row.DevPort = sim.port();
        row.LoginName = QStringLiteral("admin");
        row.LoginPsw = QStringLiteral("secret");
        return row;
    }
    static DeviceRecord ChannelRow(uint32_t uniqueId) {
        DeviceRecord row;
        row.ChNo = 1;
        row.ProtocolType = 1;
        row.UniqueID = uniqueId;
        return row;
    }
    SimCamera(const SimRtspProcess& sim, uint32_t uniqueId) : camera(CameraRow(sim)), channel(ChannelRow(uniqueId)) {
        channel.SetParent(&camera);
    }
    CIPCamera camera;
    CChannel channel;
};

// A folder for what the channel writes and the messages it reports; the camera tests start the
// simulator with one channel and the camera on it.
class ChannelLive : public ::testing::Test {
protected:
    void SetUp() override { CIDevice::SetRecordStreamType(0); }

    // The camera's channel, reporting with uniqueId; null when the simulator did not start.
    CChannel* StartCamera(uint32_t uniqueId) {
        simulator = std::make_unique<SimRtspProcess>(1, "admin", "secret");
        if (!simulator->isReady()) return nullptr;
        camera = std::make_unique<SimCamera>(*simulator, uniqueId);
        return &camera->channel;
    }

    std::unique_ptr<SimRtspProcess> simulator;
    TempDir dir;
    DeviceMessages messages;
    std::unique_ptr<SimCamera> camera;
};

}  // namespace

TEST_F(ChannelLive, CameraChannelGoesLiveRecordsSnapshotsAndReportsLinkLoss) {
    CChannel* started = StartCamera(4711);
    ASSERT_TRUE(started);
    CChannel& channel = *started;

    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    int frames = 0;
    QObject::connect(&surface, &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
    int error = 0;
    ASSERT_EQ(channel.StartLiveView(&surface, &error), 1);
    EXPECT_EQ(channel.IsLiveViewOn(), 1);
    ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1 && frames > 0; }));
    EXPECT_GE(messages.Count(media::MSG_LINK_OK, 4711), 1);

    const QString avi = dir.file("rec/ch1.avi");
    ASSERT_EQ(channel.StartRecord(avi, 60), 1);
    EXPECT_EQ(channel.GetRecordFileName(), avi);
    const int framesAtStart = frames;
    ASSERT_TRUE(WaitFor([&] { return frames > framesAtStart + 25; }));
    EXPECT_EQ(channel.StopRecord(), 1);
    EXPECT_EQ(channel.IsConnected(), 1);  // recording shared the preview stream
    ThreadReaper::Instance().WaitAll();  // the file is closed beside, in its recorder's lane
    EXPECT_GT(VideoPacketsIn(avi), 10);
    EXPECT_GE(messages.Count(media::MSG_RECORD_BEGIN, 4711), 1);

    const QString jpeg = dir.file("snap/ch1.jpg");
    ASSERT_EQ(channel.Snapshot(jpeg, 0), 1);
    EXPECT_FALSE(QImage(jpeg).isNull());

    StreamPictureInfo info;
    EXPECT_EQ(channel.GetBitStreamInfoEx(&info), 1);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 360);

    ASSERT_TRUE(simulator->stopChannel(1));
    ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() != 1; }));
    const int okBefore = messages.Count(media::MSG_LINK_OK, 4711);
    ASSERT_TRUE(simulator->startChannel(1));
    ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_LINK_OK, 4711) > okBefore; }));
    EXPECT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1; }));

    EXPECT_EQ(channel.StopLiveView(), 0);
    EXPECT_EQ(channel.IsConnected(), 0);
    EXPECT_EQ(channel.GetLinkState(), 0);
    EXPECT_EQ(channel.StopLiveView(), 0);  // a second stop finds nothing to close
}

// The channel's view window and a pop-up share one stream. The view's zoom (and colours, where
// the stream takes them) are its own: the pop-up shows the whole picture as it was, the device's
// clock readable in its corner, while the view is zoomed, and after the zoomed window closes.
TEST_F(ChannelLive, ZoomAndColoursStayInTheirWindowAndLeaveTheOtherWindowOfTheStreamWhole) {
    CChannel* started = StartCamera(4713);
    ASSERT_TRUE(started);
    CChannel& channel = *started;
    VideoSurface view, popup;
    int popupFrames = 0;
    QObject::connect(&popup, &VideoSurface::frameArrived, [&popupFrames](QSize) { ++popupFrames; });
    for (VideoSurface* window : {&view, &popup}) {
        window->resize(640, 360);
        window->show();
    }
    ASSERT_EQ(channel.StartLiveView(&view, nullptr), 1);
    ASSERT_EQ(channel.OpenWindowView(&popup), 1);
    auto clockIn = [](const VideoSurface& window) { return DrawnClockSeconds(window.currentFrame(), QSize(640, 360)); };
    // The pop-up's next few pictures all show the clock.
    auto popupStaysWhole = [&] {
        for (int i = 0; i < 3; ++i) {
            const int before = popupFrames;
            if (!WaitFor([&] { return popupFrames > before; }) || clockIn(popup) < 0) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitFor([&] { return clockIn(view) >= 0 && clockIn(popup) >= 0; }));

    const QRect bottomRight(320, 180, 320, 180);  // away from the clock
    ASSERT_EQ(channel.ShowRect(&bottomRight), 1);
    EXPECT_EQ(channel.CommitShowRect(), 1);
    if (channel.TakesShowParam()) {
        EXPECT_EQ(channel.SetShowParam(255, 255, 128, 128, 0), 1);
        std::uint8_t b = 0, c = 0, s = 0, h = 0;
        EXPECT_EQ(channel.GetShowParam(&b, &c, &s, &h), 1);
        EXPECT_EQ(std::vector<int>({b, c, s, h}), std::vector<int>({255, 255, 128, 128}));
    }
    ASSERT_TRUE(WaitFor([&] { return clockIn(view) < 0; })) << "the view shows its zoom";
    EXPECT_TRUE(popupStaysWhole()) << "the pop-up is not zoomed with the view";

    EXPECT_EQ(channel.StopLiveView(), 0);
    EXPECT_TRUE(popupStaysWhole()) << "the zoomed window's view went with it";
    channel.CloseWindowView(&popup);
}

TEST_F(ChannelLive, RecorderChannelRecordsOnItsOwnStreamThroughALogin) {
    SimRtspProcess sim(2, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    CIDevice::SetRecordStreamType(1);  // record the sub-stream while the main stream is shown

    DeviceRecord nvrRow;
    nvrRow.nType = DEV_QMNVR;
    nvrRow.DevIP = QStringLiteral("127.0.0.1");
    nvrRow.DevPort = sim.port();
    nvrRow.LoginName = QStringLiteral("admin");
    nvrRow.LoginPsw = QStringLiteral("secret");
    CIDevice nvr(nvrRow);
    DeviceRecord channelRow;
    channelRow.ChNo = 2;
    channelRow.ProtocolType = 1;
    channelRow.UniqueID = 815;
    CChannel channel(channelRow);
    channel.SetParent(&nvr);
    g_QmLoginHandles.clear();

    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    ASSERT_EQ(channel.StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1; }));
    ASSERT_EQ(g_QmLoginHandles.size(), 1u);
    EXPECT_EQ(channel.SetShowParam(1, 2, 3, 4, 0), 0);  // the maker's stream takes no colour call: not done
    uint8_t b = 0, c = 0, s = 0, h = 0;
    EXPECT_EQ(channel.GetShowParam(&b, &c, &s, &h), 0);

    const uint32_t recordUser = 815 | kRecordStreamUserBit;
    const QString avi = dir.file("sub.avi");
    ASSERT_EQ(channel.StartRecord(avi, 60), 1);
    EXPECT_NE(channel.RecordStreamHandle(), channel.PreviewHandle());
    EXPECT_TRUE(WaitFor([&] { return channel.GetRecordLinkState() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_RECORD_BEGIN, recordUser) > 0; }));

    const QString clip = dir.file("alarm.avi");
    EXPECT_EQ(channel.StartAlarmRecord(clip, 10), 1);
    EXPECT_EQ(channel.IsAlarmRecording(), 1);  // a sub-stream record stream leaves the clip on the preview
    EXPECT_EQ(channel.StopAlarmRecord(), 1);
    EXPECT_EQ(channel.IsAlarmRecording(), 0);

    EXPECT_EQ(channel.StopRecord(), 1);
    EXPECT_EQ(channel.RecordStreamHandle(), 0);
    EXPECT_EQ(channel.GetLinkState(), 1);  // the preview stream keeps running
    int kbps = 0, fps = 0;
    EXPECT_TRUE(WaitFor([&] { return channel.GetBitStreamInfo(&kbps, &fps) == 1; }));

    EXPECT_EQ(channel.StopLiveView(), 0);
    EXPECT_EQ(channel.IsConnected(), 0);
    LogoutAllQmLogins();
    EXPECT_TRUE(g_QmLoginHandles.empty());
    CIDevice::SetRecordStreamType(0);
}

// An armed channel that no window shows records its alarm all the same: the stream opens for
// the clip and closes with it, unless a window took it over meanwhile.
TEST_F(ChannelLive, AlarmClipWithoutAWindowOpensTheStreamForItsLengthOnly) {
    CChannel* started = StartCamera(4712);
    ASSERT_TRUE(started);
    CChannel& channel = *started;

    const QString clip = dir.file("alarm/first.avi");
    ASSERT_EQ(channel.IsConnected(), 0);
    ASSERT_EQ(channel.StartAlarmRecord(clip, 2), 1);
    EXPECT_EQ(channel.IsConnected(), 1);
    EXPECT_EQ(channel.IsLiveViewOn(), 0);
    ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_RECORD_PACKET_FINISH_ANOTHER, 4712) == 1; }, 30000));
    EXPECT_EQ(channel.StopAlarmRecord(), 1);  // as the main frame does when the clip ends
    EXPECT_EQ(channel.IsConnected(), 0);
    EXPECT_GT(VideoPacketsIn(clip), 10);

    // A window that shows the channel during the clip keeps the stream after it.
    ASSERT_EQ(channel.StartAlarmRecord(dir.file("alarm/second.avi"), 2), 1);
    VideoSurface surface;
    surface.resize(320, 180);
    ASSERT_EQ(channel.StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_RECORD_PACKET_FINISH_ANOTHER, 4712) == 2; }, 30000));
    EXPECT_EQ(channel.StopAlarmRecord(), 1);
    EXPECT_EQ(channel.IsConnected(), 1);
    EXPECT_EQ(channel.StopLiveView(), 0);
}

// A recording is the channel's, not the window's: the window that stops leaves the recording
// running, on the stream it shared (same stream type) or on the recording's own, a window that
// opens again shares it, and the recording's stop closes whatever stream is left. The simulator serves exactly the streams
// still in use after every step.
TEST_F(ChannelLive, ARecordingOutlivesTheWindowAndClosesTheStreamsLeftWithIt) {
    struct Case {
        const char* name;
        int previewStream;  // the record stream is the main stream (0)
    };
    for (const Case& c : {Case{"shared main stream", 0}, Case{"sub stream in the window", 1}}) {
        SCOPED_TRACE(c.name);
        CChannel* started = StartCamera(4713);
        ASSERT_TRUE(started);
        CChannel& channel = *started;
        channel.SetStreamType(c.previewStream);
        auto clients = [&](int main, int sub) {
            return WaitFor([&] { return simulator->clients(1) == std::make_pair(main, sub); }, 20000);
        };
        VideoSurface surface;
        surface.resize(320, 180);
        ASSERT_EQ(channel.StartLiveView(&surface, nullptr), 1);
        ASSERT_TRUE(WaitFor([&] { return channel.GetLinkState() == 1; }));
        const QString avi = dir.file(QStringLiteral("keep/%1.avi").arg(c.previewStream));
        ASSERT_EQ(channel.StartRecord(avi, 60), 1);
        const bool shared = c.previewStream == 0;
        EXPECT_EQ(channel.RecordStreamHandle() == channel.PreviewHandle(), shared);
        EXPECT_TRUE(clients(1, shared ? 0 : 1));

        EXPECT_EQ(channel.StopLiveView(), 0);
        EXPECT_EQ(channel.IsConnected(), 0);
        EXPECT_NE(channel.IsRecordStreamRecording(), 0);
        EXPECT_EQ(channel.GetRecordFileName(), avi);
        EXPECT_TRUE(clients(1, 0));
        const qint64 size = QFileInfo(avi).size();
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(avi).size() > size + 10000; }, 20000));

        // A window that opens again shows the recording's stream when it is of its type.
        ASSERT_EQ(channel.StartLiveView(&surface, nullptr), 1);
        EXPECT_EQ(channel.RecordStreamHandle() == channel.PreviewHandle(), shared);
        EXPECT_TRUE(clients(1, shared ? 0 : 1));
        EXPECT_EQ(channel.StopLiveView(), 0);
        EXPECT_EQ(channel.GetRecordFileName(), avi);

        EXPECT_EQ(channel.StopRecord(), 1);
        EXPECT_EQ(channel.RecordStreamHandle(), 0);
        EXPECT_TRUE(clients(0, 0));
        ThreadReaper::Instance().WaitAll();  // the file is closed beside, in its recorder's lane
        EXPECT_GT(VideoPacketsIn(avi), 10);
        camera.reset();
        simulator.reset();
    }
}

// A stream an alarm recording opened, which the channel's recording then shared, stays with that
// recording when the alarm recording ends, and closes with it: none stays open for good.
TEST_F(ChannelLive, AnAlarmStreamThatARecordingSharedClosesWithTheLastOfThem) {
    CChannel* started = StartCamera(4714);
    ASSERT_TRUE(started);
    CChannel& channel = *started;
    channel.SetStreamType(0);  // the record stream's type: one stream serves both
    ASSERT_EQ(channel.StartAlarmRecord(dir.file("share/alarm.avi"), 30), 1);
    ASSERT_EQ(channel.StartRecord(dir.file("share/plan.avi"), 60), 1);
    EXPECT_EQ(channel.RecordStreamHandle(), channel.PreviewHandle());
    EXPECT_TRUE(WaitFor([&] { return simulator->clients(1) == std::make_pair(1, 0); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return messages.Count(media::MSG_RECORD_BEGIN_ANOTHER, 4714) > 0; }, 20000));

    EXPECT_EQ(channel.StopAlarmRecord(), 1);
    EXPECT_EQ(channel.IsConnected(), 0);
    EXPECT_NE(channel.IsRecordStreamRecording(), 0);
    // The alarm recording's file is closed beside, in its recorder's lane.
    EXPECT_TRUE(WaitFor([&] { return VideoPacketsIn(dir.file("share/alarm.avi")) > 0; }, 20000));
    EXPECT_TRUE(WaitFor([&] { return simulator->clients(1) == std::make_pair(1, 0); }, 20000));

    EXPECT_EQ(channel.StopRecord(), 1);
    EXPECT_TRUE(WaitFor([&] { return simulator->clients(1) == std::make_pair(0, 0); }, 20000));
}
