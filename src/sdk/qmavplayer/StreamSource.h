#pragma once
// Units fed by the caller (an NVR's H.264 units, with or without start code).
// The H.264 parser finds where one picture ends and the next begins, so pictures
// are told apart even when many share one frame time (a Linux NVR's times are
// whole seconds). Pictures wait in a bounded queue and play at the frame rate of
// the description.
#include "ClipRecorder.h"
#include "PictureSource.h"
#include "QmAvTypes.h"
#include "sdk/media/VideoDecoder.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

struct AVCodecContext;
struct AVCodecParameters;
struct AVCodecParserContext;
struct AVPacket;

namespace qmav {

class StreamSource : public PictureSource {
public:
    static constexpr int kCapacityBytes = 8 << 20;
    static constexpr int kMaxPicturesWaiting = 200;

    explicit StreamSource(const QM_STREAM_PARAM& description);
    ~StreamSource() override;
    bool open();
    // Called after each accepted unit, so the port's thread wakes.
    void setOnInput(std::function<void()> onInput) { m_onInput = std::move(onInput); }

    // Any thread.
    int input(const unsigned char* data, int length, const QM_FRAME_DESC* frame);
    void bufferInfo(int& capacity, int& used, int& waiting) const;
    int picturesWaiting() const;
    void reset();

    Fetch next(Picture& out) override;
    double frameInterval() const override { return m_interval; }
    bool hasMoreReady() const override { return !m_decoded.empty() || picturesWaiting() > 0; }
    bool isStream() const override { return true; }
    bool isStale(const Picture& picture) const override { return picture.resets != resetsSoFar(); }
    media::AviStreams clipStreams() const override;
    ClipRecorder& clip() override { return m_clip; }

private:
    struct Unit {
        AVPacket* packet;
        std::uint32_t frameTime;
        bool key;
        std::uint64_t resets;  // resets before it was taken
    };
    void parse(const unsigned char* data, int length, std::uint32_t frameTime);
    void queuePicture(const unsigned char* data, int length, std::uint32_t frameTime, bool key);
    bool takeUnit(Unit& unit);
    void dropQueue();
    std::uint64_t resetsSoFar() const;

    const double m_interval;
    const int m_width, m_height;
    AVCodecParameters* m_parameters = nullptr;
    std::function<void()> m_onInput;

    mutable std::mutex m_lock;  // between the feeding thread and the port's thread
    AVCodecContext* m_parserContext = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    bool m_parserHolds = false;  // the parser keeps the latest picture until the next one starts
    std::chrono::steady_clock::time_point m_lastInput;
    std::deque<Unit> m_queue;
    int m_queuedBytes = 0;
    int m_parserBytes = 0;  // fed, not yet handed out as a picture
    bool m_waitForKeyframe = true;
    std::uint64_t m_resets = 0;

    // Port's thread only.
    media::VideoDecoder m_decoder;
    std::deque<Picture> m_decoded;
    std::uint64_t m_decodedResets = 0;  // resets before m_decoded's unit was taken
    std::uint32_t m_pictures = 0;
    std::uint32_t m_units = 0;
    ClipRecorder m_clip;
};

}  // namespace qmav
