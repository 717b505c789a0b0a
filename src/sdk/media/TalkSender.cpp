/*
 * Captures microphone sound and sends it as A-law packets through FFmpeg's RTSP muxer. start()
 * opens the microphone on the caller's thread, then the talk thread repeats connect, send,
 * disconnect and a pause until it is told to stop. m_stopping ends that cycle from outside: it
 * wakes the pause and, through the interrupt callback, breaks off blocking network calls.
 */
#include "TalkSender.h"

#include "AudioInput.h"
#include "FfmpegLog.h"
#include "G711.h"
#include "IoDeadline.h"
#include "RtspUrl.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}
#include <chrono>
#include <vector>

namespace media {

namespace {

constexpr int kPacketSamples = 160;  // 20 ms
constexpr int kReadWaitMs = 100;

}  // namespace

std::string BuildTalkUrl(const StreamOptions& options) {
    std::string url = BuildRtspUrl(options.address, options.port, options.channelCode, options.user, options.password,
                                   options.pathPrefix);
    // Swaps the last path segment, the stream number, for "talk": "/ch2/2" becomes "/ch2/talk". A
    // '/' in the password is percent-encoded and the channel path comes last, so rfind hits the
    // right slash.
    return url.substr(0, url.rfind('/')) + "/talk";
}

TalkSender::TalkSender(StreamOptions options) : m_options(std::move(options)) { InstallFfmpegLogFilter(); }

TalkSender::~TalkSender() { stop(); }

bool TalkSender::start() {
    if (m_thread.joinable()) return true;
    m_input = CreateAudioInput();
    if (!m_input || !m_input->start()) {
        m_input.reset();
        return false;
    }
    // An earlier stop() left this true; it must be cleared before the thread starts, or run()
    // would end at once.
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void TalkSender::stop() {
    if (m_thread.joinable()) {
        {
            // Set under the lock run() waits with; otherwise the wake-up could fall between its
            // check of the flag and its sleep, and stop() would last the whole retry delay.
            std::lock_guard<std::mutex> guard(m_waitLock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    m_input.reset();  // on the caller's thread, where it was made
}

// FFmpeg polls this during blocking I/O; 1 makes the call give up with an error. Each blocking
// step therefore arms m_deadline afresh beforehand.
int TalkSender::interruptCallback(void* opaque) {
    auto* self = static_cast<TalkSender*>(opaque);
    return self->m_stopping.load() || self->m_deadline.passed() ? 1 : 0;
}

void TalkSender::run() {
    while (!m_stopping) {
        if (connect()) sendUntilLost();
        // Also needed after a failed connect(), which may leave an allocated context behind.
        disconnect();
        std::unique_lock<std::mutex> wait(m_waitLock);
        m_wake.wait_for(wait, std::chrono::milliseconds(m_options.retryDelayMs), [this] { return m_stopping.load(); });
    }
}

bool TalkSender::connect() {
    const std::string url = BuildTalkUrl(m_options);
    if (avformat_alloc_output_context2(&m_output, nullptr, "rtsp", url.c_str()) < 0) return false;
    m_output->interrupt_callback.callback = &TalkSender::interruptCallback;
    m_output->interrupt_callback.opaque = this;
    // The muxer opens its own connections: only the ones a talk stream needs.
    m_output->protocol_whitelist = av_strdup("rtsp,rtp,udp,tcp");
    AVStream* stream = avformat_new_stream(m_output, nullptr);
    if (!stream) return false;
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_ALAW;
    stream->codecpar->sample_rate = AudioInput::kSampleRate;
    stream->codecpar->block_align = 1;
    stream->codecpar->bits_per_coded_sample = 8;
    av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    // Timestamps count samples, which is why m_samplesSent can serve as the pts directly.
    stream->time_base = AVRational{1, AudioInput::kSampleRate};
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "rtsp_transport", m_options.transport == Transport::Udp ? "udp" : "tcp", 0);
    m_deadline.arm(m_options.waitMs);
    const int result = avformat_write_header(m_output, &settings);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&settings);
    m_samplesSent = 0;
    // disconnect() may write a trailer only after a header that succeeded.
    m_headerWritten = result >= 0;
    return m_headerWritten;
}

void TalkSender::sendUntilLost() {
    std::vector<std::int16_t> samples(kPacketSamples);
    AVPacket* packet = av_packet_alloc();
    while (packet && !m_stopping) {
        const int got = m_input->read(samples.data(), kPacketSamples, kReadWaitMs);
        // Nothing came within kReadWaitMs; going round again lets the loop notice m_stopping.
        if (got <= 0) continue;
        // A-law takes one byte per sample, so the sample count is also the packet size.
        if (av_new_packet(packet, got) < 0) break;
        for (int i = 0; i < got; ++i) packet->data[i] = EncodeAlaw(samples[std::size_t(i)]);
        packet->stream_index = 0;
        // Full packets are stamped 0, 160, 320 and so on; a short read moves the next stamp on
        // only by what was sent.
        packet->pts = packet->dts = m_samplesSent;
        packet->duration = got;
        m_samplesSent += got;
        m_deadline.arm(m_options.waitMs);
        const int result = av_write_frame(m_output, packet);
        av_packet_unref(packet);
        if (result < 0) break;  // the device went away: connect again
    }
    av_packet_free(&packet);
}

void TalkSender::disconnect() {
    if (!m_output) return;
    if (m_headerWritten) {
        m_deadline.arm(1000);  // a short goodbye (TEARDOWN); the device may be gone
        av_write_trailer(m_output);
        m_headerWritten = false;
    }
    avformat_free_context(m_output);
    m_output = nullptr;
}

}  // namespace media
