#pragma once
// One open file or stream and the thread that plays it: it reads and decodes
// through its source, keeps the presentation clock (speed, pause, single steps,
// seeks), hands each picture to the window converted to the window's size, and
// delivers the port's messages. Calls come from any thread and only change state
// and wake the thread; they never wait for a picture.
#include "ClipRecorder.h"
#include "PictureSource.h"
#include "PlayerClock.h"
#include "QmAvTypes.h"
#include "sdk/media/AudioOutput.h"
#include "sdk/media/FrameConverter.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace media {
class FrameSink;
class SinkGate;
}  // namespace media

namespace qmav {

class StreamSource;

class PlayerPort : public std::enable_shared_from_this<PlayerPort> {
public:
    PlayerPort(int number, std::unique_ptr<PictureSource> source);
    ~PlayerPort();
    PlayerPort(const PlayerPort&) = delete;
    PlayerPort& operator=(const PlayerPort&) = delete;

    void start();
    // Ends the thread and waits for it, unless called on that thread (from a callback).
    void finish();

    PictureSource& source() { return *m_source; }
    int number() const { return m_number; }

    void play(media::FrameSink* sink);
    void stop();
    void pause(bool pause);
    void oneByOne();
    bool setSpeed(int step);
    int speed() const;
    int playSeconds() const;
    bool seek(double seconds);
    void refresh();
    void setVertBlank(int flag);
    bool openSound();
    void closeSound();
    // Takes the picture on screen and answers at once: false when none is shown yet. The picture
    // is converted and written on the port's thread; then done (when given) runs there with the
    // outcome (QM_SnapshotDone).
    bool snapshot(const std::string& path, QM_SnapshotDone done);
    bool startRecord(const std::string& path, int* error = nullptr);
    ClipRecorder::Ending stopRecord();
    void setMessageCallback(QM_MsgCallBack callback, void* user);
    void setDecodeCallback(QM_DecodeCallBack callback, void* user);
    // Drops what this port's stream source holds of the position it leaves. Waits for a decode
    // callback under way: none is called after this returns for a picture taken before.
    void resetStream(StreamSource& stream);
    void wake();

private:
    struct Message {
        int code;
        std::string text;
    };
    struct Shot {
        FramePtr picture;
        std::string path;
        QM_SnapshotDone done;
    };
    void run();
    void writeShots(std::unique_lock<std::mutex>& lock);
    bool fetchPending(std::unique_lock<std::mutex>& lock);
    void seekNow(std::unique_lock<std::mutex>& lock);
    void reachEnd(std::unique_lock<std::mutex>& lock);
    void presentPending(std::unique_lock<std::mutex>& lock);
    void showOnSink(const AVFrame* frame);
    void playSound(double upToSeconds, bool audible);
    void deliverMessages(std::unique_lock<std::mutex>& lock);
    void callDecodeCallback(Picture& picture);
    void anchorAt(double seconds);
    bool isLate(std::int64_t now, std::int64_t due) const;
    double factor() const;
    std::int64_t dueUs(double seconds) const;

    const int m_number;
    std::unique_ptr<PictureSource> m_source;
    std::shared_ptr<PlayerClock> m_clock;
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_stepMode = false;
    int m_steps = 0;
    int m_speed = 0;
    int m_vertBlank = 0;
    bool m_atEnd = false;
    bool m_endReported = false;
    bool m_reanchor = true;
    bool m_refreshWanted = false;
    std::optional<double> m_seekTo;
    std::int64_t m_anchorUs = 0;
    double m_anchorSeconds = 0;
    double m_position = 0;
    std::int64_t m_lastShownUs = 0;  // clock time the window last got a picture
    Picture m_pending;   // decoded, waiting for its time
    Picture m_dropped;   // the latest picture skipped for being late
    FramePtr m_shown;    // on screen: refresh and snapshot
    std::shared_ptr<media::SinkGate> m_gate;
    std::deque<Message> m_messages;
    std::deque<Shot> m_shots;  // taken, not yet written

    media::FrameConverter m_converter;  // port's thread only

    std::mutex m_soundLock;
    std::unique_ptr<media::AudioOutput> m_sound;

    std::recursive_mutex m_callbackLock;  // held while a callback runs
    QM_MsgCallBack m_messageCallback = nullptr;
    void* m_messageUser = nullptr;
    QM_DecodeCallBack m_decodeCallback = nullptr;
    void* m_decodeUser = nullptr;
};

// The player's own seam for sound: every port's output comes from here. Null
// puts the sound card back; returns the factory set before.
media::AudioOutputFactory SetPlayerAudioFactory(media::AudioOutputFactory factory);

// Test seam: runs on the thread that writes a snapshot, just before it writes. Null removes it.
void SetSnapshotWriteHook(std::function<void(const std::string& path)> hook);

}  // namespace qmav
