#pragma once
// Plays one file of a PC NVR or Linux NVR in a player window: opens it on the record server,
// feeds its frames to a player-library stream from a receive thread of its own, and follows the
// window's start, seek, speed, pause and stop. The receive thread is the only reader of the
// socket; the user-interface thread sends the requests. Stop shuts the socket's reading down, joins
// the thread and leaves the stop message to a thread beside it: nothing is ever killed.
#include "sdk/brevon/NvrProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct QM_FRAME_INFO;
namespace media {
class FrameSink;
}

namespace quaylet {

// A file opened on the record server and not yet played: its connection and information. Made on
// any thread (the open waits for the server); whoever ends up with it plays it or closes it.
struct NvrOpenedFile {
    int result = -20;  // as NvrStreamSource::OpenPcNvrFile
    int fd = -1;       // the connection, when result is 0
    nvr::FileInfo info;
    std::uint8_t answer[nvr::kFileInfoSize] = {};
    void Close();
};

class NvrStreamSource {
public:
    static constexpr std::uint32_t kFrameBufferSize = nvr::kMaxStreamFrame;
    static constexpr int kLinuxReceiveTimeoutMs = 5000;

    NvrStreamSource();
    ~NvrStreamSource();  // stops
    NvrStreamSource(const NvrStreamSource&) = delete;
    NvrStreamSource& operator=(const NvrStreamSource&) = delete;

    // 0 opened; -1 no memory for the frame buffer; -20 connect failed; -11 send failed; -12 no
    // answer; -30 an answer of the wrong length (Linux: -13 when its command is not the open answer).
    // answer, when given, receives the 68 bytes of the file information.
    int OpenPcNvrFile(const QString& fileName, const char* host, unsigned short port, std::uint8_t* answer = nullptr);
    int OpenLinuxNvrFile(const QByteArray& fileName, const char* host, unsigned short port,
                         std::uint8_t* answer = nullptr);
    // The open's network part alone, for a thread that must not hold up a window; body is
    // EncodeOpenName's for a PC NVR, the file name for a Linux one.
    static NvrOpenedFile OpenOnServer(const QByteArray& body, bool linuxForm, const char* host, unsigned short port);
    static QByteArray PcOpenBody(const QString& fileName);
    // Takes over a file OpenOnServer opened (after what played before has stopped); the result is
    // the open's. fileName is kept for a PC NVR file.
    int Adopt(NvrOpenedFile opened, bool linuxForm, const QString& fileName);
    // 0 playing; -21 the player refused the stream; -22 it refused to play; -11 send failed;
    // -23 the receive thread could not start.
    int Start(media::FrameSink* window);
    int Stop();
    // 0 sent; -1 beyond the file's end (nothing sent); -11 send failed.
    int Seek(std::uint32_t positionSeconds);
    int SetSpeed(int speed);
    int Resume();
    // 0 when the player started recording into path.
    int StartRecord(const QByteArray& path);

    // Runs on the receive thread when a read failed or a frame could not be taken: the window's
    // play bar goes back to 0 ("00:00/00:00"). The owner posts it to the user-interface thread.
    void SetStreamBrokenHandler(std::function<void()> handler) { m_onBroken = std::move(handler); }

    int PlayerPort() const { return m_port; }
    const nvr::FileInfo& FileInformation() const { return m_info; }
    const QString& FileName() const { return m_fileName; }
    bool IsLinux() const { return m_linux; }
    bool IsFinished() const { return m_finished.load(); }
    bool IsRecording() const { return m_recording; }
    int SavedSpeed() const { return m_savedSpeed; }
    void SetSavedSpeed(int speed) { m_savedSpeed = speed; }
    // Milliseconds for a PC NVR file, seconds for a Linux one.
    std::uint32_t DecodePosition() const { return m_decodePosition.load(); }
    std::uint32_t LastFrameTime() const { return m_lastFrameTime.load(); }
    bool IsSeekPending() const { return m_seekPending.load(); }
    // The window's pause: a closed gate holds the next frame back.
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused.load(); }
    void SetFeedGate(bool open) { m_feedGate = open; }
    bool IsFeedGateOpen() const { return m_feedGate.load(); }
    void SetSingleFrame(bool on) { m_singleFrame = on; }
    bool IsSingleFrame() const { return m_singleFrame.load(); }
    // How many frames the receive thread fed and dropped (a pending seek drops them).
    std::uint64_t FramesFed() const { return m_framesFed.load(); }

    static void OnDecodedFrame(int port, const unsigned char* luma, int lumaSize, int width, int height, int lineSize,
                               QM_FRAME_INFO* info, void* user);

private:
    // Stops what plays and clears the positions: the source is ready for another file.
    bool prepareForFile();
    void receiveThread();
    bool feedFrame(const nvr::FrameHeader& header);
    void waitWhilePlayerIsFull();
    // The receive thread's waits for the player: a stop ends them at once.
    void pauseFor(std::chrono::milliseconds length);
    void closeConnectionAndPlayer();
    void onDecoded(QM_FRAME_INFO* info);

    std::unique_ptr<std::uint8_t[]> m_buffer;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    std::atomic<bool> m_finished{true};
    nvr::FileInfo m_info;
    QString m_fileName;
    QByteArray m_recordPath;
    bool m_recording = false;
    bool m_linux = false;
    int m_savedSpeed = 0;
    std::atomic<bool> m_singleFrame{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_feedGate{true};
    std::atomic<std::uint32_t> m_decodePosition{0};
    std::atomic<bool> m_seekPending{false};
    std::mutex m_positionLock;  // a seek's pending mark and position, and a decoded picture's position
    std::atomic<std::uint32_t> m_lastFrameTime{0};
    std::atomic<std::uint64_t> m_framesFed{0};
    std::function<void()> m_onBroken;
    std::mutex m_sendLock;  // open, start, seek and stop come from the UI thread; keep each message whole
};

}  // namespace quaylet
