// An NVR file played through the stream source against the simulated NVR in both forms: it
// opens, plays, pauses, seeks without showing older pictures, ends, and stops on a mute NVR.
#include "playback/NvrStreamSource.h"
#include "SimulatedNvr.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "platform/VideoSurface.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

struct Player {
    Player() {
        QM_Initial();
        surface.resize(320, 240);
        surface.show();
        source.SetStreamBrokenHandler([this] { ++broken; });
    }
    int open(const SimulatedNvr& nvr, bool linuxForm) {
        return linuxForm ? source.OpenLinuxNvrFile("2_0_0_10.h264", "127.0.0.1", nvr.port())
                         : source.OpenPcNvrFile("ch02_10_00_00.h264", "127.0.0.1", nvr.port());
    }
    bool playsOn(std::uint32_t beyond) {
        return WaitFor([&] { return source.DecodePosition() > beyond; }, 15000);
    }
    VideoSurface surface;
    NvrStreamSource source;
    std::atomic<int> broken{0};
};

}  // namespace

class NvrStreamSourceForms : public ::testing::TestWithParam<bool> {};

TEST_P(NvrStreamSourceForms, PlaysSeeksWithoutOlderPicturesAndStops) {
    const bool linuxForm = GetParam();
    SimulatedNvr nvr(linuxForm ? "linux" : "pc", RawPictures());
    nvr.setMode("late4709");  // frames of the old position still arrive after the seek
    Player player;
    std::uint8_t answer[68] = {};
    ASSERT_EQ(linuxForm ? player.source.OpenLinuxNvrFile("2_0_0_10.h264", "127.0.0.1", nvr.port(), answer)
                        : player.source.OpenPcNvrFile("ch02_10_00_00.h264", "127.0.0.1", nvr.port(), answer),
              0);
    EXPECT_EQ(player.source.FileInformation(), *nvr::DecodeFileInfo(nvr::Bytes(answer, 68)));
    EXPECT_EQ(player.source.FileInformation().last, linuxForm ? 59u : 1500u);
    EXPECT_EQ(player.source.IsLinux(), linuxForm);
    EXPECT_EQ(player.source.Start(&player.surface), 0);
    EXPECT_NE(player.source.PlayerPort(), 0);
    const std::uint32_t second = linuxForm ? 1 : 1000;
    ASSERT_TRUE(player.playsOn(0));

    // Paused: the gate holds the frames back until Resume.
    player.source.SetPaused(true);
    player.source.SetFeedGate(false);
    QThread::msleep(300);
    const std::uint64_t fedWhilePaused = player.source.FramesFed();
    QThread::msleep(500);
    EXPECT_LE(player.source.FramesFed(), fedWhilePaused + 1);
    EXPECT_EQ(player.source.Resume(), -1);
    EXPECT_FALSE(player.source.IsPaused());
    ASSERT_TRUE(WaitFor([&] { return player.source.FramesFed() > fedWhilePaused + 10; }));

    EXPECT_EQ(player.source.SetSpeed(1), -1);
    EXPECT_EQ(player.source.SavedSpeed(), 1);

    ASSERT_EQ(player.source.Seek(30), 0);
    EXPECT_EQ(player.source.DecodePosition(), 30 * second);
    // Watch every position from the seek on until a second of the new position has played
    // (the old position's late frames and pictures have come and gone by then): none may fall
    // back before it, however slowly this machine gets there.
    std::uint32_t lowest = ~0u;
    EXPECT_TRUE(WaitFor([&] {
        const std::uint32_t position = player.source.DecodePosition();
        lowest = std::min(lowest, position);
        return position > 31 * second;
    })) << player.source.DecodePosition();
    EXPECT_GE(lowest, 30 * second);
    EXPECT_FALSE(player.source.IsSeekPending());
    EXPECT_EQ(nvr.logged("seeks"), QJsonArray{30});

    // Past the end nothing is sent.
    EXPECT_EQ(player.source.Seek(61), -1);
    EXPECT_EQ(nvr.logged("seeks"), QJsonArray{30});

    EXPECT_EQ(player.source.Stop(), 0);
    EXPECT_EQ(player.source.PlayerPort(), 0);
    EXPECT_EQ(player.source.DecodePosition(), 0u);
    EXPECT_EQ(player.source.SavedSpeed(), 0);
    EXPECT_EQ(player.broken, 0);
    ASSERT_TRUE(WaitFor([&] { return nvr.logged("commands").contains(1381); }));
}

INSTANTIATE_TEST_SUITE_P(PcAndLinux, NvrStreamSourceForms, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linux" : "Pc"; });

TEST(NvrStreamSource, OpenResults) {
    SimulatedNvr pc("pc"), linuxForm("linux");
    pc.setMode("open64");
    linuxForm.setMode("open64");
    Player player;
    EXPECT_EQ(player.open(pc, false), -30);
    EXPECT_EQ(player.open(linuxForm, true), -30);  // the right command, the wrong length

    pc.setMode("silence");  // the answer never comes: the window does not hang
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(player.open(pc, false), -12);
    EXPECT_LT(timer.elapsed(), 8000);

    const unsigned short gone = pc.port();
    pc.process.stop();
    EXPECT_EQ(player.source.OpenPcNvrFile("ch01_10_00_00.h264", "127.0.0.1", gone), -20);
}

TEST(NvrStreamSource, StreamEnds) {
    struct Case {
        const char* form;
        const char* mode;
        int broken;  // whether the play bar is reset
    } cases[] = {
        {"pc", "early5477", 0},      // the NVR ends the stream: no reset
        {"pc", "frame4m", 1},        // a frame above the 4 MB buffer ends it
        {"linux", "muteafteropen", 1},  // 5 s of silence end a Linux stream
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool linuxForm = std::string(c.form) == "linux";
        SimulatedNvr nvr(c.form, RawPictures());
        nvr.setMode(c.mode);
        Player player;
        ASSERT_EQ(player.open(nvr, linuxForm), 0);
        ASSERT_EQ(player.source.Start(&player.surface), 0);
        ASSERT_TRUE(WaitFor([&] { return player.source.IsFinished(); }, 15000));
        EXPECT_TRUE(WaitFor([&] { return player.broken == c.broken; }, 1000));
        EXPECT_EQ(player.source.Stop(), 0);
    }
}

TEST(NvrStreamSource, StopOnAMuteNvrReturnsAtOnce) {
    SimulatedNvr nvr("pc", RawPictures());
    nvr.setMode("muteafteropen");
    Player player;
    ASSERT_EQ(player.open(nvr, false), 0);
    ASSERT_EQ(player.source.Start(&player.surface), 0);
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(player.source.Stop(), 0);
    EXPECT_LT(timer.elapsed(), 5500);
    EXPECT_EQ(player.broken, 0);  // a stop is no broken stream
}
