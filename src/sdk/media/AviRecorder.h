#pragma once
// Local recording of one stream: files of a given length at the caller's exact
// paths. A file starts at the present: it begins with the picture group leading into
// its start, and its length counts from there. It ends at the first keyframe after its
// length and is reported; a next file named before the keyframe after that continues
// from the cut, so a caller that names it on the report loses nothing. A stop ends
// that continuation. Reports
// come on the stream thread (a file that could not be created: on the reaper's worker); a
// report handler may start the next file at once.
// A file that cannot be written ends the recording with the write-error report; one that failed
// before a picture reached it is removed at the recording's stop or next start.
#include "AviFile.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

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

    // Any thread; never waits for the disk. Starts and stops are done beside, in the order they
    // were asked (the reaper's lane of this recorder): the file (and its folders) is created
    // there, and one that cannot be created is reported as a write error. The recording itself
    // begins with the next whole picture after that. False only for an empty path. settleMs: the
    // recording takes no picture sooner than that after this call (a new connection settling
    // first); the caller does not wait for it.
    bool start(const std::string& path, int seconds, int settleMs = 0);
    // Any thread; never waits for the disk. Closes the file beside, after the frame being written
    // (a disk that stalls), without a finish report; a file that never got a picture is removed.
    // The file is closed, and on the disk, once the recorder's lane has run. Destruction waits for it.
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
    // A file of this recording that no picture reached: the empty file a start made for a picture
    // that never came, or one that failed before its first picture (its header or that picture
    // refused by a full disk). It holds nothing a player opens and is removed when the recording
    // ends or starts again; a failed one stays until then, as the write-error report's receiver
    // still finds the file the recording had made.
    struct FileWithoutPicture {
        std::string path;
        off_t size = 0;  // as the recording left it
    };
    void leaveWithoutPicture(const std::string& path);
    void dropFileWithoutPicture();
    // Whether the budget lets this frame into the open file.
    bool affords(const AVPacket* packet, bool keyframe);
    // Takes the lock: the recording's files are left (those without a picture removed) and its
    // open file handed to the caller, who closes it outside the lock: the stream thread, taking the
    // lock for every picture, waits neither for the close's writes nor for the disk.
    std::unique_ptr<AviFile> endRecording();

    const int m_beginMessage, m_finishMessage, m_errorMessage;
    Report m_report;
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<AviFile> m_file = std::make_unique<AviFile>();
    std::string m_pendingPath;  // named and created empty, waiting for a keyframe
    FileWithoutPicture m_withoutPicture;
    int m_pendingSeconds = 0;
    std::chrono::steady_clock::time_point m_pendingNotBefore;
    int m_seconds = 0;
    bool m_carryOver = false;  // the held frames begin at a finished file's cut
    std::deque<Held> m_held;   // from the latest keyframe on
    std::int64_t m_uncountedFrames = 0;  // of the open file, written from before its start
    std::size_t m_heldBytes = 0;
    RecordBudget* m_budget = nullptr;
    bool m_overBudget = false;  // frames are skipped until a keyframe the budget allows
};

}  // namespace media
