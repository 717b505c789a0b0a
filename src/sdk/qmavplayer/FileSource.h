#pragma once
// A record file read from disk: the recorder's AVI (also one cut short by a
// crash), the download converter's AVI and a raw H.264 file. Pictures come
// decoded with their time from the start; sound is decoded only while wanted.
#include "ClipRecorder.h"
#include "PictureSource.h"
#include "sdk/media/AudioDecoder.h"
#include "sdk/media/VideoDecoder.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace qmav {

// Larger pictures are refused: a damaged or hostile header must not make the
// decoder reserve gigabytes.
constexpr long long kMaxPicturePixels = 8192LL * 4608LL;
constexpr int kMaxPictureSide = 16384;
bool PictureSizeAllowed(int width, int height);

class FileSource : public PictureSource {
public:
    FileSource() = default;
    ~FileSource() override;

    // Where the name comes from decides what FFmpeg may open for it: a local file is read as a
    // file whatever its name looks like; a device's record is fetched over HTTP only.
    enum class Origin { LocalFile, DeviceHttp };

    // False when the file cannot be read, has no video or a picture beyond the cap. A device's
    // URL may carry header lines (credentials stay out of the URL) and a time-out for each
    // network wait.
    bool open(const std::string& path, Origin origin = Origin::LocalFile, const std::string& headers = {},
              int timeoutMs = 0);
    void interrupt() override { m_interrupted = true; }

    Fetch next(Picture& out) override;
    bool seek(double seconds, Picture& out) override;
    double frameInterval() const override { return m_interval; }
    // A recording still being written grows: its header is read again when the file did.
    std::optional<int> totalSeconds() const override;
    bool isStream() const override { return false; }
    media::AviStreams clipStreams() const override;
    ClipRecorder& clip() override { return m_clip; }
    bool hasSound() const override { return m_audio >= 0; }
    void setSoundWanted(bool wanted) override { m_soundWanted = wanted; }
    std::vector<AudioChunk> takeSound(double upToSeconds) override;

private:
    bool readPacket();
    void onVideoPacket(const AVPacket* packet);
    void onAudioPacket(const AVPacket* packet);
    void collect(const AVFrame* frame);
    double secondsOf(int streamIndex, long long timestamp) const;
    std::optional<int> readTotalSeconds(const std::string& path) const;
    std::optional<double> demuxerSeconds() const;
    std::optional<int> countPictures(const std::string& path) const;
    // Decodes up to the first picture and keeps it: a file with none is no recording.
    bool holdsAPicture();
    bool rewind();

    int openInput(AVFormatContext** input, const std::string& path) const;
    static int interruptCallback(void* self);

    Origin m_origin = Origin::LocalFile;
    std::atomic<bool> m_interrupted{false};
    std::string m_headers;
    int m_timeoutMs = 0;
    AVFormatContext* m_input = nullptr;
    AVPacket* m_packet = nullptr;
    int m_video = -1;
    int m_audio = -1;
    double m_interval = 0.04;
    std::string m_path;
    bool m_localAvi = false;  // a file on disk whose AVI header can be read again
    mutable std::mutex m_lengthLock;
    mutable std::optional<int> m_totalSeconds;
    mutable long long m_sizeAtLength = -1;
    bool m_ended = false;
    double m_lastPictureSeconds = -1;
    media::VideoDecoder m_decoder;
    std::deque<Picture> m_decoded;
    std::atomic<bool> m_soundWanted{false};
    media::AudioDecoder m_sound{48000, 2};
    std::deque<AudioChunk> m_soundQueue;
    ClipRecorder m_clip;
};

}  // namespace qmav
