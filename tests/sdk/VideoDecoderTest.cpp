// The live decoder's first pictures: a connection that joins a stream midway, and
// pictures that arrive cut into slices.
#include "common/TempDir.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/media/FrameConverter.h"
#include "sdk/media/KeyframeStart.h"
#include "sdk/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace media;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An encoded H.264 stream and where its units begin.
struct Encoded {
    // All of the stream as raw bytes; the offsets in starts index into it, so both are filled
    // together and left alone afterwards.
    Bytes bytes;
    // Ascending offsets, each pointing at the 0 0 1 of a start code. A four-byte start code counts
    // from its second byte, so a stream beginning 0 0 0 1 has its first unit at offset 1, not 0.
    std::vector<std::size_t> starts;  // start code offsets
    // The byte after 0 0 1 is the unit header, and its low five bits are the H.264 type: 0x67
    // gives 7 (sequence parameter set), 0x65 gives 5 (IDR slice), 0x41 gives 1 (other slice).
    int type(std::size_t unit) const { return bytes[starts[unit] + 3] & 0x1f; }
    // A unit runs up to the next start code; the last one runs to the end of the stream.
    std::size_t end(std::size_t unit) const { return unit + 1 < starts.size() ? starts[unit + 1] : bytes.size(); }
    // Copies the half-open range from..to, so a unit's start and its end() can be passed as they
    // are.
    Bytes range(std::size_t from, std::size_t to) const {
        return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to));
    }
};

// Encodes through a temporary file and reads it back whole before the folder goes. When writing or
// opening fails the result has no units, which callers notice by an empty starts or by
// LiveDecoder::open returning false.
Encoded Encode(int pictures, int slices) {
    TempDir dir;
    Encoded encoded;
    const QString path = dir.file("stream.h264");
    if (!fixtures::WriteRawH264(path, pictures, 320, 240, slices)) return encoded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return encoded;
    const QByteArray all = file.readAll();
    encoded.bytes.assign(all.begin(), all.end());
    // Stopping three bytes before the end means a start code is recorded only when its header byte
    // follows, so type() can read it without a check.
    for (std::size_t i = 0; i + 3 < encoded.bytes.size(); ++i)
        if (encoded.bytes[i] == 0 && encoded.bytes[i + 1] == 0 && encoded.bytes[i + 2] == 1) encoded.starts.push_back(i);
    return encoded;
}

// Opened as a live stream's decoder is: parameter sets from the stream's description.
struct LiveDecoder {
    VideoDecoder decoder;
    std::vector<int> shown;  // picture numbers, in the order handed on

    // Everything before the first IDR slice is handed over as the codec's extradata, which is
    // where a stream description would put the parameter sets. Offset 0 means no IDR slice was
    // found, and then the decoder is not opened at all.
    bool open(const Encoded& stream) {
        std::size_t firstSlice = 0;
        for (std::size_t unit = 0; unit < stream.starts.size() && !firstSlice; ++unit)
            if (stream.type(unit) == 5) firstSlice = stream.starts[unit];
        AVCodecParameters* parameters = avcodec_parameters_alloc();
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_H264;
        // FFmpeg wants zeroed padding behind extradata, and it has to come from FFmpeg's allocator
        // because avcodec_parameters_free releases it together with the parameters.
        parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(firstSlice + AV_INPUT_BUFFER_PADDING_SIZE));
        parameters->extradata_size = int(firstSlice);
        std::copy(stream.bytes.begin(), stream.bytes.begin() + std::ptrdiff_t(firstSlice), parameters->extradata);
        const bool opened = firstSlice > 0 && decoder.open(parameters, true);
        avcodec_parameters_free(&parameters);
        return opened;
    }
    // Feeds one packet just as given, without splitting it into units. The tests look at shown
    // right after this returns, so a picture counts only if the decoder handed it on during this
    // very call.
    void feed(const Bytes& bytes, bool key) {
        AVPacket* packet = av_packet_alloc();
        if (av_new_packet(packet, int(bytes.size())) == 0) {
            std::copy(bytes.begin(), bytes.end(), packet->data);
            if (key) packet->flags |= AV_PKT_FLAG_KEY;
            decoder.decode(packet, true, [&](const AVFrame* frame) {
                // The number is read back out of the converted pixels, so a test learns which
                // picture came out and not merely that one did.
                shown.push_back(fixtures::ReadNumber(ConvertWholeFrame(frame)));
            });
        }
        av_packet_free(&packet);
    }
};

}  // namespace

