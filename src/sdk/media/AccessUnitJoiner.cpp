#include "AccessUnitJoiner.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstring>

namespace media {

AccessUnitJoiner::AccessUnitJoiner(std::optional<AnnexBCodec> codec)
    : m_codec(codec), m_pendingPts(AV_NOPTS_VALUE), m_droppedPts(AV_NOPTS_VALUE) {}
AccessUnitJoiner::~AccessUnitJoiner() { reset(); }

void AccessUnitJoiner::reset() {
    av_packet_free(&m_pending);
    m_pendingPts = AV_NOPTS_VALUE;
}

AVPacket* AccessUnitJoiner::takePending() {
    AVPacket* done = m_pending;
    m_pending = nullptr;
    m_pendingPts = AV_NOPTS_VALUE;
    return done;
}

bool AccessUnitJoiner::continuesPicture(const AVPacket* packet) const {
    return m_codec && ContinuesPicture(packet->data, std::size_t(packet->size), *m_codec);
}

static bool Append(AVPacket* into, const AVPacket* more) {
    const int oldSize = into->size;
    if (more->size > AccessUnitJoiner::kMaxPictureBytes - oldSize) return false;
    if (av_grow_packet(into, more->size) < 0) return false;
    std::memcpy(into->data + oldSize, more->data, more->size);
    into->flags |= more->flags & AV_PKT_FLAG_KEY;
    return true;
}

AVPacket* AccessUnitJoiner::push(const AVPacket* packet) {
    if (!packet || packet->size <= 0) return nullptr;
    if (packet->size > kMaxPictureBytes) {
        m_droppedOversized = true;
        return nullptr;
    }
    const int64_t pts = packet->pts;
    // A packet without a time starts a frame whose time comes with its next packet;
    // one with the time of the frame being gathered belongs to it.
    if (pts != AV_NOPTS_VALUE && pts == m_droppedPts) return nullptr;  // the rest of a dropped picture
    // A slice that goes on with the picture belongs to it whatever its time says.
    const bool joins =
        m_pending && (m_pendingPts == AV_NOPTS_VALUE || pts == m_pendingPts || continuesPicture(packet));
    if (joins) {
        if (!Append(m_pending, packet)) {
            m_droppedPts = pts;
            m_droppedOversized = true;
            reset();
        }
        if (m_pending && m_pendingPts == AV_NOPTS_VALUE) {
            m_pendingPts = pts;
            m_pending->pts = m_pending->dts = pts;
        }
        return nullptr;
    }
    AVPacket* done = takePending();
    m_pending = av_packet_alloc();
    if (!m_pending || av_packet_ref(m_pending, packet) < 0 || av_packet_make_writable(m_pending) < 0) {
        av_packet_free(&m_pending);
        return done;
    }
    m_pendingPts = pts;
    m_pending->dts = pts;
    return done;
}

AVPacket* AccessUnitJoiner::flush() {
    if (m_pending && m_pendingPts == AV_NOPTS_VALUE) {
        reset();
        return nullptr;
    }
    return takePending();
}

}  // namespace media
