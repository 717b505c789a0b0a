#pragma once
// Two-way talk: the microphone's sound, coded G.711 A-law, sent to the device as an
// RTSP recording (ANNOUNCE and RECORD) on rtsp://<address>:<port>/ch<N>/talk, over
// the same transport and with the same credentials as the channel's stream.
#include "IoDeadline.h"
#include "MediaTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct AVFormatContext;

namespace media {

class AudioInput;

class TalkSender {
public:
    explicit TalkSender(StreamOptions options);
    ~TalkSender();
    TalkSender(const TalkSender&) = delete;
    TalkSender& operator=(const TalkSender&) = delete;

    // UI thread. False when there is no microphone; the device is reached (and
    // reached again after a loss) on the talk thread.
    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run();
    bool connect();
    void sendUntilLost();
    void disconnect();
    static int interruptCallback(void* self);

    const StreamOptions m_options;
    std::unique_ptr<AudioInput> m_input;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    IoDeadline m_deadline;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    AVFormatContext* m_output = nullptr;
    bool m_headerWritten = false;
    std::int64_t m_samplesSent = 0;
};

// rtsp://.../ch<N>/talk for a channel code, credentials included (never trace it).
std::string BuildTalkUrl(const StreamOptions& options);

}  // namespace media
