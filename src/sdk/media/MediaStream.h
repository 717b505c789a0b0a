#pragma once
// One live connection to a device stream: RTSP over TCP or UDP with the device's
// credentials, read on a thread of its own that no network call blocks past the
// wait time, reconnecting until stopped and reporting its link state through the
// message callback with the caller's user value. It decodes the video, hands the
// latest picture to its sink at the sink's size, records by remuxing and captures
// pictures.
#include "FrameSink.h"
#include "MediaTypes.h"

#include <QtCore/QRect>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace media {

class AccessUnitJoiner;
class AudioDecoder;
class AudioOutput;
class AviRecorder;
class FrameConverter;
class RecordBudgetHold;
class FrameRateGuess;
class IoDeadline;
class StreamStats;
class TalkSender;
class VideoDecoder;

// When the latest connection reached each step on its way to the first picture, in
// microseconds of std::chrono::steady_clock; 0 for a step not reached yet.
// Read by whoever measures start-up (benchmarks, diagnostics); costs one store per step.
struct FirstPictureSteps {
    std::int64_t connecting = 0;    // the connection attempt began
    std::int64_t handshaken = 0;    // DESCRIBE, SETUP and PLAY answered
    std::int64_t decoderOpen = 0;   // decoder opened from the description's parameter sets
    std::int64_t firstPacket = 0;   // first video packet read
    std::int64_t decoded = 0;       // first picture decoded
    std::int64_t converted = 0;     // first picture converted and handed to the sink
};

class MediaStream {
public:
    explicit MediaStream(StreamOptions options);
    ~MediaStream();  // stops and joins the thread
    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;

    void start();
    // As start, but nothing starts once a stop was asked (requestStop, stop): for a start done
    // beside the caller, which may have let the stream go meanwhile. True when the thread started.
    bool startUnlessStopped();
    // Returns at once: the stream is told to stop, its record files are closed beside as for
    // stopRecord, its sound, talk and sink are let go and it reports nothing more. Its thread ends soon after, touching only the stream's own parts; stop() (or the
    // destructor) waits for that. For a caller that must not wait, such as the UI thread.
    void requestStop();
    // Stops and waits for the thread.
    void stop();
    // LINK_OK .. LINK_CLOSED.
    int linkState() const { return m_linkState.load(); }
    const StreamOptions& options() const { return m_options; }

    // Where pictures go; null shows nothing (and converts nothing). The sink must
    // outlive the binding or close its gate (FrameSink does so when it goes).
    void setSink(FrameSink* sink);
    void setDrawCallback(DrawCallback callback);

    // Any thread; the file's creation and close are done beside, in the order asked (AviRecorder).
    // settleMs: the file takes no picture sooner than that from now; the call does not wait.
    bool startRecord(const std::string& path, int seconds, int settleMs = 0);
    void stopRecord();
    bool startRecordAnother(const std::string& path, int seconds);
    void stopRecordAnother();
    bool isRecording() const;

    // Saves the latest picture at its own size, JPEG or BMP by the file's extension,
    // creating missing folders, and reports MSG_PICTURE_CAPTURED once it is whole on
    // disk. kPictureWritten (PictureFile.h); kNoPicture when none has been decoded
    // (pictures are decoded only while a sink is bound); else the error that stopped
    // the write.
    int capturePicture(const std::string& path);
    // False until the first picture is decoded.
    bool bitStreamInfo(BitStreamInfo& info) const;
    FirstPictureSteps firstPictureSteps() const;

    // The part of the picture to show, in picture pixels; none for the whole picture. The rectangle
    // and the parameters apply to a sink the stream converts for; one that converts pictures
    // itself keeps a view for each of its windows.
    void setShowRect(std::optional<QRect> rect);
    void setShowParams(const ShowParams& params);
    // Shows the latest picture again with the current rectangle and parameters, so
    // a zoom takes effect at once even while the picture stands still.
    bool refreshDisplay();
    ShowParams showParams() const;
    // How many pictures the sink may hold back to play uneven arrival evenly
    // (the frame-restore depth); 0 shows each picture at once.
    void setRestoreFrame(int depth);

    // UI thread. Plays the stream's sound; false when there is nothing to play it on.
    bool playAudio();
    void stopAudio();
    bool isAudioOn() const { return m_audioOn.load(); }

    // UI thread. Talk to the device with the microphone (see TalkSender); false
    // when there is no microphone.
    bool startTalk();
    void stopTalk();
    bool isTalkOn() const { return m_talk != nullptr; }

private:
    void run();
    void signalStop();
    // What the caller's side holds: files, sound, talk, sink and the message callback.
    void releaseCallerSide();
    // Runs the options' preparation; true once the connection's options are complete.
    bool prepareConnection();
    bool connect();
    void readLoop();
    void disconnect();
    bool waitBeforeRetry();
    void handleVideo(const AVPacket* packet);
    void decodeVideo(const AVPacket* packet);
    void handleWholePicture(AVPacket* whole);  // records it and frees it
    void handleAudio(const AVPacket* packet);
    void showPicture(const AVFrame* frame);
    void showPictureWith(FrameConverter& converter, const AVFrame* frame);
    bool stillShowsOn(const std::shared_ptr<SinkGate>& gate) const;
    void setLinkState(int state, int message, const std::string& text = {});
    void report(int message, const std::string& text);
    void silenceReports();
    void armDeadline();
    void markStep(std::atomic<std::int64_t>& step);
    static int interruptCallback(void* self);

    const StreamOptions m_options;
    // What the connection uses: the options as the preparation completed them. Written by the
    // stream thread under m_lock; read there freely, elsewhere under m_lock.
    StreamOptions m_connectOptions;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_linkState{LINK_CLOSED};
    std::unique_ptr<IoDeadline> m_deadline;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    // Held while a message is reported, so that once silenced no report is under way or to come;
    // recursive, since a handler may call back into the stream.
    std::recursive_mutex m_reportLock;
    bool m_silenced = false;

    // Stream thread only.
    AVFormatContext* m_input = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    std::unique_ptr<AccessUnitJoiner> m_joiner;
    std::unique_ptr<FrameConverter> m_converter;
    std::int64_t m_lastVideoPts;
    std::unique_ptr<FrameRateGuess> m_rateGuess;

    std::unique_ptr<VideoDecoder> m_decoder;
    // The device's budget for alarm recordings; made before the recorders, so it outlives them.
    std::unique_ptr<RecordBudgetHold> m_alarmBudget;
    std::unique_ptr<AviRecorder> m_recorder;
    std::unique_ptr<AviRecorder> m_anotherRecorder;

    mutable std::mutex m_lock;  // guards what callers set and read
    std::shared_ptr<SinkGate> m_sink;
    DrawCallback m_drawCallback;
    std::optional<QRect> m_showRect;
    ShowParams m_showParams;
    int m_restoreDepth = 0;
    std::unique_ptr<StreamStats> m_stats;
    struct StepTimes {
        std::atomic<std::int64_t> connecting{0}, handshaken{0}, decoderOpen{0}, firstPacket{0}, decoded{0},
            converted{0};
    } m_steps;
    std::string m_connectFailure;  // why the last connect failed (MediaTypes.h); stream thread only

    std::unique_ptr<AudioDecoder> m_audioDecoder;  // stream thread only
    std::atomic<bool> m_audioOn{false};
    std::mutex m_audioLock;  // between the UI thread that swaps the output and the stream thread
    std::unique_ptr<AudioOutput> m_audioOutput;
    std::unique_ptr<TalkSender> m_talk;  // UI thread only
};

}  // namespace media
