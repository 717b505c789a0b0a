#pragma once
// RTSP hands over a video frame cut into several packets (one per slice, and the
// first one sometimes without a time). A record file wants one chunk per frame,
// so the packets of one presentation time are joined into one. A device's time
// mapping may shift by a few ticks between two slices of one picture (its first
// sender report lands there): the later slices still continue that picture.
#include "KeyframeStart.h"

#include <cstdint>
#include <optional>

struct AVPacket;

namespace media {

class AccessUnitJoiner {
public:
    // No camera sends pictures this large; a stream that keeps adding to one is broken or
    // hostile, and the picture is dropped before it takes more memory than this.
    static constexpr int kMaxPictureBytes = 16 << 20;

    // codec: how to tell a packet that goes on with the picture from one that begins
    // the next; without it only the time tells.
    explicit AccessUnitJoiner(std::optional<AnnexBCodec> codec = std::nullopt);
    ~AccessUnitJoiner();
    AccessUnitJoiner(const AccessUnitJoiner&) = delete;
    AccessUnitJoiner& operator=(const AccessUnitJoiner&) = delete;

    // Takes one video packet. Returns the previous frame, whole, when this packet
    // starts a new one (the caller owns it and frees it with av_packet_free), else null.
    AVPacket* push(const AVPacket* packet);
    // The frame being gathered, when the stream ends or the caller stops.
    AVPacket* flush();
    void reset();
    // True once a picture grew past kMaxPictureBytes and was dropped.
    bool droppedOversized() const { return m_droppedOversized; }

private:
    AVPacket* takePending();
    bool continuesPicture(const AVPacket* packet) const;
    std::optional<AnnexBCodec> m_codec;
    AVPacket* m_pending = nullptr;  // joined packets of the frame being gathered
    int64_t m_pendingPts;
    int64_t m_droppedPts;  // a picture that grew too large; its remaining slices are skipped
    bool m_droppedOversized = false;
};

}  // namespace media
