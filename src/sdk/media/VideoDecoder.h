#pragma once
// Decodes one stream's video and keeps its latest picture for snapshots.
#include <functional>
#include <mutex>

struct AVCodecContext;
struct AVCodecParserContext;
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

    // packetsMaySplitPictures: the packets are whole units of a picture cut into
    // slices (a live stream), and each picture is handed on as soon as its last
    // slice is decoded rather than when the next picture begins.
    bool open(const AVCodecParameters* parameters, bool packetsMaySplitPictures = false);
    void close();
    // Feeds one whole picture's packet. While pictures are wanted it is decoded and
    // onFrame is called for every finished picture; otherwise nothing is decoded
    // and keyframes only tell the picture size. Decoding resumes at a keyframe.
    void decode(const AVPacket* packet, bool wanted, const std::function<void(const AVFrame*)>& onFrame);
    // Hands out the pictures the decoder still holds (the end of a file); decoding
    // then resumes at the next keyframe.
    void drain(const std::function<void(const AVFrame*)>& onFrame);
    // Forgets what was fed (a seek): decoding resumes at the next keyframe.
    void flush() { m_waitForKeyframe = true; }

    // A new reference to the latest picture (free it with av_frame_free), or null. Any thread.
    AVFrame* latestFrame() const;
    int width() const;
    int height() const;
    // Frames per second the stream declares in its parameters, 0 when it declares none.
    int declaredFps() const;

private:
    void readSize(const AVPacket* packet);
    // The first packet after a wait starts at its keyframe (see KeyframeStart.h).
    void sendFromKeyframeStart(const AVPacket* packet);
    void receiveFrames(const std::function<void(const AVFrame*)>& onFrame);
    void setSize(int width, int height, int fps);
    AVCodecContext* m_context = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    bool m_waitForKeyframe = true;
    AVFrame* m_frame = nullptr;
    mutable std::mutex m_latestLock;
    AVFrame* m_latest = nullptr;
    int m_width = 0, m_height = 0, m_fps = 0;
};

}  // namespace media
