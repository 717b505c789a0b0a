#pragma once
// Where a port's pictures come from: a record file read from disk or units fed
// by the caller. The port's thread is the only one that asks for pictures.
#include "sdk/media/AviFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;

namespace qmav {

class ClipRecorder;

struct FrameFree {
    void operator()(AVFrame* frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
FramePtr CloneFrame(const AVFrame* frame);

struct Picture {
    FramePtr frame;
    double seconds = 0;            // from the start of the file or stream: what pacing and play time use
    std::uint32_t frameTime = 0;   // as fed (streams)
    std::uint32_t number = 0;      // pictures handed out before this one (streams)
    bool key = false;
    std::uint64_t resets = 0;      // the source's resets before its unit was taken (streams)
};

// Decoded sound for the seam, with the time of its first sample.
struct AudioChunk {
    double seconds = 0;
    std::vector<std::int16_t> samples;  // interleaved at the output's rate and channels
};

class PictureSource {
public:
    enum class Fetch { Picture, Empty, End };
    virtual ~PictureSource() = default;

    virtual Fetch next(Picture& out) = 0;
    // Exact seek: the picture due at that time (the last one past the end). False when not possible.
    virtual bool seek(double seconds, Picture& out) {
        (void)seconds;
        (void)out;
        return false;
    }
    virtual double frameInterval() const = 0;
    // Whether a picture after the one just taken is already there: only then may
    // a late picture be skipped.
    virtual bool hasMoreReady() const { return true; }
    virtual std::optional<int> totalSeconds() const { return std::nullopt; }
    virtual bool isStream() const = 0;
    // Whether a picture handed out belongs to a position the source has left since (a stream's
    // buffer reset at a seek).
    virtual bool isStale(const Picture& picture) const {
        (void)picture;
        return false;
    }
    // What a clip of this source is written with.
    virtual media::AviStreams clipStreams() const = 0;
    virtual ClipRecorder& clip() = 0;

    // Sound is decoded only while wanted; the port takes it up to a time.
    virtual bool hasSound() const { return false; }
    virtual void setSoundWanted(bool wanted) { (void)wanted; }
    virtual std::vector<AudioChunk> takeSound(double upToSeconds) {
        (void)upToSeconds;
        return {};
    }
    // Any thread: a read waiting on the network gives up at once, so closing the port never
    // waits for a device that stopped answering.
    virtual void interrupt() {}
};

}  // namespace qmav
