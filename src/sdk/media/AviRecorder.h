#pragma once
// Local recording of one stream: files of a given length at the caller's exact
// paths. A file starts at the present: it begins with the picture group leading into
// its start, and its length counts from there. It ends at the first keyframe after its
// length and is reported; a next file named before the keyframe after that continues
// from the cut, so a caller that names it on the report loses nothing. A stop ends
// that continuation. Reports
// come on the stream thread; a report handler may start the next file at once.
// A file that cannot be written ends the recording with the write-error report.
#include "AviFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

struct AVCodecParameters;
struct AVPacket;

namespace media {

class RecordBudget;

class AviRecorder {
public:
    using Report = std::function<void(int message, const std::string& text)>;
    // Message codes for begin, finish and write error: the normal or the "another" set.
    AviRecorder(int beginMessage, int finishMessage, int errorMessage, Report report);
    ~AviRecorder();

    // Any thread. Creates the file (and its folders) at once, so a start that cannot
    // write says so; the recording itself begins with the next whole picture. False
    // when the path is empty or the file cannot be created. settleMs: the recording takes
    // no picture sooner than that after this call (a new connection settling first); the
    // caller does not wait for it.
    bool start(const std::string& path, int seconds, int settleMs = 0);
    // Any thread. Closes the file without a finish report; a file that never got a
    // picture is removed. It never waits for the disk: the file is whole for readers when it
    // returns and reaches the disk beside (AviFile::Flush::Beside); while the stream thread is
    // writing a frame (a disk that stalls), the whole stop is done beside, after that frame,
    // unless a start comes first (which ends the file itself).
    void stop();
    bool isRecording() const;
    // Before the first start: what this recorder writes is taken from `budget` (which outlives
    // it). A file begins only when the budget allows a file; a picture over the budget is not
    // written, nor is any after it up to a keyframe the budget allows.
    void setBudget(RecordBudget* budget) { m_budget = budget; }

    // Stream thread: a whole video frame (time in seconds) or an audio packet.
    void addVideo(const AVPacket* frame, double seconds, const AviStreams& streams);
    void addAudio(const AVPacket* packet);

private:
    struct Held {
        AVPacket* packet;
        double seconds;
        bool video;
    };
    // video: the stream's parameters for a video frame, null for sound.
    void hold(const AVPacket* packet, double seconds, const AVCodecParameters* video);
    void dropHeld();
    bool openPending(const AviStreams& streams);
    void finishFile();
    void failFile();
    void dropEmptyFile();
    // Whether the budget lets this frame into the open file.
    bool affords(const AVPacket* packet, bool keyframe);
    // The stop, under the lock.
    void stopHeld(AviFile::Flush flush);

    const int m_beginMessage, m_finishMessage, m_errorMessage;
    Report m_report;
    mutable std::recursive_mutex m_lock;
    AviFile m_file;
    std::string m_pendingPath;  // named and created empty, waiting for a keyframe
    int m_pendingSeconds = 0;
    std::chrono::steady_clock::time_point m_pendingNotBefore;
    int m_seconds = 0;
    bool m_carryOver = false;  // the held frames begin at a finished file's cut
    std::deque<Held> m_held;   // from the latest keyframe on
    std::int64_t m_uncountedFrames = 0;  // of the open file, written from before its start
    std::size_t m_heldBytes = 0;
    RecordBudget* m_budget = nullptr;
    bool m_overBudget = false;  // frames are skipped until a keyframe the budget allows
    std::atomic<std::uint64_t> m_starts{0};  // a stop done beside leaves a later start's file alone
    std::mutex m_besideLock;
    std::condition_variable m_besideDone;
    int m_stopsBeside = 0;  // not yet done; the destructor waits for them
};

}  // namespace media
