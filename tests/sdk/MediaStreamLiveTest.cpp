// A stream against the simulated device's RTSP server on loopback: pictures on a
// surface, link states across a dropped stream, recording, snapshots.
#include "MessageLog.h"
#include "common/FreePort.h"
#include "common/SimRtspProcess.h"
#include "common/SmallDisk.h"
#include "common/WaitFor.h"
#include "common/TempDir.h"
#include "common/ToneInput.h"
#include "platform/VideoSurface.h"
#include "sdk/media/AudioInput.h"
#include "sdk/media/AudioOutput.h"
#include "sdk/media/AviHeader.h"
#include "sdk/media/MediaStream.h"
#include "sdk/media/PictureFile.h"
#include "sdk/media/ThreadReaper.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace media;

namespace {

constexpr std::uint32_t kUserValue = 0x800123;

class MediaStreamLiveTest : public ::testing::Test {
protected:
    StreamOptions optionsFor(int channel, int streamType = 0, const QString& password = "s3cret:/@") {
        StreamOptions options;
        options.address = "127.0.0.1";
        options.port = device.port();
        options.channelCode = (channel - 1) * 10 + streamType;
        options.user = "admin";
        options.password = password.toStdString();
        options.waitMs = 10000;  // generous: a loaded test machine starts encoders slowly
        options.userValue = kUserValue;
        options.callback = log.callback();
        return options;
    }

