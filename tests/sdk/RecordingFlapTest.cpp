// Four recordings while the simulated device goes off the air and comes back again and again, on a
// machine that `stress` keeps busy: every file decodes without a single error line and claims no
// more time than its pictures fill. Every run flaps a few times; VANTREL_FLAP_ROUNDS=20 runs the
// long form.
#include "MessageLog.h"
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "platform/VideoSurface.h"
#include "sdk/media/AviHeader.h"
#include "sdk/media/MediaStream.h"
#include "sdk/media/ThreadReaper.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

using namespace media;

namespace {

constexpr int kChannels = 4;
constexpr int kQuickRounds = 3;
constexpr int kFileSeconds = 3;  // short files: a run holds many cuts as well as many drops

int Rounds() {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("VANTREL_FLAP_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : kQuickRounds;
}

// `stress` busy on two workers for as long as it lives, where it is installed.
class Stress {
public:
    Stress() {
        const QString program = QStandardPaths::findExecutable("stress");
        if (!program.isEmpty()) m_process.start(program, {"--cpu", "2", "--timeout", "900"});
    }
    ~Stress() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// One channel's stream with its recording, which names the next file whenever one is finished,
// as the main frame does (from the UI thread).
struct Recording {
    Recording(int channel, int port, const TempDir& dir) : channel(channel), dir(dir) {
        StreamOptions options;
        options.address = "127.0.0.1";
        options.port = port;
        options.channelCode = (channel - 1) * 10 + 1;  // the small stream: four of them stay light
        options.user = "admin";
        options.password = "secret";
        options.waitMs = 10000;
        options.userValue = std::uint32_t(channel);
        options.callback = [this, inner = log.callback()](int code, const std::string& text, std::uint32_t user) {
            inner(code, text, user);
            if (code == MSG_RECORD_PACKET_FINISH)
                QMetaObject::invokeMethod(qApp, [this] { if (recording) startNext(); }, Qt::QueuedConnection);
        };
        stream = std::make_unique<MediaStream>(options);
        surface.resize(160, 90);
        surface.show();  // a surface that is not shown is handed no pictures
        QObject::connect(&surface, &VideoSurface::frameArrived, [this](QSize) { ++frames; });
        stream->setSink(&surface);
        stream->start();
    }
    void startNext() {
        const QString name = dir.file(QStringLiteral("ch%1/part%2.avi").arg(channel).arg(files.size()));
        files << name;
        EXPECT_TRUE(stream->startRecord(name.toStdString(), kFileSeconds)) << name.toStdString();
    }
    void stop() {
        recording = false;
        stream->stopRecord();
        stream->stop();
    }

    int channel;
    const TempDir& dir;
    MessageLog log;
    VideoSurface surface;
    std::unique_ptr<MediaStream> stream;
    std::atomic<int> frames{0};
    QStringList files;
    bool recording = true;
};

}  // namespace

TEST(RecordingFlap, FilesOfAFlappingDeviceDecodeCleanlyAndClaimOnlyTheirPictures) {
    SimRtspProcess device(kChannels, "admin", "secret");
    ASSERT_TRUE(device.isReady());
    TempDir dir;
    Stress busy;
    std::vector<std::unique_ptr<Recording>> recordings;
    for (int channel = 1; channel <= kChannels; ++channel)
        recordings.push_back(std::make_unique<Recording>(channel, device.port(), dir));
    const auto allLinked = [&] {
        for (auto& r : recordings)
            if (r->stream->linkState() != LINK_OK) return false;
        return true;
    };
    // Pictures keep coming on every channel: a second's worth more than before.
    const auto morePictures = [&] {
        std::vector<int> before;
        for (auto& r : recordings) before.push_back(r->frames.load());
        return WaitFor([&] {
            for (std::size_t i = 0; i < recordings.size(); ++i)
                if (recordings[i]->frames.load() < before[i] + 25) return false;
            return true;
        }, 60000);
    };
    ASSERT_TRUE(WaitFor(allLinked, 60000));
    for (auto& r : recordings) r->startNext();

    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(morePictures());
        for (int channel = 1; channel <= kChannels; ++channel) ASSERT_TRUE(device.stopChannel(channel));
        ASSERT_TRUE(WaitFor([&] {
            for (auto& r : recordings)
                if (r->stream->linkState() == LINK_OK) return false;
            return true;
        }, 60000));
        for (int channel = 1; channel <= kChannels; ++channel) ASSERT_TRUE(device.startChannel(channel));
        ASSERT_TRUE(WaitFor(allLinked, 60000));
    }
    ASSERT_TRUE(morePictures());
    for (auto& r : recordings) r->stop();
    ThreadReaper::Instance().WaitAll();  // each recorder closes its file beside, in its own lane

    int checked = 0;
    double worstSeconds = 0;  // the largest gap between ffprobe's length and the pictures' time
    for (auto& r : recordings) {
        EXPECT_EQ(r->log.count(MSG_RECORD_WRITE_ERROR), 0) << r->channel;
        for (const QString& file : r->files) {
            if (!QFileInfo::exists(file)) continue;  // started as the recording ended: no picture came
            ++checked;
            EXPECT_EQ(FfmpegDecodeErrors(file).toStdString(), "") << file.toStdString();
            AviVideoHeader header;
            ASSERT_TRUE(ReadAviVideoHeaderFromFile(file.toStdString(), header)) << file.toStdString();
            ASSERT_GT(header.scale, 0u);
            const double fps = double(header.rate) / header.scale;
            const int pictures = VideoPacketsIn(file);
            EXPECT_GT(pictures, 0) << file.toStdString();
            const double probed = FfprobeSeconds(file);
            EXPECT_NEAR(probed, pictures / fps, 1.0) << file.toStdString();
            worstSeconds = std::max(worstSeconds, std::abs(probed - pictures / fps));
        }
    }
    EXPECT_GE(checked, kChannels * 2);
    std::printf("%d flaps of %d channels: %d files read back, largest length gap %.3f s\n", rounds, kChannels, checked,
                worstSeconds);
}
