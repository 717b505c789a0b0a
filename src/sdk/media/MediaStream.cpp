#include "MediaStream.h"

#include "AccessUnitJoiner.h"
#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AviRecorder.h"
#include "FfmpegLog.h"
#include "FrameConverter.h"
#include "FrameRateGuess.h"
#include "IoDeadline.h"
#include "PictureFile.h"
#include "RecordBudget.h"
#include "RtspUrl.h"
#include "StreamStats.h"
#include "TalkSender.h"
#include "VideoDecoder.h"
#include "platform/Trace.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <chrono>

namespace media {

namespace {

std::int64_t NowMs() { return IoDeadline::nowMs(); }

// Why opening the device's stream failed, in the words of MSG_LINK_FAILED; empty when the error
// says nothing an operator could act on.
const char* LinkFailureOf(int openError) {
    switch (openError) {
    case AVERROR(ECONNREFUSED): return kLinkFailedRefused;
    // The RTSP answers 401 and 403 arrive as these.
    case AVERROR(EACCES):
    case AVERROR(EPERM):
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN: return kLinkFailedLogin;
    // A device that never answered: the wait ran out (the interrupt), or no route led to it.
    case AVERROR_EXIT:
    case AVERROR(ETIMEDOUT):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH): return kLinkFailedNoAnswer;
    default: return "";
    }
}

}  // namespace

MediaStream::MediaStream(StreamOptions options)
    : m_options(std::move(options)),
      m_connectOptions(m_options),
      m_deadline(std::make_unique<IoDeadline>()),
      m_lastVideoPts(AV_NOPTS_VALUE),
      m_rateGuess(std::make_unique<FrameRateGuess>()),
      m_decoder(std::make_unique<VideoDecoder>()),
      m_stats(std::make_unique<StreamStats>()),
      m_audioDecoder(std::make_unique<AudioDecoder>(AudioOutput::kSampleRate, AudioOutput::kChannels)) {
    InstallFfmpegLogFilter();
    auto reporter = [this](int message, const std::string& text) { report(message, text); };
    m_recorder = std::make_unique<AviRecorder>(MSG_RECORD_BEGIN, MSG_RECORD_PACKET_FINISH, MSG_RECORD_WRITE_ERROR,
                                               reporter);
    m_anotherRecorder = std::make_unique<AviRecorder>(MSG_RECORD_BEGIN_ANOTHER, MSG_RECORD_PACKET_FINISH_ANOTHER,
                                                      MSG_RECORD_WRITE_ERROR_ANOTHER, reporter);
    // The device as the program names it: a recorder's channels share their recorder's budget.
    m_alarmBudget = std::make_unique<RecordBudgetHold>(m_options.address + ':' + std::to_string(m_options.port));
    m_anotherRecorder->setBudget(&m_alarmBudget->budget());
}

MediaStream::~MediaStream() { stop(); }

void MediaStream::start() {
    if (m_thread.joinable()) return;
    m_stopping = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_reportLock);
        m_silenced = false;
    }
    m_thread = std::thread([this] { run(); });
}

bool MediaStream::startUnlessStopped() {
    // Under the lock signalStop takes: a stop asked at the same time either comes first and
    // nothing starts, or comes after and ends the thread started here.
    std::lock_guard<std::mutex> guard(m_waitLock);
    if (m_stopping || m_thread.joinable()) return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void MediaStream::signalStop() {
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_stopping = true;  // the interrupt callback ends any network wait
    }
    m_wake.notify_all();
}

void MediaStream::releaseCallerSide() {
    m_recorder->stop();
    m_anotherRecorder->stop();
    stopAudio();
    stopTalk();
    setSink(nullptr);
    silenceReports();
}

void MediaStream::requestStop() {
    signalStop();
    // FFmpeg sees the stop only at its next interrupt poll; until the thread has ended, nothing
    // of the caller's may still be reached from it.
    releaseCallerSide();
}

