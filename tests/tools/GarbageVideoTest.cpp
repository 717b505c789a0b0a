// The simulator's garbage video: framed as a camera frames H.264, random inside, rejected by a
// decoder, the same for the same seed; and served by a device's own RTSP server at the frame rate.
#include "GarbageVideo.h"
#include "common/SimDeviceProcess.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <set>

namespace {

struct Unit {
    int type;
    std::vector<std::uint8_t> body;  // after the header
};

// Splits at 00 00 00 01; a unit that holds a start code of three or four bytes, or ends on a zero,
// is reported through `bad`.
std::vector<Unit> UnitsOf(const std::vector<std::uint8_t>& bytes, std::string& bad) {
    std::vector<Unit> units;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 5 || bytes[at] || bytes[at + 1] || bytes[at + 2] || bytes[at + 3] != 1) {
            bad = "no start code at " + std::to_string(at);
            return units;
        }
        if (bytes[at + 4] & 0x80) bad = "forbidden bit set at " + std::to_string(at);
        Unit unit{bytes[at + 4] & 0x1f, {}};
        std::size_t end = at + 5;
        int zeros = 0;
        for (; end < bytes.size(); ++end) {
            if (end + 3 < bytes.size() && bytes[end] == 0 && bytes[end + 1] == 0 && bytes[end + 2] == 0 && bytes[end + 3] == 1)
                break;
            if (zeros >= 2 && bytes[end] <= 2) bad = "start code inside a unit at " + std::to_string(end);
            zeros = bytes[end] == 0 ? zeros + 1 : 0;
        }
        unit.body.assign(bytes.begin() + static_cast<long>(at + 5), bytes.begin() + static_cast<long>(end));
        if (unit.body.empty() || unit.body.back() == 0) bad = "a unit ends on a zero or is empty at " + std::to_string(at);
        units.push_back(std::move(unit));
        at = end;
    }
    return units;
}

}  // namespace

TEST(GarbageVideo, IsFramedAsACameraFramesItAndTheSameForTheSameSeed) {
    const struct {
        std::uint64_t seed;
        int stream;
    } cases[] = {{1, 0}, {1, 1}, {7, 0}, {0xfedcba9876543210ULL, 1}};
    std::set<int> strayTypes;
    for (const auto& c : cases) {
        const GarbageVideoShape shape = GarbageStreamShape(c.stream, 25);
        std::size_t keyBytes = 0, otherBytes = 0;
        for (std::uint64_t index = 0; index < 100; ++index) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + " stream " + std::to_string(c.stream) + " picture " +
                         std::to_string(index));
            const auto picture = GarbageAccessUnit(c.seed, GarbageStreamKey(3, c.stream), index, shape);
            EXPECT_EQ(picture, GarbageAccessUnit(c.seed, GarbageStreamKey(3, c.stream), index, shape));
            EXPECT_NE(picture, GarbageAccessUnit(c.seed + 1, GarbageStreamKey(3, c.stream), index, shape));
            EXPECT_NE(picture, GarbageAccessUnit(c.seed, GarbageStreamKey(4, c.stream), index, shape));
            std::string bad;
            const std::vector<Unit> units = UnitsOf(picture, bad);
            EXPECT_EQ(bad, "");
            std::vector<int> slices;
            for (const Unit& unit : units) {
                EXPECT_GE(unit.type, 1);
                EXPECT_LE(unit.type, 23);
                if (unit.type == 1 || unit.type == 5) slices.push_back(unit.type);
                else if (unit.type != 7 && unit.type != 8) strayTypes.insert(unit.type);
            }
            const bool key = index % 25 == 0;
            if (key) {
                EXPECT_EQ(slices, std::vector<int>{5});
                keyBytes += picture.size();
            } else {
                EXPECT_FALSE(slices.empty());
                EXPECT_TRUE(std::all_of(slices.begin(), slices.end(), [](int type) { return type == 1; }));
                otherBytes += picture.size();
            }
        }
        // About the shape's sizes: within the half to one and a half times each picture is drawn in.
        EXPECT_NEAR(double(keyBytes) / 4, shape.keyBytes, shape.keyBytes / 2.0);
        EXPECT_NEAR(double(otherBytes) / 96, shape.frameBytes, shape.frameBytes / 2.0);
    }
    EXPECT_GE(strayTypes.size(), 3u) << "stray units of other types are rare but there";
}

