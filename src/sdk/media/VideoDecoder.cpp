/*
 * Decodes one video stream with libavcodec and keeps the newest picture, its size and its frame
 * rate. Decoding starts only at a keyframe: after opening, after packets nobody wanted and after a
 * drain, m_waitForKeyframe holds back the rest. While pictures are not wanted, keyframes are only
 * parsed, so the size stays current at little cost. m_latestLock guards the values the getters
 * return; the decoder context itself has no lock, so calls that use it must not overlap.
 */
#include "VideoDecoder.h"

#include "DecoderContext.h"
#include "KeyframeStart.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

VideoDecoder::~VideoDecoder() {
    close();
    std::lock_guard<std::mutex> guard(m_latestLock);
    av_frame_free(&m_latest);
}

bool VideoDecoder::open(const AVCodecParameters* parameters, bool packetsMaySplitPictures) {
    close();
    m_context = OpenDecoderContext(parameters, [packetsMaySplitPictures](AVCodecContext* context) {
        // Many streams decode side by side, so each gets one thread and no frame
        // queue: that keeps memory and latency per stream low and still fills the cores.
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // The decoder then finishes a picture once its last slice is in, and hands
        // out only finished pictures, so none is shown half-drawn.
        if (packetsMaySplitPictures) context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    });
    m_frame = av_frame_alloc();
    if (!m_context || !m_frame) {
        close();
        return false;
    }
    // Null for a codec without a parser; readSize() then does nothing and the size comes from
    // decoded pictures alone.
    m_parser = av_parser_init(parameters->codec_id);
    // Each packet is parsed as it comes, without holding data back to search for the next
    // picture's start.
    if (m_parser) m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    m_waitForKeyframe = true;
    return true;
}

// Also cleans up after a half-done open(), since the FFmpeg calls accept null and reset the
// pointers. m_latest stays, so the last picture can still be fetched after closing.
void VideoDecoder::close() {
    if (m_parser) {
        av_parser_close(m_parser);
        m_parser = nullptr;
    }
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
}

void VideoDecoder::setSize(int width, int height, int fps) {
    std::lock_guard<std::mutex> guard(m_latestLock);
    m_width = width;
    m_height = height;
    // A negative rate means the headers gave none, and the last known one is kept.
    if (fps >= 0) m_fps = fps;
}

// The parser reads the sequence header of a keyframe for a fraction of what decoding costs.
void VideoDecoder::readSize(const AVPacket* packet) {
    if (!m_parser || !m_context) return;
    uint8_t* out = nullptr;
    int outSize = 0;
    // The output pointers are ignored; the call is made for the size and rate it leaves in the
    // parser and the context.
    av_parser_parse2(m_parser, m_context, &out, &outSize, packet->data, packet->size, packet->pts, packet->dts, 0);
    const AVRational rate = m_context->framerate;  // the parser reads it from the sequence header's timing
    // Rounded to the nearest whole number: 30000/1001 is 29.97, plus 0.5 and cut off gives 30.
    const int fps = rate.num > 0 && rate.den > 0 ? int(double(rate.num) / rate.den + 0.5) : -1;
    if (m_parser->width > 0 && m_parser->height > 0) setSize(m_parser->width, m_parser->height, fps);
}

void VideoDecoder::decode(const AVPacket* packet, bool wanted, const std::function<void(const AVFrame*)>& onFrame) {
    if (!m_context) return;
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    if (!wanted) {
        if (key) readSize(packet);
        // Later pictures may refer to the ones skipped here, so decoding can resume only at a
        // keyframe.
        m_waitForKeyframe = true;
        return;
    }
    if (m_waitForKeyframe) {
        if (!key) return;
        // Drops references from before the gap and also ends the drained state drain() leaves, in
        // which the decoder refuses packets.
        avcodec_flush_buffers(m_context);
        m_waitForKeyframe = false;
        sendFromKeyframeStart(packet);
    } else if (avcodec_send_packet(m_context, packet) < 0) {
        return;  // a damaged packet is dropped
    }
    receiveFrames(onFrame);
}

void VideoDecoder::sendFromKeyframeStart(const AVPacket* packet) {
    const AVCodecID id = m_context->codec_id;
    const std::size_t start = id == AV_CODEC_ID_H264   ? KeyframeStart(packet->data, std::size_t(packet->size), AnnexBCodec::H264)
                              : id == AV_CODEC_ID_HEVC ? KeyframeStart(packet->data, std::size_t(packet->size), AnnexBCodec::Hevc)
                                                       : 0;
    if (start == 0) {
        avcodec_send_packet(m_context, packet);
        return;
    }
    // The clone shares the data but has its own pointer and size, so the caller's packet stays as
    // it was. With start 40, a packet of 1000 bytes is sent as its last 960.
    AVPacket* keyframe = av_packet_clone(packet);
    if (!keyframe) return;
    keyframe->data += start;
    keyframe->size -= int(start);
    avcodec_send_packet(m_context, keyframe);
    av_packet_free(&keyframe);
}

void VideoDecoder::drain(const std::function<void(const AVFrame*)>& onFrame) {
    if (!m_context || m_waitForKeyframe) return;
    // A null packet asks the decoder to hand out the pictures it still holds.
    if (avcodec_send_packet(m_context, nullptr) >= 0) receiveFrames(onFrame);
    m_waitForKeyframe = true;  // the next keyframe flushes the drained decoder
}

void VideoDecoder::receiveFrames(const std::function<void(const AVFrame*)>& onFrame) {
    // Ends when the decoder needs more input, is fully drained or fails; one packet may give no
    // picture or several.
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        if (m_frame->width > 0 && m_frame->height > 0) {
            {
                std::lock_guard<std::mutex> guard(m_latestLock);
                if (!m_latest) m_latest = av_frame_alloc();
                if (m_latest) {
                    // av_frame_ref needs an empty target, or the previous picture's buffers would
                    // leak. It shares the picture's buffers without copying pixels.
                    av_frame_unref(m_latest);
                    av_frame_ref(m_latest, m_frame);
                }
                m_width = m_frame->width;
                m_height = m_frame->height;
                const AVRational rate = m_context->framerate;
                m_fps = rate.num > 0 && rate.den > 0 ? int(double(rate.num) / rate.den + 0.5) : 0;
            }
            // Called outside the lock, so the callback may use latestFrame() or the getters. The
            // frame is emptied right after, so a callback that keeps it needs its own reference.
            onFrame(m_frame);
        }
        av_frame_unref(m_frame);
    }
}

// The caller owns the returned frame and frees it with av_frame_free; it stays valid when a newer
// picture replaces m_latest. Null until a picture has been decoded.
AVFrame* VideoDecoder::latestFrame() const {
    std::lock_guard<std::mutex> guard(m_latestLock);
    return m_latest ? av_frame_clone(m_latest) : nullptr;
}

int VideoDecoder::width() const {
    std::lock_guard<std::mutex> guard(m_latestLock);
    return m_width;
}

int VideoDecoder::height() const {
    std::lock_guard<std::mutex> guard(m_latestLock);
    return m_height;
}

// The rate the stream states, not a measured one; 0 after a decoded picture whose stream gives no
// timing.
int VideoDecoder::declaredFps() const {
    std::lock_guard<std::mutex> guard(m_latestLock);
    return m_fps;
}

}  // namespace media