// The result is the byte offset at which the keyframe's own units begin, a four-byte start code
// included: six bytes of an old slice before 0 0 0 1 0x67 give 6. A delimiter right before the
// parameter sets belongs to the keyframe. Parameter sets with no random access slice behind them
// do not count, so 0 means both "already at the start" and "none found".
TEST(KeyframeStart, FindsTheFirstParameterSetOrRandomAccessUnit) {
    struct Case {
        const char* what;
        Bytes data;
        AnnexBCodec codec;
        std::size_t start;
    } cases[] = {
        {"keyframe first", {0, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x65, 2}, AnnexBCodec::H264, 0},
        {"slice of an earlier picture first", {0, 0, 1, 0x41, 9, 9, 0, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x65, 2},
         AnnexBCodec::H264, 6},
        {"slices of an earlier picture, then the IDR slice", {0, 0, 1, 0x41, 9, 0, 0, 1, 0x41, 8, 0, 0, 1, 0x65, 2},
         AnnexBCodec::H264, 10},
        {"delimiter before the earlier slice, parameter sets after it",
         {0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x41, 9, 0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x68, 1, 0, 0, 1, 0x65, 2},
         AnnexBCodec::H264, 10},
        {"picture parameter set only before the IDR slice", {0, 0, 1, 0x68, 1, 0, 0, 1, 0x65, 2}, AnnexBCodec::H264, 0},
        {"no IDR slice at all", {0, 0, 1, 0x41, 9, 0, 0, 1, 0x67, 2}, AnnexBCodec::H264, 0},
        {"start code cut at the end", {0, 0, 1, 0x41, 9, 0, 0, 1}, AnnexBCodec::H264, 0},
        {"empty", {}, AnnexBCodec::H264, 0},
        {"HEVC trailing slice before VPS and IDR", {0, 0, 1, 0x02, 0x01, 7, 0, 0, 0, 1, 0x40, 0x01, 0, 0, 1, 0x26, 0x01},
         AnnexBCodec::Hevc, 6},
        {"HEVC CRA slice after a trailing slice", {0, 0, 1, 0x02, 0x01, 7, 0, 0, 1, 0x2a, 0x01}, AnnexBCodec::Hevc, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyframeStart(c.data.data(), c.data.size(), c.codec), c.start) << c.what;
}

// Only a unit that carries picture data counts; delimiters, parameter sets and SEI do not. A start
// code with no header byte behind it has no type and so is not a slice.
TEST(KeyframeStart, HoldsSliceTellsAPictureFromItsSurroundings) {
    struct Case {
        const char* what;
        Bytes data;
        AnnexBCodec codec;
        bool slice;
    } cases[] = {
        {"lone delimiter, as a dropped link leaves it", {0, 0, 0, 1, 0x09, 0xf0}, AnnexBCodec::H264, false},
        {"parameter sets and SEI only", {0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 1, 0x06, 3}, AnnexBCodec::H264, false},
        {"delimiter then a P slice", {0, 0, 1, 0x09, 0xf0, 0, 0, 1, 0x41, 9}, AnnexBCodec::H264, true},
        {"IDR slice", {0, 0, 0, 1, 0x65, 2}, AnnexBCodec::H264, true},
        {"start code cut at the end", {0, 0, 1, 0x09, 0xf0, 0, 0, 1}, AnnexBCodec::H264, false},
        {"empty", {}, AnnexBCodec::H264, false},
        {"HEVC parameter sets only", {0, 0, 1, 0x40, 0x01, 0, 0, 1, 0x42, 0x01}, AnnexBCodec::Hevc, false},
        {"HEVC trailing slice", {0, 0, 1, 0x02, 0x01, 7}, AnnexBCodec::Hevc, true},
    };
    for (const Case& c : cases) EXPECT_EQ(HoldsSlice(c.data.data(), c.data.size(), c.codec), c.slice) << c.what;
}

// The answer lies in the top bit of the first byte after the slice header. In H.264 a set bit
// codes first macroblock 0, so 0x9a opens a picture and 0x05 continues one. HEVC has a two-byte
// header and then a first-segment flag: 0x80 opens, 0x40 continues. Parameter sets are skipped on
// the way, but a delimiter settles it as a new picture.
TEST(KeyframeStart, ContinuesPictureTellsALaterSliceFromANewPicture) {
    struct Case {
        const char* what;
        Bytes data;
        AnnexBCodec codec;
        bool continues;
    } cases[] = {
        {"first slice of a picture", {0, 0, 1, 0x41, 0x9a}, AnnexBCodec::H264, false},
        {"later slice", {0, 0, 1, 0x41, 0x05, 0x80}, AnnexBCodec::H264, true},
        {"parameter sets before a later IDR slice", {0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 0, 1, 0x65, 0x01}, AnnexBCodec::H264, true},
        {"delimiter before a later slice", {0, 0, 1, 0x09, 0xf0, 0, 0, 1, 0x41, 0x05}, AnnexBCodec::H264, false},
        {"parameter sets only", {0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2}, AnnexBCodec::H264, false},
        {"slice cut before its first byte", {0, 0, 1, 0x41}, AnnexBCodec::H264, false},
        {"HEVC first slice segment", {0, 0, 1, 0x02, 0x01, 0x80}, AnnexBCodec::Hevc, false},
        {"HEVC later slice segment", {0, 0, 1, 0x02, 0x01, 0x40}, AnnexBCodec::Hevc, true},
        {"HEVC delimiter first", {0, 0, 1, 0x46, 0x01, 0x10, 0, 0, 1, 0x02, 0x01, 0x40}, AnnexBCodec::Hevc, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContinuesPicture(c.data.data(), c.data.size(), c.codec), c.continues) << c.what;
}

TEST(KeyframeStart, MarksKeyFrameTellsPicturesADecoderCanStartAt) {
    struct Case {
        const char* what;
        Bytes data;
        AnnexBCodec codec;
        bool key;
    } cases[] = {
        {"IDR slice after parameter sets", {0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 2, 0, 0, 0, 1, 0x65, 0x88}, AnnexBCodec::H264, true},
        {"first fragment of an IDR slice", {0, 0, 0, 1, 0x65, 0x88, 0x84}, AnnexBCodec::H264, true},
        {"other slice", {0, 0, 0, 1, 0x41, 0x9a}, AnnexBCodec::H264, false},
        {"parameter sets only", {0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2}, AnnexBCodec::H264, false},
        // SEI: a user data message (type 5, 3 bytes, one of them escaped) before a recovery point (type 6).
        {"recovery point after another message", {0, 0, 1, 0x06, 5, 3, 0, 0, 3, 1, 6, 1, 0x84, 0x80, 0, 0, 1, 0x41, 0x9a}, AnnexBCodec::H264, true},
        {"SEI without a recovery point", {0, 0, 1, 0x06, 5, 2, 6, 6, 0x80, 0, 0, 1, 0x41, 0x9a}, AnnexBCodec::H264, false},
        {"SEI cut short", {0, 0, 1, 0x06, 0xff}, AnnexBCodec::H264, false},
        {"HEVC IDR", {0, 0, 1, 0x26, 0x01, 0xaf}, AnnexBCodec::Hevc, true},
        {"HEVC CRA", {0, 0, 1, 0x2a, 0x01, 0xaf}, AnnexBCodec::Hevc, true},
        {"HEVC trailing slice", {0, 0, 1, 0x02, 0x01, 0xd0}, AnnexBCodec::Hevc, false},
        {"no start code", {0x65, 0x88, 0x84}, AnnexBCodec::H264, false},
    };
    // The SEI rows check the walk over messages. In the first, payload 0 0 3 1 is three bytes once
    // the escape byte 3 is dropped, which puts type 6 next; counting the escape would read 1 as
    // the type and miss the recovery point. In the second, the sixes are payload of a type 5
    // message and must not be taken for a type.
    for (const Case& c : cases) EXPECT_EQ(MarksKeyFrame(c.data.data(), c.data.size(), c.codec), c.key) << c.what;
}

// The device's first packet to a new client holds the tail of the picture it was
// sending and then the keyframe it sent for the client; the keyframe is shown at once,
// not a picture group later.
TEST(VideoDecoder, KeyframeAfterAnOrphanPictureIsShownAtOnce) {
    const Encoded stream = Encode(fixtures::kFps + 1, 1);  // keyframes at 0 and kFps
    ASSERT_FALSE(stream.starts.empty());
    std::size_t lastSps = 0, orphan = 0;
    // Ends on the last sequence parameter set, the one in front of the second keyframe.
    for (std::size_t unit = 0; unit < stream.starts.size(); ++unit)
        if (stream.type(unit) == 7) lastSps = stream.starts[unit];
    // Ends on the last non-IDR slice before that set. With one slice per picture this is the whole
    // of picture kFps - 1, whose reference pictures the decoder is never given.
    for (std::size_t unit = 0; unit < stream.starts.size(); ++unit)
        if (stream.type(unit) == 1 && stream.starts[unit] < lastSps) orphan = stream.starts[unit];
    ASSERT_GT(orphan, 0u);
    LiveDecoder live;
    ASSERT_TRUE(live.open(stream));
    // One packet flagged as key holds the orphan, the parameter sets and the keyframe. Exactly one
    // picture may come out: the orphan must neither be shown nor hold up the keyframe.
    live.feed(stream.range(orphan, stream.bytes.size()), true);
    EXPECT_EQ(live.shown, std::vector<int>{fixtures::kFps});
}

// Slices come one packet each; a picture is handed on when its last slice is in,
// without waiting for the next picture, and never before (no half-drawn picture).
TEST(VideoDecoder, PictureIsHandedOnWithItsLastSlice) {
    constexpr int kSlices = 4;
    const Encoded stream = Encode(2, kSlices);
    LiveDecoder live;
    ASSERT_TRUE(live.open(stream));
    // The keyframe's first packet carries its parameter sets, as the device sends them.
    std::vector<std::size_t> slices;
    // Keeps unit indexes rather than offsets, because end() needs the index to find the next unit.
    for (std::size_t unit = 0; unit < stream.starts.size(); ++unit)
        if (stream.type(unit) == 5 || stream.type(unit) == 1) slices.push_back(unit);
    // Two pictures of four slices make eight, which keeps the index below within bounds.
    ASSERT_EQ(slices.size(), std::size_t(2 * kSlices));
    for (int picture = 0; picture < 2; ++picture) {
        for (int slice = 0; slice < kSlices; ++slice) {
            const std::size_t unit = slices[std::size_t(picture * kSlices + slice)];
            // The first packet starts at byte 0 to take in all that precedes the first slice;
            // later packets hold just their own slice.
            const std::size_t from = picture == 0 && slice == 0 ? 0 : stream.starts[unit];
            live.feed(stream.range(from, stream.end(unit)), picture == 0);
            // For picture 1 the count stays at 1 through slices 0 to 2 and becomes 2 with slice 3.
            // An early hand-over and a late one both fail here, at the slice where they happen.
            const std::size_t expected = std::size_t(slice == kSlices - 1 ? picture + 1 : picture);
            ASSERT_EQ(live.shown.size(), expected) << "picture " << picture << " slice " << slice;
        }
        EXPECT_EQ(live.shown.back(), picture);
    }
}
