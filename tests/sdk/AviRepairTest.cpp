// Record files cut short, as a crash or a full disk leaves them, given their sizes and index:
// each is read back by FFmpeg's own tools, which must find the true length and no error.
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/media/AviChunkScan.h"
#include "sdk/media/AviRepair.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace media;

namespace {

// Keyframes in the video stream's index as FFmpeg reads it: what a player seeks to.
int IndexedKeyframes(const QString& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return -1;
    int keys = 0;
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
        AVStream* stream = input->streams[video];
        for (int i = 0; i < avformat_index_get_entries_count(stream); ++i)
            keys += (avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME) != 0;
    }
    avformat_close_input(&input);
    return keys;
}

long long FramesReadable(const QString& path) { return ReadMediaFile(path).lastVideoDts + 1; }

// Copies a repair left beside the file, under any name it gives them.
QStringList RepairLeftovers(const QString& path) {
    const QFileInfo file(path);
    return file.dir().entryList({file.fileName() + ".repair*"}, QDir::Files | QDir::Hidden);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct stat StatOf(const QString& path) {
    struct stat info {};
    ::stat(path.toUtf8().constData(), &info);
    return info;
}

// The repaired file holds every whole frame the cut one did (a frame the cut went through is
// no frame), and the tools read its true length.
void ExpectRepairedWhole(const QString& path, long long framesBefore, bool lastMayBeCut) {
    EXPECT_TRUE(AviFileIsWhole(path.toStdString())) << path.toStdString();
    const long long frames = FramesReadable(path);
    EXPECT_LE(frames, framesBefore) << path.toStdString();
    EXPECT_GE(frames, framesBefore - (lastMayBeCut ? 1 : 0)) << path.toStdString();
    EXPECT_NEAR(FfprobeSeconds(path), double(frames) / fixtures::kFps, 1.0) << path.toStdString();
    EXPECT_EQ(FfmpegDecodeErrors(path).toStdString(), "") << path.toStdString();
    EXPECT_GE(IndexedKeyframes(path), int((frames + 24) / 25)) << path.toStdString();  // one a second at least
    EXPECT_EQ(RepairLeftovers(path), QStringList());
    EXPECT_EQ(RepairAviFile(path.toStdString()), AviRepairResult::AlreadyWhole);
}

class AviRepairTest : public ::testing::Test {
protected:
    // A 10 s recording copied away at 6 s while it was written, as a crash leaves it.
    QString CrashCopy(fixtures::Sound sound, const QString& name) {
        fixtures::Recording recording;
        recording.sound = sound;
        recording.crashCopy = dir.file(name);
        recording.crashAt = 150;
        EXPECT_TRUE(fixtures::WriteAvi(dir.file("whole-" + name), recording));
        return recording.crashCopy;
    }
    TempDir dir;
};

TEST_F(AviRepairTest, CutFilesGetTheirLengthAndIndexAndLoseNoFrame) {
    struct Case {
        const char* what;
        fixtures::Sound sound;
        qint64 cutBytes;  // taken off the end of the crash copy
    };
    const Case cases[] = {
        {"as a crash leaves it, with sound", fixtures::Sound::ALaw, 0},
        {"ending inside a chunk", fixtures::Sound::ALaw, 1001},
        {"video only, inside a chunk", fixtures::Sound::None, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = CrashCopy(c.sound, QString("cut-%1.avi").arg(&c - cases));
        QFile::resize(path, QFileInfo(path).size() - c.cutBytes);
        ASSERT_FALSE(AviFileIsWhole(path.toStdString()));
        const long long frames = FramesReadable(path);
        ASSERT_GT(frames, 100);
        ASSERT_EQ(RepairAviFile(path.toStdString()), AviRepairResult::Repaired);
        ExpectRepairedWhole(path, frames, c.cutBytes > 0);
    }
}

TEST_F(AviRepairTest, OddFilesAreLeftAsTheyAre) {
    const QString whole = dir.file("whole.avi");
    fixtures::Recording recording;
    recording.pictures = 30;
    ASSERT_TRUE(fixtures::WriteAvi(whole, recording));
    const QByteArray wholeBytes = [&] { QFile f(whole); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(RepairAviFile(whole.toStdString()), AviRepairResult::AlreadyWhole);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"no record file", QByteArray("RIFF\xff\xff\xff\xff" "WAVEfmt ", 16)},
        {"its header cut", wholeBytes.left(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file("odd.avi");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(RepairAviFile(path.toStdString()), AviRepairResult::NotRepairable);
        QFile back(path);
        back.open(QIODevice::ReadOnly);
        EXPECT_EQ(back.readAll(), c.bytes);
    }
}

// No room for a repaired copy beside it: the file is repaired where it lies, giving up at most
// the frames whose room the index needs.
TEST_F(AviRepairTest, OnAFullDiskTheRepairIsMadeInPlace) {
    const QString source = CrashCopy(fixtures::Sound::ALaw, "cut.avi");
    const long long frames = FramesReadable(source);
    const QString folder = dir.file("disk");
    QDir().mkpath(folder);
    SmallDisk disk(folder, "2m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const QString path = folder + "/cut.avi";
    ASSERT_TRUE(QFile::copy(source, path));
    {
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_EQ(RepairAviFile(path.toStdString()), AviRepairResult::Repaired);
    EXPECT_TRUE(AviFileIsWhole(path.toStdString()));
    const long long kept = FramesReadable(path);
    EXPECT_LE(kept, frames);
    EXPECT_GE(kept, frames - fixtures::kFps);
    EXPECT_NEAR(FfprobeSeconds(path), double(kept) / fixtures::kFps, 1.0);
    EXPECT_EQ(FfmpegDecodeErrors(path).toStdString(), "");
    EXPECT_EQ(RepairLeftovers(path), QStringList());
}

// The disk keeps its reserve for the recordings still being written on it: a copy that would
// eat into it is not made, the file is repaired where it lies. Either way the file keeps the
// time of its last recorded picture.
TEST_F(AviRepairTest, ACopyThatWouldTakeTheReserveIsNotMade) {
    struct Case {
        const char* what;
        std::uint64_t keepFree;
        bool inPlace;
    };
    const Case cases[] = {
        {"room for the copy and the reserve", 0, false},
        {"no room for the reserve beside the copy", std::uint64_t(1) << 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = CrashCopy(fixtures::Sound::ALaw, QString("reserve-%1.avi").arg(&c - cases));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::ReadWrite));
            ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(8, 10)), QFileDevice::FileModificationTime));
        }
        const struct stat before = StatOf(path);
        const long long frames = FramesReadable(path);
        AviRepairOptions options;
        options.keepFreeBytes = c.keepFree;
        ASSERT_EQ(RepairAviFile(path.toStdString(), options), AviRepairResult::Repaired);
        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ExpectRepairedWhole(path, frames, false);
    }
}

