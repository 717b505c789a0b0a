// The preview grid live: N channels of the simulated device played into the first N windows of
// a 16-window grid, and 64 sub streams of four devices in a 64-window grid, each against the bare
// engine (N streams painted into N surfaces of the same size) in the same run. CPU per
// stream-second and resident memory of this process.
//   VANTREL_BENCH_STREAMS (16), VANTREL_BENCH_STREAMS_64 (64) and VANTREL_BENCH_SECONDS (5) size
//   the runs.
#include "bench_streams.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"

extern "C" {
#include <libavutil/log.h>
}
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <numeric>

using namespace bench;

namespace {

// A default Reading doubles as the failure result: showing turns true only at the end of Measure,
// so a run that timed out keeps zeros and false.
struct Reading {
    double cpuPerStreamSecond = 0;
    double picturesPerStreamSecond = 0;
    // An absolute figure for the whole process, so the caller subtracts a reading taken before the
    // run.
    long residentKb = 0;
    bool showing = false;
};

// Lets the pictures flow for a second, then measures `seconds` of them.
template <typename FrameTotal>
Reading Measure(int count, int seconds, FrameTotal frameTotal) {
    // frameTotal must return a running total that never resets, since the picture rate is the
    // difference of two calls. Callers wait until each stream has shown a picture before they come
    // here, so start-up cost stays outside the measured span.
    Reading r;
    RunFor(1000);
    const int before = frameTotal();
    const double start = SelfCpuSeconds();
    RunFor(seconds * 1000);
    // Divides by streams times seconds: 16 streams over 5 seconds give 80 stream-seconds, so 4 CPU
    // seconds spent come out as 0.05.
    r.cpuPerStreamSecond = (SelfCpuSeconds() - start) / (count * seconds);
    r.picturesPerStreamSecond = double(frameTotal() - before) / (count * seconds);
    r.residentKb = ResidentKb();
    r.showing = true;
    return r;
}

// Which device and channel window i shows: 16 channels a device, in device order.
struct Source {
    // Not owned: the devices vector in RunGrid must outlive each list of sources made from it.
    const SimDevice* device;
    int channel;  // 1-based
};

// Index 17 gives the second device (17 / 16 = 1) and its channel 2 (17 % 16 + 1). The devices must
// cover count, rounded up to whole groups of 16, or the index runs past the vector.
std::vector<Source> SourcesOver(const std::vector<std::unique_ptr<SimDevice>>& devices, int count) {
    std::vector<Source> sources;
    for (int i = 0; i < count; ++i) sources.push_back({devices[size_t(i / 16)].get(), i % 16 + 1});
    return sources;
}

// The baseline: each source gets its own MediaStream painting into a bare VideoSurface, without
// windows, channels or recorders. Returns an empty Reading when some surface has no picture after
// 120 seconds.
Reading EngineOnly(const std::vector<Source>& sources, int stream, QSize size, int seconds) {
    const int count = int(sources.size());
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    std::vector<std::unique_ptr<media::MediaStream>> streams;
    std::vector<int> frames(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        auto surface = std::make_unique<VideoSurface>();
        surface->resize(size);
        surface->show();
        // The lambda keeps a reference to frames and an index into it, so the vector gets its full
        // size before the loop and is not resized later. Connecting before start() lets the first
        // picture count too.
        QObject::connect(surface.get(), &VideoSurface::frameArrived, [&frames, i] { ++frames[std::size_t(i)]; });
        const Source& source = sources[size_t(i)];
        auto live = std::make_unique<media::MediaStream>(
            StreamOptionsFor(*source.device, source.channel, kManyStreamsWaitMs, stream));
        live->setSink(surface.get());
        live->start();
        surfaces.push_back(std::move(surface));
        streams.push_back(std::move(live));
    }
    auto total = [&] { return std::accumulate(frames.begin(), frames.end(), 0); };
    // Asks for a picture from each stream rather than a total above zero, because one silent
    // stream would make the division by count misleading.
    if (!WaitFor([&] { return std::all_of(frames.begin(), frames.end(), [](int n) { return n > 0; }); }, 120000))
        return {};
    Reading r = Measure(count, seconds, total);
    // Ends the streams while the surfaces they hold as raw sinks, and the frame counters, still
    // exist.
    streams.clear();
    return r;
}

// Plays the sources through the real grid: builds the recorder and channel objects the windows
// expect, plays channel i in window i, and measures with the same Measure as the baseline.
// windowSize is an output, filled even when the pictures never come.
Reading ThroughTheGrid(const std::vector<Source>& sources, int stream, int layout, int seconds, QSize* windowSize) {
    const int count = int(sources.size());
    // Declared before channels and grid, so it is destroyed after them: channels point at their
    // recorder and windows at their channel through raw pointers.
    std::map<const SimDevice*, std::unique_ptr<CDVS>> recorders;
    std::vector<std::unique_ptr<CChannel>> channels;
    for (int i = 0; i < count; ++i) {
        const SimDevice* device = sources[size_t(i)].device;
        // One recorder per device, made when its first channel turns up; 64 sources over four
        // devices give four. The subscript inserts the empty entry at once, so recorders.size()
        // below already counts it and the first UniqueID is 5100, the next 5200.
        std::unique_ptr<CDVS>& recorder = recorders[device];
        if (!recorder) {
            DeviceRecord recorderRow;
            recorderRow.nType = 1;
            recorderRow.Name = QStringLiteral("Bench recorder");
            recorderRow.DevIP = QStringLiteral("127.0.0.1");
            recorderRow.DevPort = device->port();
            recorderRow.LoginName = QStringLiteral("admin");
            recorderRow.LoginPsw = QStringLiteral("bench");
            recorderRow.UniqueID = 5000 + 100 * int(recorders.size());
            recorder = std::make_unique<CDVS>(recorderRow);
        }
        DeviceRecord row;
        // ChNo repeats from 1 to 16 on each device, while ID and UniqueID follow i and so stay
        // distinct across devices.
        row.ChNo = sources[size_t(i)].channel;
        row.ID = i + 1;
        row.ChnLinkType = 1;  // straight to the recorder's stream
        row.StreamType = stream;
        row.Name = QStringLiteral("Ch%1").arg(i + 1);
        row.UniqueID = 10001 + i;
        auto channel = std::make_unique<CChannel>(row);
        channel->SetParent(recorder.get());
        channels.push_back(std::move(channel));
    }
    // Set before the grid is built, so that a rights question from the windows finds an answer
    // without a logged-in user.
    GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
    CVideoMngDlg grid;
    grid.resize(1280, 720);
    grid.ChangeLayout(layout, 0);
    grid.show();
    std::vector<int> frames(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        CVideoPViewDlg* window = grid.GetWnd(i);
        QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&frames, i] { ++frames[std::size_t(i)]; });
        window->PlayChannel(channels[std::size_t(i)].get());
        window->SetState(5, 1);
    }
    *windowSize = grid.GetWnd(0)->VideoArea()->size();
    auto total = [&] { return std::accumulate(frames.begin(), frames.end(), 0); };
    Reading r;
    if (WaitFor([&] { return std::all_of(frames.begin(), frames.end(), [](int n) { return n > 0; }); }, 120000))
        r = Measure(count, seconds, total);
    // Runs after a timeout as well, and before frames, which the connected lambdas write to, goes
    // out of scope.
    grid.StopAll();
    return r;
}

