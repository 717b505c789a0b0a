// The pure parts of the media engine, as tables.
#include "sdk/media/AccessUnitJoiner.h"
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/media/AviHeader.h"
#include "sdk/media/FfmpegLog.h"
#include "sdk/media/FrameConverter.h"
#include "sdk/media/FrameRateGuess.h"
#include "sdk/media/G711.h"
#include "sdk/media/PictureAdjust.h"
#include "sdk/media/RtspUrl.h"
#include "sdk/media/StreamStats.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using namespace media;

TEST(RtspUrl, ChannelCodeNamesChannelAndStream) {
    struct Case {
        int code;
        const char* path;
    } cases[] = {{0, "/ch1/0"}, {1, "/ch1/1"}, {20, "/ch3/0"}, {21, "/ch3/1"}, {159, "/ch16/9"}, {-5, "/ch1/0"}};
    for (const Case& c : cases) EXPECT_EQ(BuildRtspPath(c.code), c.path) << c.code;
}

TEST(RtspUrl, CredentialsAreEscapedAndKeptOutOfTraces) {
    EXPECT_EQ(BuildRtspUrl("10.0.0.5", 554, 21, "admin", "p@ss:w/rd"), "rtsp://admin:p%40ss%3Aw%2Frd@10.0.0.5:554/ch3/1");
    EXPECT_EQ(BuildRtspUrl("cam.local", 8554, 0, "", ""), "rtsp://cam.local:8554/ch1/0");
    EXPECT_EQ(BuildRtspUrl("::1", 554, 0, "u", ""), "rtsp://u:@[::1]:554/ch1/0");
    EXPECT_EQ(BuildRtspUrlForTrace("10.0.0.5", 554, 1), "rtsp://10.0.0.5:554/ch1/1");
    EXPECT_EQ(PercentEncodeUserInfo("a b\xc3\xa9~"), "a%20b%C3%A9~");
}

TEST(RtspUrl, TransferServerPathNamesTheDeviceInOneSegmentEach) {
    EXPECT_EQ(BuildRtspUrl("127.0.0.30", 7000, 1, "u", "p", TransferPathPrefix("10.0.0.5", 554)),
              "rtsp://u:p@127.0.0.30:7000/transfer/10.0.0.5/554/ch1/1");
    EXPECT_EQ(BuildRtspUrlForTrace("127.0.0.30", 7000, 0, TransferPathPrefix("fe80::1/x", 8554)),
              "rtsp://127.0.0.30:7000/transfer/fe80%3A%3A1%2Fx/8554/ch1/0");
}

TEST(RtspUrl, ProtocolCodeChoosesTransport) {
    EXPECT_EQ(TransportFromProtocolCode(0), Transport::Udp);
    EXPECT_EQ(TransportFromProtocolCode(1), Transport::Tcp);
    EXPECT_EQ(TransportFromProtocolCode(7), Transport::Tcp);
}

namespace {
std::vector<unsigned char> HeaderWithVidsAt(std::size_t at, std::uint32_t rate, std::uint32_t length,
                                            std::size_t size = 1024) {
    std::vector<unsigned char> bytes(size, 0);
    if (at + 36 <= size) {
        std::memcpy(bytes.data() + at, "vids", 4);
        for (int i = 0; i < 4; ++i) {
            bytes[at + 24 + i] = static_cast<unsigned char>(rate >> (8 * i));
            bytes[at + 32 + i] = static_cast<unsigned char>(length >> (8 * i));
        }
    } else if (at + 4 <= size) {
        std::memcpy(bytes.data() + at, "vids", 4);
    }
    return bytes;
}
}  // namespace