void MediaStream::stop() {
    signalStop();
    // Joined first, so that the last picture of a link still goes into its file.
    if (m_thread.joinable()) m_thread.join();
    releaseCallerSide();
}

void MediaStream::report(int message, const std::string& text) {
    if (!m_options.callback) return;
    std::lock_guard<std::recursive_mutex> guard(m_reportLock);
    if (!m_silenced) m_options.callback(message, text, m_options.userValue);
}

void MediaStream::silenceReports() {
    std::lock_guard<std::recursive_mutex> guard(m_reportLock);
    m_silenced = true;
}

void MediaStream::setLinkState(int state, int message, const std::string& text) {
    if (m_linkState.exchange(state) == state) return;
    report(message, text);
}

void MediaStream::armDeadline() { m_deadline->arm(m_options.waitMs); }

void MediaStream::markStep(std::atomic<std::int64_t>& step) {
    std::int64_t unset = 0;
    if (step.load(std::memory_order_relaxed) != unset) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    step.compare_exchange_strong(unset, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

FirstPictureSteps MediaStream::firstPictureSteps() const {
    FirstPictureSteps steps;
    steps.connecting = m_steps.connecting;
    steps.handshaken = m_steps.handshaken;
    steps.decoderOpen = m_steps.decoderOpen;
    steps.firstPacket = m_steps.firstPacket;
    steps.decoded = m_steps.decoded;
    steps.converted = m_steps.converted;
    return steps;
}

int MediaStream::interruptCallback(void* opaque) {
    auto* self = static_cast<MediaStream*>(opaque);
    return self->m_stopping.load() || self->m_deadline->passed() ? 1 : 0;
}

void MediaStream::run() {
    setLinkState(LINK_CONNECTING, MSG_LINK_CONNECTING);
    bool everLinked = false;
    bool prepared = !m_options.prepare;
    while (!m_stopping) {
        if (!prepared && !(prepared = prepareConnection())) {
            if (!everLinked && !m_stopping) setLinkState(LINK_FAILED, MSG_LINK_FAILED, kLinkFailedAskingFirst);
        } else if (connect()) {
            everLinked = true;
            setLinkState(LINK_OK, MSG_LINK_OK);
            readLoop();
            disconnect();
            if (m_stopping) break;
            VTRACE("stream lost: %s", BuildRtspUrlForTrace(m_connectOptions.address, m_connectOptions.port,
                                                           m_connectOptions.channelCode, m_connectOptions.pathPrefix)
                                          .c_str());
            setLinkState(LINK_RECONNECTING, MSG_LINK_RECONNECT);
        } else {
            disconnect();
            // A stop ends an attempt under way; that is no failure to report.
            if (!everLinked && !m_stopping) setLinkState(LINK_FAILED, MSG_LINK_FAILED, m_connectFailure);
        }
        if (!waitBeforeRetry()) break;
    }
    m_linkState = LINK_CLOSED;
}

bool MediaStream::prepareConnection() {
    StreamOptions completed = m_options;
    if (!m_options.prepare(completed, [this] { return m_stopping.load(); })) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_connectOptions = std::move(completed);
    return true;
}

bool MediaStream::waitBeforeRetry() {
    std::unique_lock<std::mutex> wait(m_waitLock);
    m_wake.wait_for(wait, std::chrono::milliseconds(m_options.retryDelayMs), [this] { return m_stopping.load(); });
    return !m_stopping;
}

bool MediaStream::connect() {
    for (auto* step : {&m_steps.connecting, &m_steps.handshaken, &m_steps.decoderOpen, &m_steps.firstPacket,
                       &m_steps.decoded, &m_steps.converted})
        step->store(0);
    markStep(m_steps.connecting);
    m_input = avformat_alloc_context();
    if (!m_input) return false;
    m_input->interrupt_callback.callback = &MediaStream::interruptCallback;
    m_input->interrupt_callback.opaque = this;
    // The stream description names every codec and carries the H.264 parameter
    // sets, so nothing is probed from the data: the first picture shows as soon
    // as its keyframe arrives.
    m_input->flags |= AVFMT_FLAG_NOBUFFER;
    AVDictionary* settings = nullptr;
    const StreamOptions& target = m_connectOptions;
    av_dict_set(&settings, "rtsp_transport", target.transport == Transport::Udp ? "udp" : "tcp", 0);
    av_dict_set_int(&settings, "timeout", std::int64_t(target.waitMs > 0 ? target.waitMs : 5000) * 1000, 0);
    av_dict_set(&settings, "max_delay", "200000", 0);
    // The URL is ours, but its parts come from the device list: only the device's RTSP and the
    // transports it negotiates may be opened.
    av_dict_set(&settings, "protocol_whitelist", "rtsp,rtp,udp,tcp", 0);
    const std::string url =
        BuildRtspUrl(target.address, target.port, target.channelCode, target.user, target.password, target.pathPrefix);
    armDeadline();
    m_connectFailure.clear();
    const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &settings);
    av_dict_free(&settings);
    if (opened < 0) {  // avformat_open_input freed the context
        m_connectFailure = LinkFailureOf(opened);
        return false;
    }
    markStep(m_steps.handshaken);

    m_videoIndex = av_find_best_stream(m_input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioIndex = av_find_best_stream(m_input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_videoIndex < 0) {
        m_connectFailure = kLinkFailedNoVideo;
        return false;
    }
    // The decoder takes whole pictures, as the joiner hands them on.
    if (!m_decoder->open(m_input->streams[m_videoIndex]->codecpar)) return false;
    markStep(m_steps.decoderOpen);
    for (unsigned i = 0; i < m_input->nb_streams; ++i)
        if (int(i) != m_videoIndex && int(i) != m_audioIndex) m_input->streams[i]->discard = AVDISCARD_ALL;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stats->reset();
    }
    const AVCodecID codec = m_input->streams[m_videoIndex]->codecpar->codec_id;
    std::optional<AnnexBCodec> sliceSyntax;
    if (codec == AV_CODEC_ID_H264) sliceSyntax = AnnexBCodec::H264;
    if (codec == AV_CODEC_ID_HEVC) sliceSyntax = AnnexBCodec::Hevc;
    // FFmpeg would join the units of an H.264 or H.265 picture itself, in a buffer without a
    // bound, before handing it on: a picture that never ends would take all memory there. The
    // joiner gathers them instead, up to its bound, and tells the key frames; nothing is filled in
    // from the pictures FFmpeg no longer sees (times come as the RTP packets carry them). Other
    // codecs come a picture a packet from their RTP depacketizer, key frames marked.
    if (sliceSyntax) m_input->flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    m_joiner = std::make_unique<AccessUnitJoiner>(sliceSyntax);
    m_converter = std::make_unique<FrameConverter>();
    m_lastVideoPts = AV_NOPTS_VALUE;
    m_rateGuess->reset();
    return true;
}

void MediaStream::disconnect() {
    if (m_joiner && m_input) {
        // The last picture of a lost link still belongs to the recording.
        if (AVPacket* last = m_joiner->flush()) handleWholePicture(last);
    }
    m_joiner.reset();
    m_decoder->close();
    m_audioDecoder->close();
    if (m_input) avformat_close_input(&m_input);
    m_videoIndex = m_audioIndex = -1;
}

void MediaStream::readLoop() {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return;
    while (!m_stopping) {
        armDeadline();
        if (av_read_frame(m_input, packet) < 0) break;
        if (packet->stream_index == m_videoIndex) handleVideo(packet);
        else if (packet->stream_index == m_audioIndex) handleAudio(packet);
        av_packet_unref(packet);
        // A stream that sent a picture larger than any camera's is broken or hostile: what it
        // sends next cannot be trusted to end either, so it starts over.
        if (m_joiner->droppedOversized()) {
            VTRACE("picture over %d bytes dropped, stream restarts", AccessUnitJoiner::kMaxPictureBytes);
            break;
        }
    }
    av_packet_free(&packet);
}

void MediaStream::handleVideo(const AVPacket* packet) {
    markStep(m_steps.firstPacket);
    const bool newFrame = packet->pts != AV_NOPTS_VALUE && packet->pts != m_lastVideoPts;
    if (newFrame) m_lastVideoPts = packet->pts;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stats->addPacket(NowMs(), packet->size, newFrame);
    }
    // A picture is known whole only when the next one begins.
    if (AVPacket* whole = m_joiner->push(packet)) handleWholePicture(whole);
}

