#pragma once
// A connection that joins a stream midway can get the tail of a picture it has no
// reference for glued in front of the keyframe that follows: the demuxer's first
// packet begins wherever the device's data began. Fed as one packet, the decoder
// shows neither, and the first picture waits a whole picture group for the next
// keyframe. The keyframe proper begins at its first parameter set or IDR slice.
#include <cstddef>
#include <cstdint>

namespace media {

enum class AnnexBCodec { H264, Hevc };

// Offset of the start code of the unit the keyframe begins with in an Annex B
// buffer; 0 when the buffer begins with it or holds none (then it is fed whole).
std::size_t KeyframeStart(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);

}  // namespace media
