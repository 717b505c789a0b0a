#pragma once
// A connection that joins a stream midway can get the tail of a picture it has no
// reference for glued in front of the keyframe that follows: the demuxer's first
// packet begins wherever the device's data began. Fed as one packet, the decoder
// shows neither, and the first picture waits a whole picture group for the next
// keyframe. The keyframe proper begins after the last slice of another picture
// that stands before its first random-access slice.
#include <cstddef>
#include <cstdint>

namespace media {

enum class AnnexBCodec { H264, Hevc };

// Offset of the start code of the first unit after those slices of another picture
// in an Annex B buffer; 0 when none stand before a random-access slice, or the buffer
// holds no such slice (then it is fed whole). Parameter sets, delimiters and SEI
// between them and the keyframe are kept.
std::size_t KeyframeStart(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);
// Whether an Annex B buffer holds a random-access slice (a picture a decoder can start at).
bool HoldsRandomAccessSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);
// Whether an Annex B buffer makes its picture a key frame, one a decoder can start at: it holds a
// random-access slice (H.264 IDR, H.265 IRAP) or, in H.264, a recovery point message.
bool MarksKeyFrame(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);
// Whether an Annex B buffer holds any slice of a picture (not only delimiters, parameter sets or SEI).
bool HoldsSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);
// Whether an Annex B buffer goes on with a picture begun in an earlier buffer: its first slice is
// not the first of a picture and no access unit delimiter stands before it.
bool ContinuesPicture(const std::uint8_t* data, std::size_t size, AnnexBCodec codec);

}  // namespace media