    // The password holds characters that must be escaped in a URL.
    SimRtspProcess device{2, "admin", "s3cret:/@"};
    MessageLog log;
};

struct ReadBack {
    int videoPackets = 0;  // with pictures in them
    int64_t lastPts = -1;  // on the frame grid
    int width = 0, height = 0;
    bool decodedOne = false;
};

// What FFmpeg makes of a record file: its video packets and one decoded picture.
ReadBack ReadWithFfmpeg(const std::string& path) {
    ReadBack result;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return result;
    avformat_find_stream_info(input, nullptr);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (video >= 0) {
        const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video) result.lastPts = packet->dts;
        if (packet->stream_index == video && packet->size > 0) {
            ++result.videoPackets;
            if (!result.decodedOne && avcodec_send_packet(decoder, packet) >= 0 &&
                avcodec_receive_frame(decoder, frame) >= 0) {
                result.decodedOne = true;
                result.width = frame->width;
                result.height = frame->height;
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

// A video surface shown at its size, as a preview window is, counting the pictures that reach it.
class ShownSurface : public VideoSurface {
public:
    explicit ShownSurface(QSize size) {
        resize(size);
        show();
        QObject::connect(this, &VideoSurface::frameArrived, [this] { ++frames; });
    }
    int frames = 0;
};

TEST_F(MediaStreamLiveTest, PicturesArriveAtTheSurfaceSizeAndTheDrawCallbackRunsOnTheUiThread) {
    ASSERT_TRUE(device.isReady());
    ShownSurface surface(QSize(320, 180));
    std::atomic<int> draws{0};
    std::atomic<bool> drawnOffUiThread{false};
    MediaStream stream(optionsFor(1));
    stream.setSink(&surface);
    stream.setDrawCallback([&](QPainter& painter, const QRect& area) {
        if (QThread::currentThread() != qApp->thread()) drawnOffUiThread = true;
        painter.drawText(area, "Rec");
        ++draws;
    });
    stream.start();

    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    EXPECT_EQ(surface.currentFrame().size(), QSize(320, 180));
    surface.repaint();
    ASSERT_TRUE(WaitFor([&] { return draws > 0; }));
    EXPECT_FALSE(drawnOffUiThread);
    EXPECT_EQ(stream.linkState(), LINK_OK);

    BitStreamInfo info;
    ASSERT_TRUE(WaitFor([&] { return stream.bitStreamInfo(info) && info.fps > 0 && info.kbps > 0; }));
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 360);

    const auto messages = log.all();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].code, MSG_LINK_CONNECTING);
    EXPECT_EQ(messages[1].code, MSG_LINK_OK);
    EXPECT_EQ(messages[1].userValue, kUserValue);

    // A hidden surface gets no pictures converted for it.
    surface.hide();
    EXPECT_TRUE(surface.frameSize().isEmpty());
}

TEST_F(MediaStreamLiveTest, SubStreamOverUdpShowsItsOwnSize) {
    ASSERT_TRUE(device.isReady());
    StreamOptions options = optionsFor(2, 1);
    options.transport = TransportFromProtocolCode(0);
    MediaStream stream(options);
    ShownSurface surface(QSize(160, 90));
    stream.setSink(&surface);
    stream.start();
    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    EXPECT_EQ(surface.currentFrame().size(), QSize(160, 90));
    BitStreamInfo info;
    ASSERT_TRUE(stream.bitStreamInfo(info));
    EXPECT_EQ(QSize(info.width, info.height), QSize(320, 180));
}

// A link that fails says why, so the operator knows whether to fix the login or the address.
TEST_F(MediaStreamLiveTest, AFailedLinkSaysWhy) {
    ASSERT_TRUE(device.isReady());
    const int closedPort = FreePort();
    const struct {
        const char* name;
        StreamOptions options;
        std::string why;
    } cases[] = {
        {"wrong password", optionsFor(1, 0, "wrong"), kLinkFailedLogin},
        {"nothing listens", [&] {
             StreamOptions options = optionsFor(1);
             options.port = closedPort;
             return options;
         }(), kLinkFailedRefused},
    };
    for (const auto& c : cases) {
        MessageLog failures;
        StreamOptions options = c.options;
        options.callback = failures.callback();
        MediaStream stream(options);
        stream.start();
        ASSERT_TRUE(WaitFor([&] { return failures.count(MSG_LINK_FAILED) > 0; })) << c.name;
        EXPECT_EQ(stream.linkState(), LINK_FAILED) << c.name;
        EXPECT_EQ(failures.count(MSG_LINK_OK), 0) << c.name;
        for (const ReportedMessage& m : failures.all())
            if (m.code == MSG_LINK_FAILED) EXPECT_EQ(m.text, c.why) << c.name;
    }
}

TEST_F(MediaStreamLiveTest, LinkStatesFollowAStoppedAndRestartedStream) {
    ASSERT_TRUE(device.isReady());
    ShownSurface surface(QSize(64, 36));
    int& frames = surface.frames;
    MediaStream stream(optionsFor(2));
    stream.setSink(&surface);
    stream.start();
    ASSERT_TRUE(WaitFor([&] { return frames > 0; }));

    ASSERT_TRUE(device.stopChannel(2));
    ASSERT_TRUE(WaitFor([&] { return stream.linkState() == LINK_RECONNECTING; }));
    ASSERT_TRUE(device.startChannel(2));
    ASSERT_TRUE(WaitFor([&] { return stream.linkState() == LINK_OK; }));
    frames = 0;
    ASSERT_TRUE(WaitFor([&] { return frames > 0; }));

    const std::vector<int> expected = {MSG_LINK_CONNECTING, MSG_LINK_OK, MSG_LINK_RECONNECT, MSG_LINK_OK};
    EXPECT_EQ(log.linkCodes(), expected);
    stream.stop();
    EXPECT_EQ(stream.linkState(), LINK_CLOSED);
}

// Tells when the stream asks its size, which its thread does right before it converts a
// picture for it.
class WatchedSurface : public VideoSurface {
public:
    QSize frameSize() const override {
        const QSize size = VideoSurface::frameSize();
        if (!size.isEmpty()) {
            std::lock_guard<std::mutex> guard(m_askLock);
            m_asked = true;
            m_askedChanged.notify_all();
        }
        return size;
    }
    bool waitUntilAsked() const {
        std::unique_lock<std::mutex> guard(m_askLock);
        return m_askedChanged.wait_for(guard, std::chrono::seconds(20), [this] { return m_asked; });
    }

private:
    mutable std::mutex m_askLock;
    mutable std::condition_variable m_askedChanged;
    mutable bool m_asked = false;
};

// The window lets the stream go (its stop, or the channel moving to another window) while a
// picture is being converted for it. It was told then to forget the stream's picture: that
// picture must not reach it afterwards, or a window starting its next channel shows it under
// "connecting" as if it were live.
TEST_F(MediaStreamLiveTest, AWindowTheStreamLeftGetsNoPictureConvertedForItBefore) {
    ASSERT_TRUE(device.isReady());
    ShownSurface next(QSize(64, 36));
    int& nextFrames = next.frames;
    MediaStream stream(optionsFor(1));
    stream.start();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        WatchedSurface left;
        left.resize(1600, 1000);  // a large picture takes the stream's thread a while to convert
        left.show();
        stream.setSink(&left);
        ASSERT_TRUE(left.waitUntilAsked());
        stream.setSink(&next);  // at once, while the picture for the left window is converted
        nextFrames = 0;
        ASSERT_TRUE(WaitFor([&] { return nextFrames > 0; }));  // the stream's thread has moved on
        EXPECT_TRUE(left.currentFrame().isNull());
    }
    stream.stop();
}