void MediaStream::decodeVideo(const AVPacket* packet) {
    // A stream with no window to show it in (a record-only connection) decodes nothing.
    bool wanted;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        wanted = m_sink != nullptr;
    }
    m_decoder->decode(packet, wanted, [this](const AVFrame* frame) {
        markStep(m_steps.decoded);
        showPicture(frame);
    });
}

void MediaStream::handleWholePicture(AVPacket* whole) {
    decodeVideo(whole);
    const AVStream* stream = m_input->streams[m_videoIndex];
    const double seconds = whole->pts == AV_NOPTS_VALUE ? 0 : whole->pts * av_q2d(stream->time_base);
    AviStreams layout;
    layout.video = stream->codecpar;
    layout.width = m_decoder->width();
    layout.height = m_decoder->height();
    m_rateGuess->addPictureTime(seconds);
    layout.fps = m_decoder->declaredFps();
    if (layout.fps <= 0) layout.fps = m_rateGuess->fps();
    if (layout.fps <= 0) layout.fps = 25;
    layout.audio = m_audioIndex >= 0 ? m_input->streams[m_audioIndex]->codecpar : nullptr;
    m_recorder->addVideo(whole, seconds, layout);
    m_anotherRecorder->addVideo(whole, seconds, layout);
    av_packet_free(&whole);
}