// A search started anew, cancelled or closed, and the program's exit, wait for the thread
// that repairs: the repair stops between two blocks and the file stays as it was.
TEST_F(AviRepairTest, ACancelledRepairLeavesTheFileAsItWas) {
    const QString path = CrashCopy(fixtures::Sound::ALaw, "cancel.avi");
    const QByteArray before = Bytes(path);
    for (int askedBeforeCancel : {0, 1, 40}) {
        SCOPED_TRACE(askedBeforeCancel);
        int asked = 0;
        AviRepairOptions options;
        options.cancelled = [&] { return asked++ >= askedBeforeCancel; };
        EXPECT_EQ(RepairAviFile(path.toStdString(), options), AviRepairResult::Cancelled);
        EXPECT_GT(asked, askedBeforeCancel);
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(RepairLeftovers(path), QStringList());
    }
    EXPECT_EQ(RepairAviFile(path.toStdString()), AviRepairResult::Repaired);
}

// The disk server's start-up pass and a record search meet the same file at once: the second
// waits for the first (so what it lists is the repaired file) and finds it whole.
TEST_F(AviRepairTest, TwoRepairsOfOneFileRunOneAfterTheOther) {
    const QString path = CrashCopy(fixtures::Sound::ALaw, "twice.avi");
    const long long frames = FramesReadable(path);
    std::thread second;
    std::atomic<int> secondResult{-1};
    AviRepairOptions first;
    first.cancelled = [&] {
        if (!second.joinable()) {
            second = std::thread([&] { secondResult = int(RepairAviFile(path.toStdString())); });
            for (int i = 0; i < 30 && secondResult < 0; ++i) QThread::msleep(10);
        }
        return false;
    };
    EXPECT_EQ(RepairAviFile(path.toStdString(), first), AviRepairResult::Repaired);
    ASSERT_TRUE(second.joinable());
    second.join();
    EXPECT_EQ(secondResult, int(AviRepairResult::AlreadyWhole));
    ExpectRepairedWhole(path, frames, false);
}