TEST(AviHeader, LengthInSecondsFromTheVideoStreamHeader) {
    struct Case {
        std::size_t at;
        std::uint32_t rate, length;
        bool found;
        int seconds;
    } cases[] = {
        {108, 25000000, 100, true, 4},   // 25 frames a second
        {108, 30000000, 299, true, 9},   // whole seconds, rounded down
        {108, 999999, 50, true, 2},      // a rate below 1,000,000 counts as 25 frames a second
        {900, 25000000, 250, true, 10},  // late in the header still counts
        {1019, 0, 0, false, 0},          // "vids" too late to hold its fields
        {1020, 0, 0, false, 0},          // at 1020 or later it is not looked for
    };
    for (const Case& c : cases) {
        const auto bytes = HeaderWithVidsAt(c.at, c.rate, c.length);
        AviVideoHeader header;
        ASSERT_EQ(ReadAviVideoHeader(bytes.data(), bytes.size(), header), c.found) << c.at;
        if (c.found) {
            EXPECT_EQ(AviSeconds(header), c.seconds) << c.at;
        }
    }
    EXPECT_EQ(FindVideoStreamHeader(reinterpret_cast<const unsigned char*>("xxvidsauds"), 10), 2);
}

TEST(StreamStats, RatesOverTheWindow) {
    StreamStats stats(2000);
    // 25 frames a second of 5000 bytes each for 3 s: the window keeps the last 2 s.
    for (int i = 0; i < 75; ++i) stats.addPacket(i * 40, 5000, true);
    const int now = 74 * 40;
    EXPECT_EQ(stats.fps(now), 25);
    EXPECT_NEAR(stats.kbps(now), 1000, 30);
    // Audio adds to the bit rate, not to the frame rate.
    for (int i = 0; i < 50; ++i) stats.addPacket(now - 2000 + 40 * i + 20, 160, false);
    EXPECT_EQ(stats.fps(now), 25);
    EXPECT_GT(stats.kbps(now), 1000);
    // Nothing arriving: the rates fall to zero once the window has passed.
    EXPECT_EQ(stats.fps(now + 5000), 0);
    EXPECT_EQ(stats.kbps(now + 5000), 0);
}

namespace {
AVPacket* MakePacket(int64_t pts, std::vector<unsigned char> bytes, bool key) {
    AVPacket* packet = av_packet_alloc();
    av_new_packet(packet, int(bytes.size()));
    std::memcpy(packet->data, bytes.data(), bytes.size());
    packet->pts = pts;
    packet->flags = key ? AV_PKT_FLAG_KEY : 0;
    return packet;
}
std::vector<unsigned char> Bytes(const AVPacket* p) { return {p->data, p->data + p->size}; }
}  // namespace

