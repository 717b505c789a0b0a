#pragma once
// A clip of what a port plays: the packets as they are, no re-encoding, written
// through the record file writer so the clip tells its length like a recording.
// It keeps the packets since the keyframe before the latest one, so a clip can
// start at the keyframe at or before the picture on screen although the reader
// is a little ahead of it.
#include "sdk/media/AviFile.h"

#include <deque>
#include <mutex>
#include <string>

struct AVPacket;

namespace qmav {

class ClipRecorder {
public:
    ClipRecorder() = default;
    ~ClipRecorder();
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    // Any thread. False when nothing was shown yet or the file cannot be created; error (when
    // given) then holds why the file could not be written (ENOSPC a full disk ...), else 0.
    bool start(const std::string& path, const media::AviStreams& streams, double shownSeconds, int* error = nullptr);
    // How a clip ended: whole, or cut short by a failed write (error: the system's error number,
    // ENOSPC a full disk, ENOENT the file or its folder removed) holding keptSeconds of the
    // askedSeconds played while it ran.
    struct Ending {
        bool whole = true;
        int error = 0;
        double keptSeconds = 0;
        double askedSeconds = 0;
    };
    // Any thread. Completes the file and tells how it ended (whole when no clip ran).
    Ending stop();
    bool isRecording() const;

    // Player thread: every packet read, video with its time in seconds.
    void addVideo(const AVPacket* packet, double seconds);
    void addAudio(const AVPacket* packet);
    // A seek: what was kept no longer leads up to the shown picture.
    void forgetHistory();

private:
    struct Kept {
        AVPacket* packet;
        double seconds;
        bool video;
        bool key;
    };
    void keep(const AVPacket* packet, double seconds, bool video);
    void dropBefore(std::size_t index);
    void write(const Kept& kept);

    mutable std::mutex m_lock;
    media::AviFile m_file;
    std::deque<Kept> m_history;
    std::size_t m_historyBytes = 0;
    // The times of the clip's first and latest picture, counted on after a failed write.
    double m_firstSeconds = 0;
    double m_lastSeconds = 0;
};

}  // namespace qmav
