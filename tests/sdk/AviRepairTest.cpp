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
#include <gtest/gtest.h>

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
    EXPECT_FALSE(QFileInfo::exists(path + ".repair"));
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
    EXPECT_FALSE(QFileInfo::exists(path + ".repair"));
}

}  // namespace
