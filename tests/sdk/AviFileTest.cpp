// Record files written from made-up packets: the timing grid, the header while
// the file grows, and a file cut off before it was closed.
#include "common/FileSizeLimit.h"
#include "common/TempDir.h"
#include "sdk/AviTestInput.h"
#include "sdk/media/AviChunkScan.h"
#include "sdk/media/AviFile.h"
#include "sdk/media/AviHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace media;

namespace {

struct Chunks {
    int withData = 0;
    int64_t lastPts = -1;  // on the frame grid: where the last picture sits in time
};

Chunks ReadChunks(const std::string& path) {
    Chunks chunks;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return chunks;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (packet->size > 0) ++chunks.withData;
            chunks.lastPts = packet->dts;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return chunks;
}

class AviFileTest : public AviTestInput {
protected:
    AviFileTest() : AviTestInput(100) {}
    TempDir dir;
};

TEST_F(AviFileTest, EachFrameTakesTheNextSlotSoTheLengthIsWhatTheFileHolds) {
    const std::string path = dir.file("deep/er/four.avi").toStdString();
    AviFile file;
    ASSERT_TRUE(file.open(path, streams));  // missing folders are made
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(file.writeVideo(packet));
    EXPECT_EQ(file.framesWritten(), 4);
    file.close();
    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(path, header));
    EXPECT_EQ(header.length, 4u);
    EXPECT_EQ(header.rate, 25u * kAviRateScale);
    EXPECT_EQ(header.scale, kAviRateScale);
    const Chunks chunks = ReadChunks(path);
    EXPECT_EQ(chunks.withData, 4);
    EXPECT_EQ(chunks.lastPts, 3);  // no empty slot anywhere
}

TEST_F(AviFileTest, AFileCutBeforeItsEndStillReadsUpToItsLastWholeSecond) {
    const std::string path = dir.file("growing.avi").toStdString();
    AviFile file;
    ASSERT_TRUE(file.open(path, streams));
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(file.writeVideo(packet));
    // What a crash leaves: the bytes on disk now, without index or final header.
    const std::string cut = dir.file("cut.avi").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), QString::fromStdString(cut)));
    file.close();

    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(cut, header));
    EXPECT_EQ(header.length, 50u);  // rewritten once a second of frames
    EXPECT_EQ(AviSeconds(header), 2);
    EXPECT_GE(ReadChunks(cut).withData, 50);
    EXPECT_EQ(ReadChunks(path).withData, 60);
}

TEST_F(AviFileTest, AFileCutByAFullDiskCountsOnlyWholeFramesAndReadsToTheLast) {
    const std::string path = dir.file("full.avi").toStdString();
    AviFile file;
    int accepted = 0;
    {
        FileSizeLimit full(64 * 1024 + 777);  // ends inside a frame, not on a buffer edge
        ASSERT_TRUE(file.open(path, streams));
        while (accepted < 2000 && file.writeVideo(packet)) ++accepted;
        EXPECT_TRUE(file.failed());
        EXPECT_LT(accepted, 2000);
        file.close();
    }
    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(path, header));
    const Chunks chunks = ReadChunks(path);
    EXPECT_GT(header.length, 0u);
    // Never more frames claimed than the disk holds, and none of the whole ones lost.
    EXPECT_LE(int(header.length), chunks.withData);
    EXPECT_GE(int(header.length), accepted - 25 * 13);  // at most the muxer's buffer and one second lost
    EXPECT_GE(chunks.lastPts + 1, int64_t(header.length));  // read up to the last counted frame
    // Closed as a whole file: its sizes end where its bytes do, and its index lists its chunks.
    EXPECT_TRUE(AviFileIsWhole(path));
    EXPECT_EQ(int(header.length), chunks.withData);
}

TEST_F(AviFileTest, UnwritablePathFails) {
    AviFile file;
    EXPECT_FALSE(file.open("/proc/no/such/place.avi", streams));
    EXPECT_FALSE(file.isOpen());
    streams.video = nullptr;
    EXPECT_FALSE(file.open(dir.file("x.avi").toStdString(), streams));
}

}  // namespace