TEST(GarbageVideo, ADecoderMakesNoPictureOfIt) {
    av_log_set_level(AV_LOG_QUIET);  // the decoder's complaints about every unit
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_TRUE(codec);
    for (std::uint64_t seed : {1ULL, 2ULL, 99ULL}) {
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        ASSERT_TRUE(decoder);
        ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int pictures = 0;
        const auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) ++pictures;
        };
        for (std::uint64_t index = 0; index < 200; ++index) {
            auto bytes = GarbageAccessUnit(seed, GarbageStreamKey(1, 0), index, GarbageStreamShape(0, 25));
            ASSERT_EQ(av_new_packet(packet, int(bytes.size())), 0);
            std::copy(bytes.begin(), bytes.end(), packet->data);
            avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            take();
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        EXPECT_EQ(pictures, 0) << "seed " << seed;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
}

// A recorder of two channels with garbage video on its own RTSP server: a client reads the
// generator's pictures of its seed one after another, a picture's time apart.
TEST(GarbageVideo, ARecordersRtspServerSendsItAtTheFrameRate) {
    av_log_set_level(AV_LOG_QUIET);
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=bad,kind=nvr,channels=2,user=admin,password=pw,rtsp=0,video=garbage,seed=42"}))
        << sim.errorString().toStdString();
    ASSERT_GT(sim.rtspPort("bad"), 0);

    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set(&options, "timeout", "10000000", 0);
    const std::string url = "rtsp://admin:pw@127.0.0.1:" + std::to_string(sim.rtspPort("bad")) + "/ch2/0";
    ASSERT_EQ(avformat_open_input(&input, url.c_str(), nullptr, &options), 0) << url;
    av_dict_free(&options);
    ASSERT_EQ(input->nb_streams, 1u) << "video only";
    EXPECT_EQ(input->streams[0]->codecpar->codec_id, AV_CODEC_ID_H264);

    // Two and a half seconds' worth of packets with their times. Sent as fast as the connection
    // takes them, they would come in a few milliseconds; a loaded machine only makes them later.
    std::vector<std::uint8_t> received;
    std::vector<std::int64_t> times;
    AVPacket* packet = av_packet_alloc();
    const auto began = std::chrono::steady_clock::now();
    while (received.size() < 150000 && av_read_frame(input, packet) >= 0) {
        if (packet->pts != AV_NOPTS_VALUE) times.push_back(packet->pts);
        received.insert(received.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    const double tookSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    av_packet_free(&packet);
    const double timeBase = av_q2d(input->streams[0]->time_base);
    avformat_close_input(&input);
    ASSERT_GE(received.size(), 150000u);
    EXPECT_GT(tookSeconds, 1.5) << "150 kB of a 400 kbit/s stream came at once";

    // The client joined at some picture; from there on every one follows in its order.
    const GarbageVideoShape shape = GarbageStreamShape(0, 25);
    std::uint64_t first = 0;
    auto at = received.end();
    for (; first < 400 && at == received.end(); ++first) {
        const auto picture = GarbageAccessUnit(42, GarbageStreamKey(2, 0), first, shape);
        at = std::search(received.begin(), received.end(), picture.begin(), picture.end());
    }
    ASSERT_NE(at, received.end()) << "no picture of the generator found in " << received.size() << " bytes";
    int followed = 0;
    for (std::uint64_t index = first - 1;; ++index) {
        const auto picture = GarbageAccessUnit(42, GarbageStreamKey(2, 0), index, shape);
        if (received.end() - at < std::ptrdiff_t(picture.size())) break;
        ASSERT_TRUE(std::equal(picture.begin(), picture.end(), at)) << "picture " << index << " differs";
        at += std::ptrdiff_t(picture.size());
        ++followed;
    }
    EXPECT_GE(followed, 50);
    // Their times span a picture's time (1/25 s) for each picture.
    ASSERT_FALSE(times.empty());
    const double spanSeconds = double(*std::max_element(times.begin(), times.end()) - times.front()) * timeBase;
    EXPECT_NEAR(spanSeconds, (followed - 1) * 0.04, 0.2);
}
