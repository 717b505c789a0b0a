// The recorder's start, its end on a write error and the wait of a new connection, with
// made-up packets; the files are read back with FFmpeg.
#include "common/FileSizeLimit.h"
#include "common/FrozenDisk.h"
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/AviTestInput.h"
#include "sdk/media/AviHeader.h"
#include "sdk/media/AviRecorder.h"
#include "sdk/media/RecordBudget.h"
#include "sdk/media/ThreadReaper.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace media;

namespace {

constexpr int kBegin = 1, kFinish = 2, kError = 3;

// A start and a stop are done beside the caller, in the recorder's order; these return once done,
// as the pictures of a stream come long after its recording was asked for.
bool StartNow(AviRecorder& recorder, const std::string& path, int seconds, int settleMs = 0) {
    const bool asked = recorder.start(path, seconds, settleMs);
    ThreadReaper::Instance().WaitLane(&recorder);
    return asked;
}
void StopNow(AviRecorder& recorder) {
    recorder.stop();
    ThreadReaper::Instance().WaitLane(&recorder);
}

class AviRecorderTest : public AviTestInput {
protected:
    AviRecorderTest() : AviTestInput(3000) {}
    void Feed(int frames) {
        for (int i = 0; i < frames; ++i, ++sent) recorder.addVideo(packet, sent * 0.04, streams);
    }
    int Count(int message) const {
        int n = 0;
        for (const auto& [code, text] : reports) n += code == message;
        return n;
    }

    TempDir dir;
    int sent = 0;
    std::vector<std::pair<int, std::string>> reports;
    AviRecorder recorder{kBegin, kFinish, kError,
                         [this](int message, const std::string& text) { reports.emplace_back(message, text); }};
};

TEST_F(AviRecorderTest, AFileThatCannotBeCreatedIsToldAsAWriteError) {
    EXPECT_FALSE(recorder.start("", 60));
    EXPECT_TRUE(StartNow(recorder, "/proc/no/such/place.avi", 60));
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(kError, std::string("/proc/no/such/place.avi")));
    reports.clear();

    const QString path = dir.file("device/day/a.avi");
    ASSERT_TRUE(QDir().mkpath(dir.file("device")));
    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 60));
    EXPECT_TRUE(QFileInfo::exists(path));  // its day's folder made, the file there before the first picture
    StopNow(recorder);
    EXPECT_FALSE(QFileInfo::exists(path));  // no picture came: no empty file left behind
    EXPECT_TRUE(reports.empty());
}

// The folders above a recording's day are made where its disk was found there. A disk that went
// away (unmounted, its folder moved) takes them with it; the recorder, starting beside and later,
// or opening its file at the first picture, must not make them again on whatever lies in the
// disk's place: the recording fails as a file that cannot be made, and nothing is made.
TEST_F(AviRecorderTest, ARecordingWhoseDiskWentAwayMakesNoFolderAgain) {
    const QString disk = dir.file("disk");
    const QString path = disk + "/device/day/a.avi";
    for (const bool goneBeforeStart : {true, false}) {
        SCOPED_TRACE(goneBeforeStart ? "gone before the start" : "gone before the first picture");
        reports.clear();
        ASSERT_TRUE(QDir().mkpath(disk + "/device"));
        if (goneBeforeStart) ASSERT_TRUE(QDir(disk).removeRecursively());
        ASSERT_TRUE(StartNow(recorder, path.toStdString(), 60));
        if (!goneBeforeStart) {
            ASSERT_TRUE(QFileInfo::exists(path));
            ASSERT_TRUE(QDir(disk).removeRecursively());
            Feed(30);
        }
        EXPECT_FALSE(QFileInfo::exists(disk));
        EXPECT_EQ(Count(kError), 1);
        EXPECT_EQ(Count(kBegin), 0);
        StopNow(recorder);
        EXPECT_FALSE(QFileInfo::exists(disk));
    }
}

// The disk fills while the file grows: the recording ends with the write-error report, takes no
// more pictures, and the file's header counts the frames it holds whole, so FFmpeg reads them all.
TEST_F(AviRecorderTest, AWriteErrorEndsTheRecordingAndTheFileReadsToItsLastWholeFrame) {
    const QString path = dir.file("full.avi");
    {
        FileSizeLimit limit(200 * 1024);
        ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
        for (int i = 0; i < 200 && Count(kError) == 0; ++i) Feed(1);
    }
    ASSERT_EQ(Count(kBegin), 1);
    ASSERT_EQ(Count(kError), 1);
    EXPECT_EQ(reports.back().second, path.toStdString());
    EXPECT_FALSE(recorder.isRecording());
    Feed(30);
    EXPECT_EQ(reports.size(), 2u);

    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(path.toStdString(), header));
    EXPECT_GE(header.length, 25u);
    EXPECT_LE(qint64(header.length) * 3000, QFileInfo(path).size());
    const MediaFileFacts facts = ReadMediaFile(path);
    ASSERT_TRUE(facts.opened);
    EXPECT_GE(facts.videoPackets, int(header.length));
}

