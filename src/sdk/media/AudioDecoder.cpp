/*
 * Turns compressed audio packets into interleaved 16-bit samples at one fixed rate and channel
 * count. After open has made the decoder and a reusable frame, decode drains the frames a packet
 * yields and passes each to convert, which appends to the shared m_samples. The resampler comes
 * later, from the first decoded frame.
 */
#include "AudioDecoder.h"

#include "DecoderContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace media {

AudioDecoder::AudioDecoder(int outputRate, int outputChannels)
    : m_outputRate(outputRate), m_outputChannels(outputChannels) {}

AudioDecoder::~AudioDecoder() { close(); }

bool AudioDecoder::open(const AVCodecParameters* parameters) {
    close();
    m_context = OpenDecoderContext(parameters, [](AVCodecContext* context) {
        // A description that gives no channel count is taken as mono.
        if (context->ch_layout.nb_channels <= 0) av_channel_layout_default(&context->ch_layout, 1);
    });
    m_frame = av_frame_alloc();
    if (!m_context || !m_frame) {
        close();
        return false;
    }
    return true;
}

void AudioDecoder::close() {
    // Each of these calls accepts null and sets its pointer to null, so close may run twice or
    // after a half-finished open.
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    swr_free(&m_resampler);
}

bool AudioDecoder::convert(const AVFrame* frame) {
    if (!m_resampler) {
        AVChannelLayout out;
        av_channel_layout_default(&out, m_outputChannels);
        if (swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_outputRate, const_cast<AVChannelLayout*>(&frame->ch_layout),
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0) {
            // Back to null, so the next frame tries the setup again.
            swr_free(&m_resampler);
            return false;
        }
    }
    const int room = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (room <= 0) return true;
    const std::size_t start = m_samples.size();
    m_samples.resize(start + std::size_t(room) * m_outputChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(m_samples.data() + start);
    const int made =
        swr_convert(m_resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    // room is an upper bound, so the buffer is cut back to what was made: 960 stereo frames leave
    // 1920 new values after start.
    m_samples.resize(start + std::size_t(made > 0 ? made : 0) * m_outputChannels);
    return made >= 0;
}

const std::vector<std::int16_t>& AudioDecoder::decode(const AVPacket* packet) {
    m_samples.clear();
    if (!m_context || avcodec_send_packet(m_context, packet) < 0) return m_samples;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        convert(m_frame);
        av_frame_unref(m_frame);
    }
    return m_samples;
}

}  // namespace media