void MediaStream::handleAudio(const AVPacket* packet) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stats->addPacket(NowMs(), packet->size, false);
    }
    m_recorder->addAudio(packet);
    m_anotherRecorder->addAudio(packet);
    if (!m_audioOn) return;
    if (!m_audioDecoder->isOpen() && !m_audioDecoder->open(m_input->streams[m_audioIndex]->codecpar)) return;
    const std::vector<std::int16_t>& samples = m_audioDecoder->decode(packet);
    if (samples.empty()) return;
    std::lock_guard<std::mutex> guard(m_audioLock);
    if (m_audioOutput) m_audioOutput->write(samples.data(), int(samples.size() / AudioOutput::kChannels));
}

void MediaStream::showPicture(const AVFrame* frame) { showPictureWith(*m_converter, frame); }

bool MediaStream::refreshDisplay() {
    AVFrame* frame = m_decoder->latestFrame();
    if (!frame) return false;
    FrameConverter converter;  // the stream thread's own converter stays its own
    showPictureWith(converter, frame);
    av_frame_free(&frame);
    return true;
}

void MediaStream::showPictureWith(FrameConverter& converter, const AVFrame* frame) {
    std::shared_ptr<SinkGate> gate;
    std::optional<QRect> showRect;
    ShowParams params;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        gate = m_sink;
        showRect = m_showRect;
        params = m_showParams;
    }
    if (!gate) return;
    QSize size;
    bool sinkConverts = false;
    gate->with([&](FrameSink& sink) {
        sinkConverts = sink.convertsPictures();
        size = sink.frameSize();
    });
    if (sinkConverts) {
        gate->with([&](FrameSink& sink) {
            if (stillShowsOn(gate)) sink.presentDecoded(frame);
        });
        markStep(m_steps.converted);
        return;
    }
    if (size.isEmpty()) return;  // not shown: not converted
    QImage picture = converter.convert(frame, size, showRect, params);
    if (picture.isNull()) return;
    // The window may have let the stream go while the picture was being converted (a stop no
    // longer waits for this thread): it was told to forget the stream's picture then, and a
    // picture handed over after that would stay there under its next channel's state text.
    gate->with([&](FrameSink& sink) {
        if (stillShowsOn(gate)) sink.presentFrame(picture);
    });
    markStep(m_steps.converted);
}