TEST_F(MediaStreamLiveTest, SnapshotsDecodeToThePictureSize) {
    ASSERT_TRUE(device.isReady());
    TempDir dir;
    ShownSurface surface(QSize(64, 36));
    MediaStream stream(optionsFor(1));
    EXPECT_EQ(stream.capturePicture(dir.file("early.jpg").toStdString()), kNoPicture);  // nothing decoded yet
    stream.setSink(&surface);
    stream.start();
    ASSERT_TRUE(WaitFor([&] {
        BitStreamInfo info;
        return stream.bitStreamInfo(info);
    }));
    for (const QString name : {"a/b/shot.jpg", "shot.BMP"}) {
        const std::string path = dir.file(name).toStdString();
        ASSERT_EQ(stream.capturePicture(path), kPictureWritten) << path;
        QImage picture(QString::fromStdString(path));
        EXPECT_EQ(picture.size(), QSize(640, 360)) << path;
    }
    const auto messages = log.all();
    const auto shots = std::count_if(messages.begin(), messages.end(), [](auto& m) {
        return m.code == MSG_PICTURE_CAPTURED && m.userValue == kUserValue;
    });
    EXPECT_EQ(shots, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.file("early.jpg")));

    // A full disk: the write's error comes back, no file is left and none is announced.
    SmallDisk disk(dir.file("a"), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(stream.capturePicture(dir.file("a/full.jpg").toStdString()), ENOSPC);
    EXPECT_EQ(QDir(dir.file("a")).entryList(QDir::Files), QStringList{});
    const auto after = log.all();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](auto& m) { return m.code == MSG_PICTURE_CAPTURED; }), 2);
}

}  // namespace

