#include "AccessUnitJoiner.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <algorithm>
#include <cstring>

namespace media {

namespace {

// The buffer a picture starts in; it doubles as the picture grows, up to the largest allowed.
constexpr std::size_t kFirstCapacity = 64 << 10;

bool BeginsWithStartCode(const AVPacket* packet) {
    const std::uint8_t* d = packet->data;
    if (packet->size >= 3 && d[0] == 0 && d[1] == 0 && d[2] == 1) return true;
    return packet->size >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1;
}

}  // namespace

AccessUnitJoiner::AccessUnitJoiner(std::optional<AnnexBCodec> codec)
    : m_codec(codec), m_pendingPts(AV_NOPTS_VALUE), m_droppedPts(AV_NOPTS_VALUE) {}
AccessUnitJoiner::~AccessUnitJoiner() { reset(); }

void AccessUnitJoiner::reset() {
    av_buffer_unref(&m_buffer);
    av_packet_free(&m_first);
    m_size = 0;
    m_pendingPts = AV_NOPTS_VALUE;
    m_pendingHoldsSlice = false;
    m_pendingKey = false;
}

AVPacket* AccessUnitJoiner::takePending() {
    AVPacket* done = nullptr;
    if (m_first && m_buffer) {
        done = av_packet_alloc();
        if (done && av_packet_copy_props(done, m_first) == 0) {
            std::memset(m_buffer->data + m_size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
            done->buf = m_buffer;
            m_buffer = nullptr;
            done->data = done->buf->data;
            done->size = m_size;
            done->pts = done->dts = m_pendingPts;
            if (m_pendingKey) done->flags |= AV_PKT_FLAG_KEY;
            else done->flags &= ~AV_PKT_FLAG_KEY;
        } else {
            av_packet_free(&done);
        }
    }
    reset();
    return done;
}

// Copies the packet's bytes onto the picture; false when they would take it past the largest
// allowed (or no memory is left for them).
bool AccessUnitJoiner::append(const AVPacket* packet) {
    if (packet->size > kMaxPictureBytes - m_size) return false;
    const std::size_t needed = std::size_t(m_size) + std::size_t(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!m_buffer || m_buffer->size < needed) {
        std::size_t capacity = std::max(needed, m_buffer ? 2 * m_buffer->size : kFirstCapacity);
        capacity = std::min(capacity, std::size_t(kMaxPictureBytes) + AV_INPUT_BUFFER_PADDING_SIZE);
        if (av_buffer_realloc(&m_buffer, capacity) < 0) return false;
    }
    std::memcpy(m_buffer->data + m_size, packet->data, std::size_t(packet->size));
    m_size += packet->size;
    if (packet->flags & AV_PKT_FLAG_KEY) m_pendingKey = true;
    if (m_codec && BeginsWithStartCode(packet)) {
        const std::size_t size = std::size_t(packet->size);
        if (!m_pendingHoldsSlice && HoldsSlice(packet->data, size, *m_codec)) {
            m_pendingHoldsSlice = true;
            // The picture's time is its slices' time, though units before them came with another.
            if (packet->pts != AV_NOPTS_VALUE) m_pendingPts = packet->pts;
        }
        if (MarksKeyFrame(packet->data, size, *m_codec)) m_pendingKey = true;
    }
    if (m_pendingPts == AV_NOPTS_VALUE) m_pendingPts = packet->pts;
    return true;
}

bool AccessUnitJoiner::startPicture(const AVPacket* packet) {
    m_first = av_packet_alloc();
    if (!m_first || av_packet_copy_props(m_first, packet) < 0) return false;
    m_pendingPts = packet->pts;
    return append(packet);
}

bool AccessUnitJoiner::joinsPending(const AVPacket* packet) const {
    if (!m_first) return false;
    if (m_codec) {
        // A fragment after a unit's first: only the unit it goes on with can take it.
        if (!BeginsWithStartCode(packet)) return true;
        if (!m_pendingHoldsSlice) return true;  // units that lead up to the picture's first slice
        if (ContinuesPicture(packet->data, std::size_t(packet->size), *m_codec)) return true;
    }
    // A packet without a time starts a picture whose time comes with its next packet; one with
    // the time of the picture being gathered belongs to it.
    return m_pendingPts == AV_NOPTS_VALUE || packet->pts == m_pendingPts;
}

void AccessUnitJoiner::dropOversized(int64_t pts) {
    m_droppedPts = pts;
    m_droppedOversized = true;
    reset();
}

AVPacket* AccessUnitJoiner::push(const AVPacket* packet) {
    if (!packet || packet->size <= 0 || !packet->data) return nullptr;
    const int64_t pts = packet->pts;
    if (pts != AV_NOPTS_VALUE && pts == m_droppedPts) return nullptr;  // the rest of a dropped picture
    if (joinsPending(packet)) {
        if (!append(packet)) dropOversized(m_pendingPts != AV_NOPTS_VALUE ? m_pendingPts : pts);
        return nullptr;
    }
    AVPacket* done = takePending();
    // The tail of a unit whose beginning this connection never saw starts no picture.
    if (m_codec && !BeginsWithStartCode(packet)) return done;
    if (!startPicture(packet)) {
        if (packet->size > kMaxPictureBytes) dropOversized(pts);
        else reset();
    }
    return done;
}

AVPacket* AccessUnitJoiner::flush() {
    if (m_first && m_pendingPts == AV_NOPTS_VALUE) {
        reset();
        return nullptr;
    }
    return takePending();
}

}  // namespace media
