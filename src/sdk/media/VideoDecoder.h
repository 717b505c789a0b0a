#pragma once
// Decodes one stream's video and keeps its latest picture for snapshots.
#include <functional>
#include <mutex>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace media {

class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool open(const AVCodecParameters* parameters);
    void close();
    // Feeds one whole picture's packet and calls onFrame for every finished picture.
    void decode(const AVPacket* packet, const std::function<void(const AVFrame*)>& onFrame);

    // A new reference to the latest picture (free it with av_frame_free), or null. Any thread.
    AVFrame* latestFrame() const;
    int width() const;
    int height() const;
    // Frames per second the stream declares in its parameters, 0 when it declares none.
    int declaredFps() const;

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    mutable std::mutex m_latestLock;
    AVFrame* m_latest = nullptr;
    int m_width = 0, m_height = 0, m_fps = 0;
};

}  // namespace media