namespace {

// The caller's side of file splitting, as the main frame does it: on each finished
// file it names the next one, from the UI thread.
TEST_F(MediaStreamLiveTest, RecordingSplitsIntoWholeFilesThatFfmpegReadsBack) {
    ASSERT_TRUE(device.isReady());
    TempDir dir;
    std::vector<std::string> names;
    // The recorder makes each file's own folder; the one above is the caller's, as a record start's is.
    ASSERT_TRUE(QDir().mkpath(dir.file("rec")));
    for (int i = 0; i < 3; ++i) names.push_back(dir.file(QString("rec/%1/part%2.avi").arg(i).arg(i)).toStdString());
    MediaStream* streamPointer = nullptr;
    std::atomic<int> finished{0};
    StreamOptions options = optionsFor(1);
    options.callback = [&, inner = log.callback()](int code, const std::string& text, std::uint32_t user) {
        inner(code, text, user);
        if (code != MSG_RECORD_PACKET_FINISH) return;
        const int next = ++finished;
        if (next < 3)
            QMetaObject::invokeMethod(qApp, [&, next] { streamPointer->startRecord(names[next], 4); },
                                      Qt::QueuedConnection);
    };
    MediaStream stream(options);
    streamPointer = &stream;
    stream.start();
    ASSERT_TRUE(WaitFor([&] { return stream.linkState() == LINK_OK; }));
    ASSERT_TRUE(stream.startRecord(names[0], 4));

    // A file that is still being written already tells its length and plays.
    ASSERT_TRUE(WaitFor([&] {
        AviVideoHeader header;
        return ReadAviVideoHeaderFromFile(names[0], header) && header.length >= 25;
    }));
    const std::string cut = dir.file("cut.avi").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(names[0]), QString::fromStdString(cut)));
    AviVideoHeader cutHeader;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(cut, cutHeader));
    const ReadBack cutRead = ReadWithFfmpeg(cut);
    EXPECT_TRUE(cutRead.decodedOne);
    EXPECT_GE(cutRead.videoPackets, 1);

    ASSERT_TRUE(WaitFor([&] { return finished == 2; }, 30000));
    ASSERT_TRUE(WaitFor([&] {
        AviVideoHeader header;
        return ReadAviVideoHeaderFromFile(names[2], header) && header.length >= 50;
    }));
    stream.stopRecord();
    ThreadReaper::Instance().WaitAll();  // a stop is done beside
    EXPECT_FALSE(stream.isRecording());

    std::vector<int> seconds;
    for (const std::string& name : names) {
        AviVideoHeader header;
        ASSERT_TRUE(ReadAviVideoHeaderFromFile(name, header)) << name;
        EXPECT_EQ(header.rate, 25u * kAviRateScale) << name;
        EXPECT_EQ(header.scale, kAviRateScale) << name;
        seconds.push_back(AviSeconds(header));
        const ReadBack read = ReadWithFfmpeg(name);
        EXPECT_TRUE(read.decodedOne) << name;
        EXPECT_EQ(QSize(read.width, read.height), QSize(640, 360)) << name;
        // The header counts the pictures the file holds, each in its own slot.
        EXPECT_EQ(read.lastPts + 1, int64_t(header.length)) << name;
        EXPECT_EQ(read.videoPackets, int(header.length)) << name;
    }
    EXPECT_EQ(seconds[0], 4);
    EXPECT_EQ(seconds[1], 4);
    EXPECT_GE(seconds[2], 2);

    // Begin and finish come with the file names and the caller's user value.
    const auto messages = log.all();
    std::vector<std::string> begun, ended;
    for (const auto& m : messages) {
        if (m.code == MSG_RECORD_BEGIN) begun.push_back(m.text);
        if (m.code == MSG_RECORD_PACKET_FINISH) ended.push_back(m.text);
        if (m.code >= MSG_RECORD_BEGIN) {
            EXPECT_EQ(m.userValue, kUserValue);
        }
    }
    EXPECT_EQ(begun, names);
    EXPECT_EQ(ended, std::vector<std::string>(names.begin(), names.begin() + 2));
}

TEST_F(MediaStreamLiveTest, AlarmClipRecordsBesideTheNormalRecording) {
    ASSERT_TRUE(device.isReady());
    TempDir dir;
    MediaStream stream(optionsFor(1));
    stream.start();
    ASSERT_TRUE(WaitFor([&] { return stream.linkState() == LINK_OK; }));
    const std::string normal = dir.file("normal.avi").toStdString();
    const std::string alarm = dir.file("alarm/clip.avi").toStdString();
    ASSERT_TRUE(stream.startRecord(normal, 60));
    ASSERT_TRUE(stream.startRecordAnother(alarm, 1));
    ASSERT_TRUE(WaitFor([&] { return log.count(MSG_RECORD_PACKET_FINISH_ANOTHER) == 1; }));
    stream.stopRecordAnother();
    ThreadReaper::Instance().WaitAll();  // a stop is done beside
    EXPECT_TRUE(stream.isRecording());
    stream.stopRecord();
    ThreadReaper::Instance().WaitAll();
    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(alarm, header));
    EXPECT_EQ(AviSeconds(header), 1);
    EXPECT_EQ(log.count(MSG_RECORD_BEGIN_ANOTHER), 1);
    EXPECT_EQ(log.count(MSG_RECORD_PACKET_FINISH), 0);
    EXPECT_TRUE(ReadWithFfmpeg(normal).decodedOne);
}

}  // namespace