bool MediaStream::stillShowsOn(const std::shared_ptr<SinkGate>& gate) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sink == gate;
}

void MediaStream::setSink(FrameSink* sink) {
    std::shared_ptr<SinkGate> old;
    DrawCallback callback;
    int depth = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = std::move(m_sink);
        m_sink = sink ? sink->gate() : nullptr;
        callback = m_drawCallback;
        depth = m_restoreDepth;
    }
    if (old && old != (sink ? sink->gate() : nullptr))
        old->with([](FrameSink& previous) {
            previous.setDrawCallback(nullptr);
            previous.clearFrame();
        });
    if (sink) {
        sink->setDrawCallback(callback);
        sink->setRestoreDepth(depth);
    }
}

void MediaStream::setDrawCallback(DrawCallback callback) {
    std::shared_ptr<SinkGate> gate;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_drawCallback = callback;
        gate = m_sink;
    }
    if (gate) gate->with([&](FrameSink& sink) { sink.setDrawCallback(callback); });
}

bool MediaStream::startRecord(const std::string& path, int seconds, int settleMs) {
    return m_recorder->start(path, seconds, settleMs);
}
void MediaStream::stopRecord() { m_recorder->stop(); }
bool MediaStream::startRecordAnother(const std::string& path, int seconds) {
    return m_anotherRecorder->start(path, seconds);
}
void MediaStream::stopRecordAnother() { m_anotherRecorder->stop(); }
bool MediaStream::isRecording() const { return m_recorder->isRecording(); }

int MediaStream::capturePicture(const std::string& path) {
    AVFrame* frame = m_decoder->latestFrame();
    if (!frame || path.empty()) {
        av_frame_free(&frame);
        return kNoPicture;
    }
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    const int written = WritePictureFile(frame, path);
    av_frame_free(&frame);
    if (written == kPictureWritten) report(MSG_PICTURE_CAPTURED, path);
    return written;
}

bool MediaStream::bitStreamInfo(BitStreamInfo& info) const {
    info.width = m_decoder->width();
    info.height = m_decoder->height();
    std::lock_guard<std::mutex> guard(m_lock);
    const std::int64_t now = NowMs();
    info.kbps = m_stats->kbps(now);
    info.fps = m_stats->fps(now);
    return info.width > 0 && info.height > 0;
}

void MediaStream::setShowRect(std::optional<QRect> rect) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_showRect = rect;
}

void MediaStream::setShowParams(const ShowParams& params) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_showParams = params;
}

ShowParams MediaStream::showParams() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_showParams;
}

void MediaStream::setRestoreFrame(int depth) {
    std::shared_ptr<SinkGate> gate;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_restoreDepth = depth < 0 ? 0 : depth;
        depth = m_restoreDepth;
        gate = m_sink;
    }
    if (gate) gate->with([&](FrameSink& sink) { sink.setRestoreDepth(depth); });
}

bool MediaStream::playAudio() {
    if (m_audioOn) return true;
    std::unique_ptr<AudioOutput> output = CreateAudioOutput();
    if (!output || !output->start()) return false;
    {
        std::lock_guard<std::mutex> guard(m_audioLock);
        m_audioOutput = std::move(output);
    }
    m_audioOn = true;
    return true;
}

void MediaStream::stopAudio() {
    m_audioOn = false;
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard<std::mutex> guard(m_audioLock);
        output = std::move(m_audioOutput);
    }
    // The output goes here, on the caller's thread, where it was made.
}

bool MediaStream::startTalk() {
    if (m_talk) return true;
    StreamOptions target;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        target = m_connectOptions;
    }
    auto talk = std::make_unique<TalkSender>(target);
    if (!talk->start()) return false;
    m_talk = std::move(talk);
    return true;
}

void MediaStream::stopTalk() { m_talk.reset(); }

}  // namespace media