TEST(AccessUnitJoiner, SlicesOfOneTimeBecomeOneFrame) {
    AccessUnitJoiner joiner;
    // A keyframe whose first slice comes without a time, two more slices, then a frame.
    AVPacket* in[] = {MakePacket(AV_NOPTS_VALUE, {1, 2}, true), MakePacket(3600, {3}, true),
                      MakePacket(3600, {4, 5}, true), MakePacket(7200, {6}, false), MakePacket(10800, {7}, false)};
    std::vector<AVPacket*> out;
    for (AVPacket* p : in)
        if (AVPacket* whole = joiner.push(p)) out.push_back(whole);
    if (AVPacket* last = joiner.flush()) out.push_back(last);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(Bytes(out[0]), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    EXPECT_EQ(out[0]->pts, 3600);
    EXPECT_TRUE(out[0]->flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(Bytes(out[1]), (std::vector<unsigned char>{6}));
    EXPECT_FALSE(out[1]->flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(out[2]->pts, 10800);
    for (AVPacket* p : in) av_packet_free(&p);
    for (AVPacket* p : out) av_packet_free(&p);
}

// A device's first sender report can land between two slices of one picture and shift the
// time of the rest by a few ticks; the picture still makes one record chunk.
TEST(AccessUnitJoiner, LaterSlicesWithAShiftedTimeStayInTheirPicture) {
    AccessUnitJoiner joiner(AnnexBCodec::H264);
    const std::vector<unsigned char> firstSlice{0, 0, 1, 0x65, 0x88}, laterSlice{0, 0, 1, 0x65, 0x05},
        nextPicture{0, 0, 1, 0x09, 0xf0, 0, 0, 1, 0x41, 0x9a};
    AVPacket* in[] = {MakePacket(3600, firstSlice, true), MakePacket(3606, laterSlice, true),
                      MakePacket(3606, laterSlice, true), MakePacket(7206, nextPicture, false)};
    std::vector<AVPacket*> out;
    for (AVPacket* p : in)
        if (AVPacket* whole = joiner.push(p)) out.push_back(whole);
    if (AVPacket* last = joiner.flush()) out.push_back(last);
    ASSERT_EQ(out.size(), 2u);
    std::vector<unsigned char> keyframe = firstSlice;
    for (int i = 0; i < 2; ++i) keyframe.insert(keyframe.end(), laterSlice.begin(), laterSlice.end());
    EXPECT_EQ(Bytes(out[0]), keyframe);
    EXPECT_EQ(out[0]->pts, 3600);
    EXPECT_EQ(Bytes(out[1]), nextPicture);
    for (AVPacket* p : in) av_packet_free(&p);
    for (AVPacket* p : out) av_packet_free(&p);
}

// What FFmpeg's RTP depacketizer hands on when it does not join pictures itself: a packet a unit,
// a large unit cut into fragments of which only the first has a start code.
TEST(AccessUnitJoiner, UnitsAndFragmentsBecomePicturesWithTheirKeyFrames) {
    AccessUnitJoiner joiner(AnnexBCodec::H264);
    const std::vector<unsigned char> sps{0, 0, 0, 1, 0x67, 1}, pps{0, 0, 0, 1, 0x68, 2},
        idrStart{0, 0, 0, 1, 0x65, 0x88, 0xaa}, pFrame{0, 0, 0, 1, 0x41, 0x9a},
        recoveryPoint{0, 0, 0, 1, 0x06, 6, 1, 0x84, 0x80}, iFrame{0, 0, 0, 1, 0x41, 0x9a, 0x11};
    struct In {
        int64_t pts;
        std::vector<unsigned char> bytes;
    } in[] = {
        {0, {0x11, 0x22}},  // the tail of a unit begun before this connection: no picture
        {3600, sps}, {3600, pps}, {3600, idrStart},
        {3600, {0xbb, 0xcc}},
        {3606, {0xdd}},  // a fragment after a shift of the time still goes on with its unit
        {7200, pFrame},
        {10790, recoveryPoint},  // a unit before the slice with a time of its own: the slice's picture
        {10800, iFrame},
    };
    std::vector<AVPacket*> out;
    for (const In& i : in) {
        AVPacket* packet = MakePacket(i.pts, i.bytes, false);
        if (AVPacket* whole = joiner.push(packet)) out.push_back(whole);
        av_packet_free(&packet);
    }
    if (AVPacket* last = joiner.flush()) out.push_back(last);
    std::vector<unsigned char> keyframe = sps;
    for (const auto& part : {pps, idrStart, std::vector<unsigned char>{0xbb, 0xcc, 0xdd}})
        keyframe.insert(keyframe.end(), part.begin(), part.end());
    std::vector<unsigned char> recovered = recoveryPoint;
    recovered.insert(recovered.end(), iFrame.begin(), iFrame.end());
    struct Out {
        std::vector<unsigned char> bytes;
        int64_t pts;
        bool key;
    } expected[] = {{keyframe, 3600, true}, {pFrame, 7200, false}, {recovered, 10800, true}};
    ASSERT_EQ(out.size(), std::size(expected));
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(Bytes(out[i]), expected[i].bytes) << i;
        EXPECT_EQ(out[i]->pts, expected[i].pts) << i;
        EXPECT_EQ(out[i]->dts, expected[i].pts) << i;
        EXPECT_EQ(bool(out[i]->flags & AV_PKT_FLAG_KEY), expected[i].key) << i;
    }
    for (AVPacket* p : out) av_packet_free(&p);
}

TEST(PictureAdjust, NeutralAtTheMiddleAndBoundedAtTheEnds) {
    EXPECT_EQ(ScalerBrightness(128), 0);
    EXPECT_EQ(ScalerContrast(128), 1 << 16);
    EXPECT_EQ(ScalerSaturation(128), 1 << 16);
    EXPECT_EQ(ScalerContrast(0), 0);
    EXPECT_EQ(ScalerSaturation(255), ((99 + 100) * 65536 + 50) / 100);
    EXPECT_LT(ScalerBrightness(0), 0);
    EXPECT_EQ(ScalerBrightness(-40), ScalerBrightness(0));  // out of range is clamped
    EXPECT_DOUBLE_EQ(HueDegrees(128), 0.0);
    EXPECT_DOUBLE_EQ(HueDegrees(0), -180.0);
}

TEST(PictureAdjust, HueTurnKeepsGreyAndMovesColours) {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(128, 128, 128));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    TurnHue(image, 120.0);
    EXPECT_EQ(image.pixel(0, 0), qRgb(128, 128, 128));
    const QRgb turned = image.pixel(1, 0);
    EXPECT_LT(qRed(turned), 10);
    EXPECT_GT(qGreen(turned), 245);  // red turned a third of the way round is green
}

TEST(FrameConverter, ShowRectIsClippedToThePicture) {
    struct Case {
        std::optional<QRect> rect;
        QRect expected;
    } cases[] = {
        {std::nullopt, QRect(0, 0, 1280, 720)},
        {QRect(100, 50, 640, 360), QRect(100, 50, 640, 360)},
        {QRect(1000, 600, 640, 360), QRect(1000, 600, 280, 120)},  // runs off the corner
        {QRect(5000, 5000, 10, 10), QRect(0, 0, 1280, 720)},       // nothing left: whole picture
        {QRect(10, 10, 1, 1), QRect(0, 0, 1280, 720)},             // too small to scale from
    };
    for (const Case& c : cases) EXPECT_EQ(ClipShowRect(c.rect, 1280, 720), c.expected);
}

TEST(G711, AlawMatchesTheReferenceCoder) {
    struct Case {
        int sample;
        unsigned code;
    } cases[] = {{0, 0xD5},     {1, 0xD5},      {-1, 0x55},      {8, 0xD5},      {-8, 0x55},
                 {100, 0xD3},   {-100, 0x53},   {1000, 0xFA},    {-1000, 0x7A},  {4095, 0x9A},
                 {32767, 0xAA}, {-32768, 0x2A}, {12345, 0xBD},   {-12345, 0x3D}};
    for (const Case& c : cases) EXPECT_EQ(EncodeAlaw(std::int16_t(c.sample)), c.code) << c.sample;
}

TEST(FrameRateGuess, MedianGapOfPictureTimes) {
    struct Case {
        std::vector<double> times;
        int fps;
    } cases[] = {
        {{0, 0.04, 0.08}, 0},                                          // too few to tell
        {{0, 0.04, 0.08, 0.12, 0.16, 0.20, 0.24}, 25},
        {{0, 0.04, 0.08, 0.20, 0.24, 0.28, 0.32, 0.36}, 25},           // a lost stretch
        {{0, 0.033, 0.067, 0.1, 0.133, 0.167, 0.2}, 30},
        {{0, 0.04, 0.08, 0.08, 0.12, 5.0, 5.04, 5.08, 5.12}, 25},     // repeats and a jump are left out
    };
    for (const Case& c : cases) {
        FrameRateGuess guess;
        for (double t : c.times) guess.addPictureTime(t);
        EXPECT_EQ(guess.fps(), c.fps) << c.times.size();
    }
}

TEST(FfmpegLog, CredentialsInUrlsAreBlanked) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"rtsp://admin:s3cret@10.0.0.5:554/ch1/0: 401", "rtsp://***@10.0.0.5:554/ch1/0: 401"},
        {"a rtsp://u:p@h/x and http://v:q@k/y", "a rtsp://***@h/x and http://***@k/y"},
        {"tcp://127.0.0.1:554?timeout=0 failed", "tcp://127.0.0.1:554?timeout=0 failed"},
        {"rtsp://host/path@odd", "rtsp://host/path@odd"},  // an @ after the host is no credential
        {"rtsp://user:p@ss@host/", "rtsp://***@host/"},
    };
    for (const Case& c : cases) EXPECT_EQ(RedactCredentials(c.in), c.out) << c.in;
}