namespace {

// Stands in for the sound card and keeps what it is given.
class CapturedSound : public AudioOutput {
public:
    explicit CapturedSound(std::atomic<long>* frames) : m_frames(frames) {}
    bool start() override { return true; }
    void write(const std::int16_t* samples, int frames) override {
        for (int i = 0; i < frames * kChannels; ++i)
            if (samples[i] != 0) {
                *m_frames += frames;
                return;
            }
    }

private:
    std::atomic<long>* m_frames;
};

TEST_F(MediaStreamLiveTest, AlawSoundIsDecodedToTheOutput) {
    ASSERT_TRUE(device.isReady());
    std::atomic<long> frames{0};
    const AudioOutputFactory previous =
        SetAudioOutputFactory([&] { return std::make_unique<CapturedSound>(&frames); });
    MediaStream stream(optionsFor(1));
    stream.start();
    ASSERT_TRUE(stream.playAudio());
    EXPECT_TRUE(stream.isAudioOn());
    // Half a second of the device's tone, resampled to the output rate.
    ASSERT_TRUE(WaitFor([&] { return frames >= AudioOutput::kSampleRate / 2; }));
    stream.stopAudio();
    EXPECT_FALSE(stream.isAudioOn());
    SetAudioOutputFactory(previous);
}

double MeanLuma(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

TEST_F(MediaStreamLiveTest, BrightnessChangesThePictureAndZoomKeepsTheSurfaceSize) {
    ASSERT_TRUE(device.isReady());
    ShownSurface surface(QSize(160, 90));
    int& frames = surface.frames;
    MediaStream stream(optionsFor(1));
    stream.setSink(&surface);
    stream.start();
    auto nextPictures = [&] {
        frames = 0;
        return WaitFor([&] { return frames >= 3; });
    };
    ShowParams dark;
    dark.brightness = 0;
    stream.setShowParams(dark);
    ASSERT_TRUE(nextPictures());
    const double darkLuma = MeanLuma(surface.currentFrame());
    ShowParams bright;
    bright.brightness = 255;
    stream.setShowParams(bright);
    EXPECT_EQ(stream.showParams(), bright);
    ASSERT_TRUE(nextPictures());
    EXPECT_GT(MeanLuma(surface.currentFrame()), darkLuma + 40);

    // Zoomed, the picture keeps the surface's size; a refresh shows the zoom at once.
    stream.setShowParams(ShowParams{});
    stream.setShowRect(QRect(0, 0, 64, 36));
    frames = 0;
    EXPECT_TRUE(stream.refreshDisplay());
    ASSERT_TRUE(WaitFor([&] { return frames >= 1; }));
    EXPECT_EQ(surface.currentFrame().size(), QSize(160, 90));
}

}  // namespace

namespace {

TEST_F(MediaStreamLiveTest, TalkSendsAlawSoundToTheDevice) {
    ASSERT_TRUE(device.isReady());
    const AudioInputFactory previous = SetAudioInputFactory([] { return std::make_unique<ToneInput>(); });
    MediaStream stream(optionsFor(2));
    ASSERT_TRUE(stream.startTalk());
    EXPECT_TRUE(stream.isTalkOn());
    // A quarter of a second of sound, one byte a sample.
    ASSERT_TRUE(WaitFor([&] { return device.talkBytes(2) >= AudioInput::kSampleRate / 4; }));
    stream.stopTalk();
    EXPECT_FALSE(stream.isTalkOn());
    SetAudioInputFactory(previous);
}

}  // namespace
