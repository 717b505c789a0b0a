#pragma once
// Decodes a stream's sound (G.711 A-law and µ-law, AAC, whatever libavcodec knows)
// and resamples it to the output's rate and channels.
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace media {

class AudioDecoder {
public:
    AudioDecoder(int outputRate, int outputChannels);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool open(const AVCodecParameters* parameters);
    void close();
    bool isOpen() const { return m_context != nullptr; }
    // Interleaved 16-bit samples of one packet, empty when it could not be decoded.
    const std::vector<std::int16_t>& decode(const AVPacket* packet);

private:
    bool convert(const AVFrame* frame);
    const int m_outputRate, m_outputChannels;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    std::vector<std::int16_t> m_samples;
};

}  // namespace media