TEST(AccessUnitJoiner, APictureThatNeverEndsIsDropped) {
    // Packets of one time, and fragments of one unit: neither may hold more than the bound.
    std::vector<unsigned char> slice(8 << 20, 0), fragmentStart(1 << 20, 0x5a);
    const unsigned char idr[] = {0, 0, 0, 1, 0x65, 0x88};
    std::copy(std::begin(idr), std::end(idr), fragmentStart.begin());
    const std::vector<unsigned char> fragment(1 << 20, 0x5a);
    struct Case {
        const char* what;
        std::optional<AnnexBCodec> codec;
        std::vector<unsigned char> first, more;
        int count;
    } cases[] = {
        {"packets of one time", std::nullopt, slice, slice, 6},
        {"fragments of one unit", AnnexBCodec::H264, fragmentStart, fragment, 40},
    };
    for (const Case& c : cases) {
        AccessUnitJoiner joiner(c.codec);
        AVPacket* first = MakePacket(3600, c.first, true);
        AVPacket* more = MakePacket(3600, c.more, true);
        EXPECT_EQ(joiner.push(first), nullptr) << c.what;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(joiner.push(more), nullptr) << c.what;
            EXPECT_LE(joiner.heldBytes(), AccessUnitJoiner::kMaxPictureBytes) << c.what;
        }
        EXPECT_TRUE(joiner.droppedOversized()) << c.what;
        AVPacket* next = MakePacket(7200, {0, 0, 1, 0x41, 0x9a}, false);
        EXPECT_EQ(joiner.push(next), nullptr) << c.what;  // the oversized one is gone, not handed on
        AVPacket* last = joiner.flush();
        ASSERT_NE(last, nullptr) << c.what;
        EXPECT_EQ(last->pts, 7200) << c.what;
        for (AVPacket* p : {last, next, more, first}) av_packet_free(&p);
    }
}

