// Live view against the simulated device: CPU per stream-second of decoding and
// painting into small surfaces, time to the first picture and after a reconnect,
// and memory per stream; each against ffmpeg or FFmpeg's defaults in the same run, and the
// decoding against its floor (the bare libraries in this process, see bench_floor.h).
//   VANTREL_BENCH_STREAMS (16) and VANTREL_BENCH_SECONDS (5) size the runs.
#include "bench_floor.h"
#include "bench_streams.h"
#include "platform/VideoSurface.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <numeric>

using namespace bench;
using namespace media;

namespace {

// Each benchmark starts a simulated device, connects streams whose sinks are video surfaces, waits
// until pictures arrive, and then reads processor time, the clock or resident memory. Baselines
// run against the same device, either as ffmpeg processes or with the FFmpeg libraries called
// directly. Results are medians or rates published as counters, since each benchmark is a single
// iteration that does its own repeats. A sink has to outlive the stream that feeds it, which fixes
// the order of declarations and clean-up throughout.
struct LiveView {
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    std::vector<std::unique_ptr<MediaStream>> streams;
    // Pictures received per stream; index i belongs to surfaces[i], streams[i] and channel i + 1.
    // The size is fixed in the constructor because the signal handlers write into it by index.
    std::vector<int> frames;

    LiveView(const SimDevice& device, int count, QSize size) : frames(std::size_t(count), 0) {
        for (int i = 0; i < count; ++i) {
            auto surface = std::make_unique<VideoSurface>();
            surface->resize(size);
            surface->show();
            // Connected before the stream starts, so the first picture is counted. The handler
            // holds this, so a LiveView must stay where it was built.
            QObject::connect(surface.get(), &VideoSurface::frameArrived, [this, i] { ++frames[std::size_t(i)]; });
            auto stream = std::make_unique<MediaStream>(StreamOptionsFor(device, i + 1, kManyStreamsWaitMs));
            stream->setSink(surface.get());
            stream->start();
            surfaces.push_back(std::move(surface));
            streams.push_back(std::move(stream));
        }
    }
    bool allShowing() const {
        return std::all_of(frames.begin(), frames.end(), [](int n) { return n > 0; });
    }
    // Members are destroyed in reverse order, which would take frames away first, while streams
    // still feed surfaces whose handlers write to it. Clearing the streams here ends them while
    // both still exist.
    ~LiveView() { streams.clear(); }
};

void BM_LiveDecodeAndPaint(benchmark::State& state) {
    const int count = EnvInt("VANTREL_BENCH_STREAMS", 16);
    const int seconds = EnvInt("VANTREL_BENCH_SECONDS", 5);
    SimDevice device(count, "1280x720");
    for (auto _ : state) {
        double ours = 0;
        {
            // The inner scope closes all our streams before the baselines start, so the two loads
            // do not overlap.
            LiveView view(device, count, QSize(320, 180));
            if (!WaitFor([&] { return view.allShowing(); }, 120000)) {
                // On a timeout the message gives one pair per channel, such as "0/2 " for a stream
                // without a picture in link state 2, to show which ones hung.
                std::string shown;
                for (std::size_t i = 0; i < view.frames.size(); ++i)
                    shown += std::to_string(view.frames[i]) + "/" + std::to_string(view.streams[i]->linkState()) + " ";
                state.SkipWithError(("streams did not show (frames/link state): " + shown).c_str());
                break;
            }
            // Lets the connections settle for a second, so start-up work stays out of the measured
            // span.
            RunFor(1000);
            const int framesBefore = std::accumulate(view.frames.begin(), view.frames.end(), 0);
            const double start = SelfCpuSeconds();
            RunFor(seconds * 1000);
            // Processor seconds per stream and second of video: 16 streams over 5 seconds make 80
            // stream-seconds, so 20 processor seconds give 0.25.
            ours = (SelfCpuSeconds() - start) / (count * seconds);
            // Only pictures from the measured span count; 2000 of them over 80 stream-seconds are
            // 25 per second and stream.
            const int framesDuring = std::accumulate(view.frames.begin(), view.frames.end(), 0) - framesBefore;
            state.counters["painted_fps_per_stream"] = double(framesDuring) / (count * seconds);
        }
        std::vector<std::string> urls;
        for (int i = 1; i <= count; ++i) urls.push_back(device.url(i));
        // The null output decodes the video and throws the pictures away, so this side neither
        // paints nor encodes. The total is divided by the same stream-seconds as ours.
        const double ffmpegCpu = RunFfmpegs(urls, {"-rtsp_transport", "tcp"},
                                            {"-t", QString::number(seconds), "-f", "null", "-"}, [](auto&) {});
        const double ffmpeg = ffmpegCpu / (count * seconds);
        const double floor = DecodeFloorCpuPerStreamSecond(urls, seconds);
        ReportAgainstFfmpegAndFloor(state, count, seconds, ours, ffmpeg, floor);
    }
}

// FFmpeg's defaults: open, probe the stream's data, decode until a picture.
double FfmpegDefaultFirstPictureMs(const std::string& url) {
    QElapsedTimer timer;
    // Started before the connection is opened, so the result covers connecting, probing and
    // decoding.
    timer.start();
    AVFormatContext* input = nullptr;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "rtsp_transport", "tcp", 0);
    // Stays at -1 when opening or probing fails, or the stream ends before a picture.
    double ms = -1;
    if (avformat_open_input(&input, url.c_str(), nullptr, &settings) >= 0 &&
        avformat_find_stream_info(input, nullptr) >= 0) {
        const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (ms < 0 && av_read_frame(input, packet) >= 0) {
            // The decoder may take several packets before it gives out a picture; receive then
            // fails and the loop feeds it the next one. Packets of other streams are passed over.
            if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0 &&
                avcodec_receive_frame(decoder, frame) >= 0)
                ms = double(timer.nsecsElapsed()) / 1e6;
            // av_read_frame hands out a new reference each time, so the packet has to be released
            // on every turn, used or not.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    // Opening leaves the options it did not use in the dictionary, which still belongs to the
    // caller.
    av_dict_free(&settings);
    avformat_close_input(&input);
    return ms;
}

// Where a first picture's time goes, with the bare libraries set up as our stream sets them up
// (no probing, one decoder thread, slices joined): the RTSP handshake, the first keyframe's
// packet, the decoded picture. What our stream takes beyond their sum is ours.
struct FirstPictureParts {
    // All three count from the same start, so they are cumulative: 20, 35 and 42 mean that 7 ms
    // passed between the keyframe's packet and the picture. A step that was not reached stays at
    // -1.
    double handshakeMs = -1, keyframeMs = -1, decodedMs = -1;
};

FirstPictureParts BareFirstPictureParts(const std::string& url) {
    FirstPictureParts parts;
    QElapsedTimer timer;
    timer.start();
    auto now = [&] { return double(timer.nsecsElapsed()) / 1e6; };
    // Allocated by hand so the no-buffer flag is already set while the input is opened. A failed
    // open frees the context and nulls the pointer, which makes the close at the end harmless.
    AVFormatContext* input = avformat_alloc_context();
    input->flags |= AVFMT_FLAG_NOBUFFER;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "rtsp_transport", "tcp", 0);
    if (avformat_open_input(&input, url.c_str(), nullptr, &settings) >= 0) {
        parts.handshakeMs = now();
        // Goes straight on without avformat_find_stream_info: for RTSP the codec parameters come
        // from the session description read during the open.
        const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
        // Frame threading holds pictures back while its threads fill, so a single thread gives the
        // first one sooner. This and the two flags below must be set before avcodec_open2; the
        // chunks flag allows a packet to carry only part of a frame.
        decoder->thread_count = 1;
        decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
        decoder->flags2 |= AV_CODEC_FLAG2_CHUNKS;
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (parts.decodedMs < 0 && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == video) {
                // Noted when the packet has been read and before it is decoded, so the decoder's
                // share shows up only in decodedMs.
                if (parts.keyframeMs < 0 && (packet->flags & AV_PKT_FLAG_KEY)) parts.keyframeMs = now();
                if (avcodec_send_packet(decoder, packet) >= 0 && avcodec_receive_frame(decoder, frame) >= 0)
                    parts.decodedMs = now();
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    av_dict_free(&settings);
    avformat_close_input(&input);
    return parts;
}

// The steady clock never jumps, and its readings can be subtracted across threads. The step times
// a stream reports have to be on this same clock, because OurFirstPictureSteps subtracts its own
// start from them.
std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A surface that notes when it painted its first picture.
class TimedSurface : public VideoSurface {
public:
    // 0 means that no picture has been painted yet; the first one sets it and later ones leave it
    // alone.
    std::int64_t paintedAt = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        VideoSurface::paintEvent(event);
        // Read after the base class has painted, so the drawing itself is included. Paint events
        // that come before any picture, such as the one for showing the window, do not count.
        if (!paintedAt && !currentFrame().isNull()) paintedAt = SteadyMicros();
    }
};

// Our stream's way to the first picture, each step in ms from start(): the stream's own
// steps (FirstPictureSteps), the hand-over to the window's thread and the paint.
struct OurFirstPicture {
    // Cumulative times like those in FirstPictureParts, with -1 for a step that has no time.
    double handshakeMs = -1, decoderOpenMs = -1, firstPacketMs = -1, decodedMs = -1, convertedMs = -1,
           handedOverMs = -1, paintedMs = -1;
};

OurFirstPicture OurFirstPictureSteps(const SimDevice& device, int channel) {
    TimedSurface surface;
    surface.resize(320, 180);
    surface.show();
    std::int64_t handedOverAt = 0;
    QObject::connect(&surface, &VideoSurface::frameArrived, [&] {
        if (!handedOverAt) handedOverAt = SteadyMicros();
    });
    // Declared after the surface and handedOverAt, so it is destroyed before either of them.
    MediaStream stream(StreamOptionsFor(device, channel));
    stream.setSink(&surface);
    // Taken after the window is shown and the stream is constructed, so neither is part of the
    // figures.
    const std::int64_t started = SteadyMicros();
    stream.start();
    OurFirstPicture result;
    // When the wait runs out, every step is returned as -1.
    if (!WaitFor([&] { return surface.paintedAt != 0; })) return result;
    // Turns microseconds on the steady clock into milliseconds since the start: 1,042,500 against
    // a start of 1,000,000 gives 42.5. A time of 0 means the step was never noted and becomes -1.
    auto since = [&](std::int64_t at) { return at ? double(at - started) / 1000.0 : -1.0; };
    const FirstPictureSteps steps = stream.firstPictureSteps();
    result.handshakeMs = since(steps.handshaken);
    result.decoderOpenMs = since(steps.decoderOpen);
    result.firstPacketMs = since(steps.firstPacket);
    result.decodedMs = since(steps.decoded);
    result.convertedMs = since(steps.converted);
    result.handedOverMs = since(handedOverAt);
    result.paintedMs = since(surface.paintedAt);
    return result;
}

double OurFirstPictureMs(const SimDevice& device, int channel) { return OurFirstPictureSteps(device, channel).paintedMs; }

void BM_FirstPicture(benchmark::State& state) {
    SimDevice device(1, "1280x720");
    // A client stays on, as in a running system, so the device's encoder is up.
    MediaStream keepAlive(StreamOptionsFor(device, 1));
    keepAlive.start();
    WaitFor([&] { return keepAlive.linkState() == LINK_OK; });
    RunFor(1000);
    for (auto _ : state) {
        // Ours and the bare libraries take turns, so both see the same load.
        std::vector<double> ffmpeg, handshake, keyframe, decoded;
        // One series per step. The order of the steps array, of the names below and of ours[6] as
        // the painted time must agree; a step added in one place needs the others changed too.
        std::vector<std::vector<double>> ours(7);
        for (int i = 0; i < 9; ++i) {
            const OurFirstPicture our = OurFirstPictureSteps(device, 1);
            const double steps[] = {our.handshakeMs, our.decoderOpenMs, our.firstPacketMs, our.decodedMs,
                                    our.convertedMs, our.handedOverMs,  our.paintedMs};
            for (std::size_t s = 0; s < ours.size(); ++s) ours[s].push_back(steps[s]);
            const FirstPictureParts bare = BareFirstPictureParts(device.url(1));
            handshake.push_back(bare.handshakeMs);
            keyframe.push_back(bare.keyframeMs);
            decoded.push_back(bare.decodedMs);
        }
        for (int i = 0; i < 5; ++i) ffmpeg.push_back(FfmpegDefaultFirstPictureMs(device.url(1)));
        const double painted = Median(ours[6]);
        // The library expects seconds, while the steps are in milliseconds.
        state.SetIterationTime(painted / 1000);
        const char* names[] = {"ours_handshake_ms", "ours_decoder_open_ms", "ours_first_packet_ms", "ours_decoded_ms",
                               "ours_converted_ms",  "ours_handed_over_ms",  "ours_ms"};
        for (std::size_t s = 0; s < ours.size(); ++s) state.counters[names[s]] = Median(ours[s]);
        state.counters["bare_handshake_ms"] = Median(handshake);
        state.counters["bare_first_keyframe_ms"] = Median(keyframe);
        state.counters["bare_decoded_ms"] = Median(decoded);
        state.counters["ffmpeg_default_ms"] = Median(ffmpeg);
        // A baseline of zero or -1, which is what failed rounds leave, reports a ratio of 0
        // instead of a meaningless one.
        state.counters["ratio_to_bare"] = Median(decoded) > 0 ? painted / Median(decoded) : 0;
        state.counters["ratio"] = Median(ffmpeg) > 0 ? painted / Median(ffmpeg) : 0;
    }
}

void BM_Reconnect(benchmark::State& state) {
    SimDevice device(1, "1280x720");
    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    int frames = 0;
    QObject::connect(&surface, &VideoSurface::frameArrived, [&] { ++frames; });
    MediaStream stream(StreamOptionsFor(device, 1));  // the default wait time
    stream.setSink(&surface);
    stream.start();
    // The stream must have shown a picture once, so that the rounds below measure a return and not
    // a first connection.
    WaitFor([&] { return frames > 0; });
    for (auto _ : state) {
        std::vector<double> back;
        for (int i = 0; i < 5; ++i) {
            device.command("stop 1");
            // The stream has to notice the loss before the channel comes back, or the round would
            // time a connection that never broke.
            WaitFor([&] { return stream.linkState() == LINK_RECONNECTING; });
            RunFor(300);
            device.command("start 1");
            // Reset only now, so pictures counted before the break cannot end the wait below at
            // once. The timer starts after the device has taken the command, and the stream finds
            // its way back without help from here.
            frames = 0;
            QElapsedTimer timer;
            timer.start();
            WaitFor([&] { return frames > 0; });
            back.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Baseline: a fresh connection's first picture on the same device.
        std::vector<double> fresh;
        // The reconnected stream stays open meanwhile, so these connections also meet a device
        // that is already serving the channel.
        for (int i = 0; i < 5; ++i) fresh.push_back(OurFirstPictureMs(device, 1));
        state.SetIterationTime(Median(back) / 1000);
        state.counters["reconnect_ms"] = Median(back);
        state.counters["fresh_connect_ms"] = Median(fresh);
        state.counters["ratio"] = Median(fresh) > 0 ? Median(back) / Median(fresh) : 0;
    }
}

void BM_MemoryPerStream(benchmark::State& state) {
    // At most 8 streams: the default of 16 becomes 8, while a setting of 4 stays 4.
    const int count = std::min(EnvInt("VANTREL_BENCH_STREAMS", 16), 8);
    SimDevice device(count, "1280x720");
    for (auto _ : state) {
        // Read once the device is up and before any stream exists, so the growth is down to the
        // streams and their surfaces.
        const long before = ResidentKb();
        long during = 0;
        {
            LiveView view(device, count, QSize(320, 180));
            WaitFor([&] { return view.allShowing(); }, 120000);
            // Gives buffers two more seconds to fill before the reading, which must happen while
            // the view is still alive.
            RunFor(2000);
            during = ResidentKb();
        }
        long ffmpegKb = 0;
        RunFfmpegs({device.url(1)}, {"-rtsp_transport", "tcp"}, {"-t", "3", "-f", "null", "-"},
                   [&](const std::vector<QString>& pids) { ffmpegKb = ResidentKb(pids.front()); });
        // Kilobytes to megabytes per stream: a growth of 81,920 KB over 8 streams is 10 MB.
        const double perStreamMb = double(during - before) / count / 1024.0;
        // Manual timing needs a value, but memory is the result here, so the reported time is a
        // constant and means nothing.
        state.SetIterationTime(1);
        state.counters["ours_mb_per_stream"] = perStreamMb;
        state.counters["ffmpeg_process_mb"] = double(ffmpegKb) / 1024.0;
        // Back to kilobytes, the unit of ffmpegKb; 0 when the ffmpeg process could not be
        // measured.
        state.counters["ratio"] = ffmpegKb > 0 ? perStreamMb * 1024.0 / double(ffmpegKb) : 0;
    }
}

}  // namespace

// One iteration each, because the library would otherwise repeat the costly device start and
// rounds to reach its minimum time. The time shown is the one passed to SetIterationTime.
BENCHMARK(BM_LiveDecodeAndPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reconnect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerStream)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Keeps FFmpeg's warnings, which repeated connecting and stopping can bring up, out of the
    // results; errors are still printed.
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
