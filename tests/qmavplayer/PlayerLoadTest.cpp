// The player under real use: a recording the real recorder made from the
// simulated device, eight ports at once, and a thousand open-play-close turns.
#include "PlayerHarness.h"
#include "common/OpenDescriptors.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "sdk/media/MediaStream.h"

#include <QtCore/QDir>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature; both end in the same
// switch.
#define PLAYER_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYER_TEST_UNDER_ASAN 1
#endif
#endif

#ifdef PLAYER_TEST_UNDER_ASAN
// AddressSanitizer's allocator keeps this count; GCC ships no header declaring it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// What the process holds on to. Under AddressSanitizer the resident size also carries the freed
// blocks it quarantines to catch late uses (up to 256 MB) and their shadow pages, so it grows with
// every turn however well the player cleans up; the allocator's own count of live blocks does not.
long MemoryInUseKb() {
#ifdef PLAYER_TEST_UNDER_ASAN
    // Bytes to kB, the unit VmRSS uses, so both branches compare against the same limit.
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   5120 kB" loses its six-character label and the padding, and the
    // first word left gives 5120.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
#endif
}

TEST_F(PlayerTest, PlaysWhatTheRecorderWroteFromTheDevice) {
    SimRtspProcess device(1, "admin", "pw");
    ASSERT_TRUE(device.isReady());
    TempDir dir;
    const std::string path = dir.file("127.0.0.1_CH01_12_00_00.avi").toStdString();
    {
        media::StreamOptions options;
        options.address = "127.0.0.1";
        options.port = device.port();
        options.user = "admin";
        options.password = "pw";
        options.waitMs = 10000;
        media::MediaStream stream(options);
        stream.start();
        if (!WaitFor([&] { return stream.linkState() == media::LINK_OK; }))
            GTEST_SKIP() << "the simulated device serves no stream here (GStreamer's timeoverlay, package gstreamer1.0-x, missing?)";
        ASSERT_TRUE(stream.startRecord(path, 60));
        // The condition never holds, so this records for the whole 3.5 s. The file's length
        // depends on when pictures arrive, hence the 2 to 4 seconds accepted below.
        WaitFor([] { return false; }, 3500);
        stream.stopRecord();
        stream.stop();
    }
    const int port = openAndPlay(QString::fromStdString(path));
    ASSERT_NE(port, 0);
    int seconds = -1;
    ASSERT_EQ(QM_GetFileTotalTime(port, &seconds), 0);
    EXPECT_GE(seconds, 2);
    EXPECT_LE(seconds, 4);
    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    QM_SetSpeed(port, 4);
    // Each check also moves the player clock by 100 ms, so the file plays to its end without
    // waiting in real time.
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(100);
        return messages.count(QM_MSG_FILE_END) == 1;
    }));
}

// Four ports play the same file and four are fed its units by threads of their own, each with its
// own window. The recording has 75 pictures, numbered 0 to 74, so a window showing 74 has come to
// the last one.
TEST_F(PlayerTest, EightPortsPlayAtOnce) {
    TempDir dir;
    fixtures::Recording hd;
    hd.width = 1280;
    hd.height = 720;
    hd.pictures = 75;
    const QString path = dir.file("hd.avi");
    ASSERT_TRUE(fixtures::WriteAvi(path, hd));
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(path);

    std::vector<std::unique_ptr<VideoSurface>> windows;
    // A MessageLog holds a mutex and cannot be moved; behind a pointer it also keeps its address
    // while the vector grows, which the registered callback relies on.
    std::vector<std::unique_ptr<MessageLog>> logs;
    std::vector<int> streams;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(std::make_unique<VideoSurface>());
        windows.back()->resize(320, 180);
        windows.back()->show();
        logs.push_back(std::make_unique<MessageLog>());
        int port = 0;
        if (i < 4) {
            ASSERT_EQ(QM_OpenRecFile(path.toUtf8().constData(), &port), 0);
            QM_SetSpeed(port, 4);
        } else {
            QM_STREAM_PARAM description{};
            description.width = 1280;
            description.height = 720;
            ASSERT_EQ(QM_OpenStream(&description, &port), 0);
            QM_SetSpeed(port, 1);
            streams.push_back(port);
        }
        ports.push_back(port);
        QM_SetMSGCallBack(port, &MessageLog::Callback, logs.back().get());
        QM_Play(port, windows.back().get());
    }
    std::vector<std::thread> feeders;
    // The feeders share the units by reference and only read them; the port is captured by value
    // because the loop variable changes.
    for (int port : streams)
        feeders.emplace_back([&units, port] {
            for (const fixtures::FedUnit& unit : units) {
                QM_FRAME_DESC frame{};
                frame.frameTime = unit.frameTimeMs;
                // A result below -7 makes the feeder pause for 5 ms and offer the same unit again;
                // any other result moves it on to the next.
                while (QM_InputData(port, unit.bytes.data(), int(unit.bytes.size()), &frame) < -7)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    // The clock moves 40 ms, one picture, per check while the feeders run beside it. The check
    // stops at the first window not yet at 74.
    const bool allShown = WaitFor([&] {
        clock->advanceMs(40);
        for (int i = 0; i < 8; ++i)
            if (fixtures::ReadNumber(windows[std::size_t(i)]->currentFrame()) != 74) return false;
        return true;
    }, 60000);
    // Joined before the results are judged: the threads use the local units, and destroying a
    // thread that is still joinable ends the process.
    for (std::thread& feeder : feeders) feeder.join();
    EXPECT_TRUE(allShown);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fixtures::ReadNumber(windows[std::size_t(i)]->currentFrame()), 74) << "port " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(logs[std::size_t(i)]->count(QM_MSG_FILE_END), 1);
    // The logs are locals and die before TearDown runs, so the ports must let go of them here.
    for (int port : ports) QM_SetMSGCallBack(port, nullptr, nullptr);
}

// Counts threads, descriptors and memory after a warm-up and again after a thousand turns. An
// ASSERT inside the lambda leaves only that turn; the failure is recorded and the loop goes on.
TEST_F(PlayerTest, AThousandTurnsLeaveNoThreadDescriptorOrMemory) {
    auto turn = [&] {
        int port = 0;
        ASSERT_EQ(QM_OpenRecFile(Fixtures().recording.toUtf8().constData(), &port), 0);
        QM_Play(port, &surface);
        QM_OpenSound(port);
        QM_SetPlayTime(port, 3);
        clock->advanceMs(40);
        QM_Stop(port);
        ASSERT_EQ(QM_CloseRecFile(port), 0);
    };
    // Fifty turns first, so that what is set up once and kept, such as caches and the fixture
    // files, is already part of the baseline.
    for (int i = 0; i < 50; ++i) turn();
    QCoreApplication::processEvents();
    const int threads = CountProcEntries("/proc/self/task");
    const int descriptors = OpenDescriptors();
    const long inUseKb = MemoryInUseKb();
    for (int i = 0; i < 1000; ++i) {
        turn();
        // Lets Qt deliver what the turns queued, which would otherwise pile up and count as
        // growth.
        if (i % 50 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_LE(CountProcEntries("/proc/self/task"), threads);
    EXPECT_LE(OpenDescriptors(), descriptors);
    // The limit is 20 MB, about 20 kB per turn: room for allocator noise, while a lost picture
    // buffer each turn would exceed it.
    EXPECT_LT(MemoryInUseKb() - inUseKb, 20 * 1024);
}

}  // namespace