namespace {
struct Seen {
    long handle = 0, message = -1;
    std::string text;
    std::uint32_t user = 0;
} g_seen;
void RememberMessage(long handle, long message, std::intptr_t value, std::uint32_t user) {
    g_seen = {handle, message, value ? reinterpret_cast<const char*>(value) : "", user};
}
}  // namespace

TEST(DeviceLoginInfo, RecordBecomesStreamOptions) {
    DeviceLoginInfo info{};
    SetLoginField(info.address, "192.168.1.64");
    info.port = 554;
    info.channelCode = 21;
    SetLoginField(info.user, "admin");
    std::memset(info.password, 'x', sizeof info.password);  // no terminating zero: read to the field's end
    info.protocol = 0;
    info.userValue = 0x800007;
    info.callback = &RememberMessage;
    const StreamOptions options = StreamOptionsFromLoginInfo(info, 42);
    EXPECT_EQ(options.address, "192.168.1.64");
    EXPECT_EQ(options.port, 554);
    EXPECT_EQ(options.channelCode, 21);
    EXPECT_EQ(options.user, "admin");
    EXPECT_EQ(options.password, std::string(32, 'x'));
    EXPECT_EQ(options.transport, Transport::Udp);
    ASSERT_TRUE(options.callback);
    options.callback(MSG_RECORD_BEGIN, "C:/rec/a.avi", options.userValue);
    EXPECT_EQ(g_seen.handle, 42);
    EXPECT_EQ(g_seen.message, MSG_RECORD_BEGIN);
    EXPECT_EQ(g_seen.text, "C:/rec/a.avi");
    EXPECT_EQ(g_seen.user, 0x800007u);

    // A text longer than its field is cut to fit, with its zero.
    SetLoginField(info.user, std::string(40, 'u').c_str());
    EXPECT_EQ(std::string(info.user), std::string(31, 'u'));
    info.callback = nullptr;
    EXPECT_FALSE(StreamOptionsFromLoginInfo(info, 1).callback);
}