// A recording waiting for its camera meets a record disk that filled meanwhile: when its first
// picture comes, the file's header or that picture is refused. The recording ends as a write
// error; the report's receiver still finds the file, and the recording's end leaves none, whether
// the disk took nothing of it or only the header: no player opens either.
TEST_F(AviRecorderTest, ARecordingWhosePicturesFindTheDiskFullLeavesNoFile) {
    const QString folder = dir.file("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallDisk disk(folder, "1m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const struct {
        const char* name;
        qint64 roomLeft;  // bytes freed again after the disk filled
    } cases[] = {{"no byte left", 0}, {"room for the header alone", 16 * 1024}};
    ASSERT_EQ(av_grow_packet(packet, 64 * 1024), 0);  // a picture larger than that room
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const QString path = folder + QStringLiteral("/day/waiting.avi");
        ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
        ASSERT_TRUE(disk.fill());
        QFile filler(folder + QStringLiteral("/.filler"));
        ASSERT_TRUE(filler.resize(filler.size() - c.roomLeft));
        Feed(30);
        EXPECT_EQ(Count(kError), 1);
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_TRUE(QFileInfo::exists(path));
        StopNow(recorder);
        EXPECT_EQ(FilesLeftBelow(folder), QStringList{});
        ASSERT_TRUE(filler.remove());
    }
}

// A recording that ends before its first picture removes only its own file, as it left it: a link
// put in its place, or a file someone wrote into meanwhile, stays, and so does what the link names.
TEST_F(AviRecorderTest, ARecordingWithoutPictureRemovesOnlyItsOwnFile) {
    const QString elsewhere = dir.file("elsewhere.avi");
    ASSERT_TRUE(QFile(elsewhere).open(QIODevice::WriteOnly));  // empty, as a file waiting for a picture
    const struct {
        const char* name;
        std::function<bool(const QString&)> change;
    } cases[] = {
        {"a link put in its place",
         [&](const QString& path) { return QFile::remove(path) && QFile::link(elsewhere, path); }},
        {"written into meanwhile",
         [&](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::Append) && file.write(QByteArray(4096, 'x')) == 4096;
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("changed-%1.avi").arg(++round));
        ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
        ASSERT_TRUE(c.change(path));
        StopNow(recorder);
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
    }
}

// A camera whose picture size nothing tells (garbage in place of its parameter sets) has no file
// begun: the recording waits as for a first picture, reports no write failure (which would take the
// disk out of service for every device), and leaves no file when it ends; once the size is known,
// the file begins.
TEST_F(AviRecorderTest, ARecordingOfAStreamOfUnknownPictureSizeWaitsForTheCamera) {
    const QString path = dir.file("garbage.avi");
    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
    streams.width = streams.height = 0;
    Feed(30);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    StopNow(recorder);
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
    Feed(5);
    streams.width = 320;
    streams.height = 180;
    Feed(5);
    EXPECT_EQ(Count(kBegin), 1);
    EXPECT_EQ(Count(kError), 0);
    StopNow(recorder);
    EXPECT_GE(VideoPacketsIn(path), 1);
}

// A new connection settles before its recording takes pictures; the caller does not wait for it.
TEST_F(AviRecorderTest, ASettlingRecordingBeginsAfterItsWaitWithoutHoldingTheCaller) {
    const QString path = dir.file("settle.avi");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600, 400));
    Feed(2);
    if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(350)) {
        EXPECT_EQ(Count(kBegin), 0);
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(450));
    Feed(2);
    EXPECT_EQ(Count(kBegin), 1);
    StopNow(recorder);
    EXPECT_GE(VideoPacketsIn(path), 2);
}