namespace {
QByteArray Le32(quint32 value) {
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = char(value >> (8 * i));
    return bytes;
}

// A recording past 1 GB in three RIFF parts of one 1.5 GiB picture each (sparse, so it costs
// nothing), cut in its third part: 4.5 GiB of chunks, more than one RIFF list can hold.
bool WriteThreePartCut(const QString& path, const QByteArray& header, qint64 moviAt) {
    constexpr quint32 kPicture = 0x60000000u;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray picture = QByteArray("00dc") + Le32(kPicture);
    const qint64 partOne = moviAt + 4 + 8 + kPicture;
    QByteArray head = header;
    head.replace(4, 4, Le32(quint32(partOne - 8)));
    head.replace(int(moviAt - 4), 4, Le32(quint32(partOne - moviAt)));
    bool ok = file.write(head + picture) > 0;
    const qint64 partBytes = 24 + 8 + kPicture;
    for (int part = 0; part < 2 && ok; ++part) {
        const bool last = part == 1;
        const quint32 riffSize = last ? 0xffffffffu : quint32(partBytes - 8);
        const quint32 moviSize = last ? 0xffffffffu : quint32(partBytes - 20);
        ok = file.seek(partOne + part * partBytes) &&
             file.write(QByteArray("RIFF") + Le32(riffSize) + "AVIXLIST" + Le32(moviSize) + "movi" + picture) > 0;
    }
    return ok && file.resize(partOne + 2 * partBytes);
}
}  // namespace

// Merged into one RIFF list its sizes and index offsets would wrap past 4 GiB: the parts, each
// readable on its own, stay as they are, whether a copy or the repair in place was due.
TEST_F(AviRepairTest, ARecordingPastFourGigabytesIsLeftAsItIs) {
    const QString crash = CrashCopy(fixtures::Sound::None, "small.avi");
    const int fd = ::open(crash.toUtf8().constData(), O_RDONLY);
    const AviLayout small = ScanAviFile(fd);
    ::close(fd);
    ASSERT_TRUE(small.valid);
    const QString path = dir.file("large.avi");
    ASSERT_TRUE(WriteThreePartCut(path, Bytes(crash).left(int(small.moviAt + 4)), qint64(small.moviAt)));
    const struct stat before = StatOf(path);
    ASSERT_GT(before.st_size, 0x100000000LL);
    {
        const int large = ::open(path.toUtf8().constData(), O_RDONLY);
        const AviLayout layout = ScanAviFile(large);
        ::close(large);
        ASSERT_TRUE(layout.valid);
        ASSERT_EQ(layout.chunks.size(), 3u);
    }
    const auto head = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.read(4096);
    };
    const QByteArray headBefore = head();
    for (std::uint64_t keepFree : {std::uint64_t(0), std::uint64_t(1) << 60}) {
        SCOPED_TRACE(keepFree);
        AviRepairOptions options;
        options.keepFreeBytes = keepFree;
        EXPECT_EQ(RepairAviFile(path.toStdString(), options), AviRepairResult::NotRepairable);
        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(RepairLeftovers(path), QStringList());
    }
    EXPECT_EQ(head(), headBefore);
}

}  // namespace
