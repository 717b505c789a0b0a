#pragma once
// RTSP hands over a video picture cut into several packets: for H.264 and H.265 one a network
// unit, or one a fragment of a unit too large for a network packet (a fragment after the first
// has no start code); the first one sometimes without a time. A record file and the decoder want
// one packet a picture, so the packets of one picture are joined here, in a buffer that never
// grows past kMaxPictureBytes: a picture that never ends costs no more memory than that.
// A picture ends where a packet of another time begins, unless that packet goes on with the
// picture's slices: a device's time mapping may shift by a few ticks between two slices of one
// picture (its first sender report lands there), and the later slices still continue it.
// Units before a picture's first slice (parameter sets, delimiters, SEI) belong to that picture,
// whatever time they came with.
#include "KeyframeStart.h"

#include <cstdint>
#include <optional>

struct AVBufferRef;
struct AVPacket;

namespace media {

class AccessUnitJoiner {
public:
    // No camera sends pictures this large; a stream that keeps adding to one is broken or
    // hostile, and the picture is dropped before it takes more memory than this.
    static constexpr int kMaxPictureBytes = 16 << 20;

    // codec: how to tell a packet that goes on with the picture from one that begins the next,
    // and a key frame from another picture; without it only the time tells, and a picture is a
    // key frame when one of its packets came marked as one.
    explicit AccessUnitJoiner(std::optional<AnnexBCodec> codec = std::nullopt);
    ~AccessUnitJoiner();
    AccessUnitJoiner(const AccessUnitJoiner&) = delete;
    AccessUnitJoiner& operator=(const AccessUnitJoiner&) = delete;

    // Takes one video packet. Returns the previous picture, whole, when this packet starts a new
    // one (the caller owns it and frees it with av_packet_free), else null. The picture carries
    // the time, side data and stream of its first packet, its time as decoding time too, and the
    // key flag when it is a key frame.
    AVPacket* push(const AVPacket* packet);
    // The picture being gathered, when the stream ends or the caller stops.
    AVPacket* flush();
    void reset();
    // True once a picture grew past kMaxPictureBytes and was dropped.
    bool droppedOversized() const { return m_droppedOversized; }
    // Bytes of the picture being gathered.
    int heldBytes() const { return m_size; }

private:
    bool startPicture(const AVPacket* packet);
    bool append(const AVPacket* packet);
    bool joinsPending(const AVPacket* packet) const;
    void dropOversized(int64_t pts);
    AVPacket* takePending();
    std::optional<AnnexBCodec> m_codec;
    // The picture being gathered: its bytes (m_size of them) and its first packet's properties.
    AVBufferRef* m_buffer = nullptr;
    int m_size = 0;
    AVPacket* m_first = nullptr;
    int64_t m_pendingPts;
    bool m_pendingHoldsSlice = false;
    bool m_pendingKey = false;
    int64_t m_droppedPts;  // a picture that grew too large; its remaining slices are skipped
    bool m_droppedOversized = false;
};

}  // namespace media
