#include "KeyframeStart.h"

namespace media {

namespace {

bool BeginsKeyframe(std::uint8_t header, AnnexBCodec codec) {
    if (codec == AnnexBCodec::H264) {
        const int type = header & 0x1f;
        return type == 5 || type == 7;  // IDR slice, sequence parameter set
    }
    const int type = (header >> 1) & 0x3f;
    return (type >= 16 && type <= 21) || type == 32 || type == 33;  // random-access slices, VPS, SPS
}

}  // namespace

std::size_t KeyframeStart(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    if (!data) return 0;
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (!BeginsKeyframe(data[i + 3], codec)) continue;
        // A four-byte start code keeps its leading zero.
        return i > 0 && data[i - 1] == 0 ? i - 1 : i;
    }
    return 0;
}

}  // namespace media