// count windows of a layout, each its own channel: main streams of one 720p device, or (for
// more than 16) sub streams of 352x288 over as many 16-channel devices as they need.
void RunGrid(benchmark::State& state, int count, int layout) {
    const int seconds = EnvInt("VANTREL_BENCH_SECONDS", 5);
    const bool sub = layout > 16;
    std::vector<std::unique_ptr<SimDevice>> devices;
    // Starts one device per 16 channels, the last taking the rest: 64 gives four of 16, and 20
    // would give one of 16 and one of 4.
    for (int first = 0; first < count; first += 16)
        devices.push_back(std::make_unique<SimDevice>(std::min(16, count - first), sub ? "640x360" : "1280x720"));
    const std::vector<Source> sources = SourcesOver(devices, count);
    const int stream = sub ? 1 : 0;
    for (auto _ : state) {
        const long startKb = ResidentKb();
        QSize windowSize;
        const Reading grid = ThroughTheGrid(sources, stream, layout, seconds, &windowSize);
        const Reading engine = EngineOnly(sources, stream, windowSize, seconds);
        // Both sides must have shown pictures, or the ratio would compare against zeros.
        if (!grid.showing || !engine.showing) {
            state.SkipWithError("streams did not show");
            break;
        }
        // Reports the nominal measured span, since the wall time of the iteration would include
        // logins, connecting and teardown.
        state.SetIterationTime(seconds);
        state.counters["streams"] = count;
        state.counters["grid_cpu_per_stream_s"] = grid.cpuPerStreamSecond;
        state.counters["engine_cpu_per_stream_s"] = engine.cpuPerStreamSecond;
        // Above 1 means the grid costs more CPU than the bare engine; 0 marks a baseline that
        // measured no CPU time.
        state.counters["cpu_ratio"] = engine.cpuPerStreamSecond > 0 ? grid.cpuPerStreamSecond / engine.cpuPerStreamSecond : 0;
        state.counters["grid_fps_per_stream"] = grid.picturesPerStreamSecond;
        state.counters["engine_fps_per_stream"] = engine.picturesPerStreamSecond;
        state.counters["grid_rss_mb"] = double(grid.residentKb - startKb) / 1024.0;
        state.counters["engine_rss_mb"] = double(engine.residentKb - startKb) / 1024.0;
        // CPU seconds per second for the whole grid: 0.05 per stream times 16 streams is 0.8 of a
        // core.
        state.counters["grid_cpu_cores"] = grid.cpuPerStreamSecond * count;
        state.counters["grid_mb_per_window"] = double(grid.residentKb - startKb) / 1024.0 / count;
    }
}

void BM_GridLive(benchmark::State& state) { RunGrid(state, std::min(EnvInt("VANTREL_BENCH_STREAMS", 16), 16), 16); }

// The grid an operator of a large site runs: 64 windows on sub streams.
void BM_GridLive64Sub(benchmark::State& state) {
    // The lower bound of 17 keeps at least two devices in play; the upper one matches the 64
    // windows there are to fill.
    RunGrid(state, std::clamp(EnvInt("VANTREL_BENCH_STREAMS_64", 64), 17, 64), 64);
}

}  // namespace

// UseManualTime takes the time from SetIterationTime, and Iterations(1) stops the library from
// repeating a run that already lasts seconds per side.
BENCHMARK(BM_GridLive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLive64Sub)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so the default has to be in the
    // environment before that. A value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
