// The length a record file is given from its header, FFmpeg's figure and its size.
#include "sdk/qmavplayer/RecordLength.h"

#include <gtest/gtest.h>

namespace {

using media::AviVideoHeader;
using qmav::ChooseLength;
using qmav::LengthClues;

// Scale 1000000 and rate 25000000 make 25 frames a second, so 15000 frames last 600 seconds.
AviVideoHeader Recorder(std::uint32_t frames) { return {1000000, 25000000, frames}; }

TEST(RecordLength, TheHeaderWinsWhenItIsSoundAndFfmpegOnlyWhenTheFileHoldsIt) {
    const long long tenMinutesBytes = 30LL * 1024 * 1024;
    struct Case {
        const char* name;
        std::optional<AviVideoHeader> header;
        std::optional<double> demuxer;
        long long bytes;
        // Empty where no length can be told, which differs from a length of zero.
        std::optional<double> expected;
    };
    // In the 0xFFFFFFFF rows, that count at eight bytes a frame would need some 34 GB, so a 500000
    // byte file rules it out. FFmpeg's 10 seconds pass, but 171798691 seconds is about the same
    // count divided by 25 and is dropped too.
    const Case cases[] = {
        {"recording without index: header, not the guess", Recorder(15000), 10.0, tenMinutesBytes, 600.0},
        {"download converter's scale", AviVideoHeader{40000, 1000000, 250}, 10.0, 500000, 10.0},
        {"header not yet counted: FFmpeg's", Recorder(0), 4.0, 200000, 4.0},
        {"0xFFFFFFFF frames: FFmpeg's when the file holds it", Recorder(0xFFFFFFFFu), 10.0, 500000, 10.0},
        {"0xFFFFFFFF frames and FFmpeg took them", Recorder(0xFFFFFFFFu), 171798691.0, 500000, std::nullopt},
        {"no camera's rate", AviVideoHeader{1, 100000, 250}, 10.0, 500000, 10.0},
        {"raw stream: nothing told", std::nullopt, std::nullopt, 500000, std::nullopt},
        {"frames of eight bytes fit", Recorder(100), std::nullopt, 800, 4.0},
        {"one byte short of them does not", Recorder(100), std::nullopt, 799, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LengthClues clues;
        clues.header = c.header;
        clues.demuxerSeconds = c.demuxer;
        clues.fileBytes = c.bytes;
        // Optionals are compared whole: empty equals only empty, and seconds must match exactly.
        EXPECT_EQ(ChooseLength(clues), c.expected);
    }
}

}  // namespace
