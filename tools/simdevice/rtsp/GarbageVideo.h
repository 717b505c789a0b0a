#pragma once
// What a broken or hostile camera sends as video: H.264 access units that are framed as a real
// camera frames them (start codes, NAL headers, a keyframe's parameter sets and slice at the start
// of each picture group, one or more slices a picture) but whose every byte after a NAL header is
// random, so a decoder rejects them. Now and then a unit of another type (SEI, a delimiter, filler,
// extensions, reserved types) stands among them. The
// same seed, stream and picture number always give the same bytes.
#include <cstdint>
#include <vector>

struct GarbageVideoShape {
    int gopFrames = 25;     // pictures from one keyframe to the next
    int keyBytes = 12000;   // about this many bytes a keyframe's picture, half to one and a half times
    int frameBytes = 1500;  // about this many bytes every other picture
};

// Picture `index` of the stream `streamKey` (any number that tells the streams of a device apart),
// in Annex B: every unit starts with 00 00 00 01, and no start code stands inside a unit (random
// bytes are escaped as an encoder escapes them).
std::vector<std::uint8_t> GarbageAccessUnit(std::uint64_t seed, std::uint64_t streamKey, std::uint64_t index,
                                            const GarbageVideoShape& shape = {});

// How the simulated device sends it on channel N's (1-based) main (0) or sub (1) stream at `fps`:
// about a camera's 400 kbit/s main stream and 100 kbit/s sub-stream, one keyframe a second.
std::uint64_t GarbageStreamKey(int channel, int stream);
GarbageVideoShape GarbageStreamShape(int stream, int fps);