// A disk that stalls (its file system frozen: every write waits in the kernel) holds none of the
// caller's calls, as the UI thread starts and ends alarm recordings: a start that creates its file
// there, a stop between pictures (the close writes the index), a stop while the stream thread waits
// in a write. Each returns while the disk still stalls, and a stopped file's close holds no picture
// of the stream; once the disk answers, the file is whole, its header counting every picture it holds.
TEST_F(AviRecorderTest, NoCallWaitsForADiskThatStalls) {
    FrozenDisk disk(dir.file("stalling"));
    if (!disk.mounted()) GTEST_SKIP() << "needs root and a loop device for a disk of its own";
    enum class Call { Start, StopBetweenPictures, StopDuringAWrite };
    const struct {
        const char* name;
        Call call;
    } cases[] = {
        {"a start creating its file", Call::Start},
        {"a stop between pictures", Call::StopBetweenPictures},
        {"a stop while a picture is being written", Call::StopDuringAWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString("stalling/day %1/alarm.avi").arg(int(c.call)));
        std::atomic<int> written{0};
        std::atomic<bool> feeding{false}, done{false};
        std::thread streamThread([&] {
            for (int i = 0; !done; ++i) {
                if (feeding) {
                    recorder.addVideo(packet, i * 0.04, streams);
                    ++written;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto writtenSettles = [&] {
            for (int last = -1; last != written;) {
                last = written;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            return int(written);
        };
        if (c.call != Call::Start) {
            ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
            feeding = true;
            ASSERT_TRUE(WaitFor([&] { return written >= 40; }));
        }
        if (c.call == Call::StopBetweenPictures) feeding = false;
        ASSERT_TRUE(disk.SetFrozen(true));
        const int beforeStall = writtenSettles();  // during a write: the stream thread waits in it

        auto called = std::async(std::launch::async, [&] {
            if (c.call == Call::Start) recorder.start(path.toStdString(), 600);
            else recorder.stop();
        });
        const bool returned = called.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the call waited for the stalled disk";
        EXPECT_EQ(written, beforeStall);
        // Once the recording has ended, the stream thread (which also feeds the live windows) takes
        // its next pictures while the stopped file's close still waits for the disk.
        std::future<bool> ended;  // kept past the thaw: a recorder held by the close answers only then
        if (c.call == Call::StopBetweenPictures) {
            ended = std::async(std::launch::async, [&] { return WaitFor([&] { return !recorder.isRecording(); }); });
            const bool endedInTime = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            EXPECT_TRUE(endedInTime) << "the stop's close held the recorder";
            if (endedInTime) {
                feeding = true;
                EXPECT_TRUE(WaitFor([&] { return written >= beforeStall + 20; }, 5000))
                    << "the stream thread waited for the stopped file's close";
                feeding = false;
            }
        }

        ASSERT_TRUE(disk.SetFrozen(false));
        called.wait();
        ThreadReaper::Instance().WaitLane(&recorder);
        if (c.call == Call::Start) {
            EXPECT_TRUE(QFileInfo::exists(path));
            feeding = true;
            ASSERT_TRUE(WaitFor([&] { return written >= 40; }));
            StopNow(recorder);
        }
        done = true;
        streamThread.join();
        ThreadReaper::Instance().WaitAll();  // as the program's exit waits
        EXPECT_FALSE(recorder.isRecording());
        AviVideoHeader header;
        ASSERT_TRUE(ReadAviVideoHeaderFromFile(path.toStdString(), header));
        EXPECT_GE(int(header.length), c.call == Call::Start ? 40 : beforeStall);
        EXPECT_EQ(VideoPacketsIn(path), int(header.length));
        EXPECT_TRUE(reports.size() == 1 && reports[0].first == kBegin) << reports.size();
        reports.clear();
    }
}

// A hostile device sends pictures far faster and larger than any camera, with a frame rate that
// ends each clip at once: its alarm recordings write no more than the device's budget, however
// many streams of it record. Each stream adds its share; every stream of the device draws on it.
TEST_F(AviRecorderTest, AlarmRecordingsOfADeviceStayWithinItsBudget) {
    struct Case {
        const char* name;
        int streams;
        int clipSeconds;    // 0: one long file
        int pictures;       // of 3 KB each, sent by every stream as fast as it can
    } cases[] = {
        {"one stream, one long file", 1, 0, 1500},
        {"one stream, a clip at every keyframe", 1, 1, 1500},
        {"three streams of one device", 3, 1, 1500},
    };
    int round = 0;
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<RecordBudgetHold>> holds;
        std::vector<std::unique_ptr<AviRecorder>> recorders;
        int begun = 0;
        for (int s = 0; s < c.streams; ++s) {
            holds.push_back(std::make_unique<RecordBudgetHold>("hostile:" + std::to_string(round)));
            recorders.push_back(std::make_unique<AviRecorder>(kBegin, kFinish, kError, [&](int message, const std::string&) {
                begun += message == kBegin;
            }));
            recorders.back()->setBudget(&holds.back()->budget());
        }
        const auto started = std::chrono::steady_clock::now();
        std::vector<QString> files;
        for (int p = 0; p < c.pictures; ++p)
            for (int s = 0; s < c.streams; ++s) {
                AviRecorder& recorder = *recorders[s];
                // Every picture a keyframe at a frame rate of 25: a 1 s clip is done after 25 of them.
                if (!recorder.isRecording() || (c.clipSeconds && p % 25 == 0)) {
                    files.push_back(dir.file(QString("budget-%1-%2-%3.avi").arg(round).arg(s).arg(p)));
                    StartNow(recorder, files.back().toStdString(), c.clipSeconds);
                }
                recorder.addVideo(packet, p * 0.04, streams);
            }
        for (auto& recorder : recorders) StopNow(*recorder);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        qint64 bytes = 0;
        for (const QString& file : files) bytes += QFileInfo(file).size();
        const double allowed = c.streams * RecordBudget::kBytesPerSecond * (1 + seconds);
        // Each file may overdraw by one picture and has its headers and index.
        EXPECT_LE(bytes, allowed + begun * (3000 + 64 * 1024)) << c.name << " in " << seconds << " s";
        EXPECT_LE(begun, c.streams * RecordBudget::kFilesPerMinute) << c.name;
        EXPECT_GE(begun, 1) << c.name;
        ++round;
    }
}

// The packets of a raw H.264 file, one picture each, with the stream's parameters.
struct RawPictures {
    explicit RawPictures(const QString& path) {
        AVFormatContext* input = nullptr;
        if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(input, nullptr);
        parameters = avcodec_parameters_alloc();
        avcodec_parameters_copy(parameters, input->streams[0]->codecpar);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            pictures.push_back(av_packet_clone(packet));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&input);
    }
    ~RawPictures() {
        for (AVPacket*& picture : pictures) av_packet_free(&picture);
        avcodec_parameters_free(&parameters);
    }
    AVCodecParameters* parameters = nullptr;
    std::vector<AVPacket*> pictures;
};

// A connection that joined a running stream hands over the last slices of a picture glued in front
// of the next keyframe. The recording stores from that keyframe: every frame of it decodes.
TEST_F(AviRecorderTest, ARecordingThatJoinsARunningStreamStoresFromItsFirstWholeKeyframe) {
    const QString raw = dir.file("eight-slices.h264");
    ASSERT_TRUE(fixtures::WriteRawH264(raw, 60, 320, 240, 8));
    RawPictures stream(raw);
    std::size_t key = 1;
    while (key < stream.pictures.size() && !(stream.pictures[key]->flags & AV_PKT_FLAG_KEY)) ++key;
    ASSERT_LT(key + 10, stream.pictures.size());

    AVPacket* joined = av_packet_alloc();
    const AVPacket* before = stream.pictures[key - 1];
    const AVPacket* keyframe = stream.pictures[key];
    ASSERT_EQ(av_new_packet(joined, before->size + keyframe->size), 0);
    std::memcpy(joined->data, before->data, std::size_t(before->size));
    std::memcpy(joined->data + before->size, keyframe->data, std::size_t(keyframe->size));
    joined->flags = AV_PKT_FLAG_KEY;

    AviStreams real;
    real.video = stream.parameters;
    real.width = 320;
    real.height = 240;
    const QString path = dir.file("joined.avi");
    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
    recorder.addVideo(joined, 0, real);
    for (std::size_t i = key + 1; i < stream.pictures.size(); ++i)
        recorder.addVideo(stream.pictures[i], double(i - key) / 25, real);
    StopNow(recorder);
    av_packet_free(&joined);

    EXPECT_EQ(VideoPacketsIn(path), int(stream.pictures.size() - key));
    EXPECT_EQ(FfmpegDecodeErrors(path).toStdString(), "");
}

// A device that drops and comes back mid-recording: the pictures' time jumps ahead by seconds, and
// the link leaves a lone access unit delimiter behind. The file still decodes without a complaint
// and its length is the pictures it holds.
TEST_F(AviRecorderTest, AFileAcrossADroppedLinkDecodesCleanlyAndClaimsOnlyItsPictures) {
    const QString raw = dir.file("flap.h264");
    ASSERT_TRUE(fixtures::WriteRawH264(raw, 75, 320, 240));
    RawPictures stream(raw);
    ASSERT_EQ(stream.pictures.size(), 75u);
    AviStreams real;
    real.video = stream.parameters;
    real.width = 320;
    real.height = 240;
    AVPacket* delimiter = av_packet_alloc();
    ASSERT_EQ(av_new_packet(delimiter, 6), 0);
    const unsigned char aud[] = {0, 0, 0, 1, 0x09, 0xf0};
    std::memcpy(delimiter->data, aud, sizeof aud);

    const QString path = dir.file("flap.avi");
    ASSERT_TRUE(StartNow(recorder, path.toStdString(), 600));
    double seconds = 0;
    for (std::size_t i = 0; i < stream.pictures.size(); ++i) {
        if (i == 30) {
            recorder.addVideo(delimiter, seconds, real);  // the link drops here ...
            seconds += 3.0;                                // ... and is back three seconds later
        }
        recorder.addVideo(stream.pictures[i], seconds, real);
        seconds += 0.04;
    }
    recorder.addVideo(delimiter, seconds, real);
    StopNow(recorder);
    av_packet_free(&delimiter);

    EXPECT_EQ(FfmpegDecodeErrors(path).toStdString(), "");
    EXPECT_EQ(VideoPacketsIn(path), 75);
    EXPECT_NEAR(FfprobeSeconds(path), 75 / 25.0, 0.1);
}

// A numbered picture stream, 25 a second with a keyframe each second: every packet carries its
// number, so a file read back tells which moments of the stream it holds.
class NumberedPictures : public AviTestInput {
protected:
    NumberedPictures() : AviTestInput(64) {}
    static constexpr int kFps = 25;
    void FeedUntil(double seconds) {
        for (; sent < seconds * kFps; ++sent) {
            // A buffer of its own: the recorder keeps what it holds by reference.
            AVPacket* picture = av_packet_clone(packet);
            av_packet_make_writable(picture);
            const bool key = sent % kFps == 0;
            picture->data[4] = key ? 0x65 : 0x41;  // IDR or non-IDR slice
            std::memcpy(picture->data + 8, &sent, sizeof sent);
            picture->flags = key ? AV_PKT_FLAG_KEY : 0;
            recorder.addVideo(picture, double(sent) / kFps, streams);
            av_packet_free(&picture);
        }
    }
    // The picture numbers in the file, in file order.
    static std::vector<int> NumbersIn(const QString& path) {
        std::vector<int> numbers;
        AVFormatContext* input = nullptr;
        if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return numbers;
        AVPacket* read = av_packet_alloc();
        while (av_read_frame(input, read) >= 0) {
            int number = -1;
            if (read->size >= 12) std::memcpy(&number, read->data + 8, sizeof number);
            numbers.push_back(number);
            av_packet_unref(read);
        }
        av_packet_free(&read);
        avformat_close_input(&input);
        return numbers;
    }

    TempDir dir;
    int sent = 0;
    std::vector<std::string> finished;
    AviRecorder recorder{kBegin, kFinish, kError, [this](int message, const std::string& text) {
                             if (message == kFinish) finished.push_back(text);
                         }};
};

// An alarm 35 s after an earlier alarm's 30 s file, on a stream that stayed open in between: the
// second file starts at its alarm (with the picture group leading into it) and holds the planned
// seconds after it, whether the first recording was stopped on its finish or left to lie.
TEST_F(NumberedPictures, ALaterRecordingStartsAtThePresentAndRunsItsPlannedLengthFromThere) {
    for (const bool stopOnFinish : {true, false}) {
        SCOPED_TRACE(stopOnFinish ? "stopped on finish" : "left after finish");
        sent = 0;
        finished.clear();
        const QString first = dir.file(QString("first-%1.avi").arg(stopOnFinish));
        const QString second = dir.file(QString("second-%1.avi").arg(stopOnFinish));
        ASSERT_TRUE(StartNow(recorder, first.toStdString(), 30));
        FeedUntil(30.2);
        ASSERT_EQ(finished.size(), 1u);
        if (stopOnFinish) StopNow(recorder);
        FeedUntil(65.5);  // the second alarm, half a second into a picture group
        const int alarm = sent;
        ASSERT_TRUE(StartNow(recorder, second.toStdString(), 30));
        FeedUntil(100);
        ASSERT_EQ(finished.size(), 2u);

        const std::vector<int> numbers = NumbersIn(second);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), alarm - alarm % kFps) << "begins with the picture group leading into the alarm";
        EXPECT_GE(numbers.back(), alarm + 30 * kFps - 1) << "holds the planned seconds after the alarm";
        EXPECT_LE(numbers.back(), alarm + 31 * kFps) << "and ends at the first keyframe after them";
        for (std::size_t i = 1; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << i;
    }
}

}  // namespace
