// The preview grid live: N channels of the simulated device played into the first N windows of
// a 16-window grid, against the bare engine (N streams painted into N surfaces of the same size)
// in the same run. CPU per stream-second and resident memory of this process.
//   VANTREL_BENCH_STREAMS (16) and VANTREL_BENCH_SECONDS (5) size the runs.
#include "bench_live_support.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "sdk/media/MediaStream.h"

extern "C" {
#include <libavutil/log.h>
}
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <numeric>

using namespace bench;

namespace {

struct Reading {
    double cpuPerStreamSecond = 0;
    double picturesPerStreamSecond = 0;
    long residentKb = 0;
    bool showing = false;
};

// Lets the pictures flow for a second, then measures `seconds` of them.
template <typename FrameTotal>
Reading Measure(int count, int seconds, FrameTotal frameTotal) {
    Reading r;
    RunFor(1000);
    const int before = frameTotal();
    const double start = SelfCpuSeconds();
    RunFor(seconds * 1000);
    r.cpuPerStreamSecond = (SelfCpuSeconds() - start) / (count * seconds);
    r.picturesPerStreamSecond = double(frameTotal() - before) / (count * seconds);
    r.residentKb = ResidentKb();
    r.showing = true;
    return r;
}

Reading EngineOnly(const SimDevice& device, int count, QSize size, int seconds) {
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    std::vector<std::unique_ptr<media::MediaStream>> streams;
    std::vector<int> frames(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        auto surface = std::make_unique<VideoSurface>();
        surface->resize(size);
        surface->show();
        QObject::connect(surface.get(), &VideoSurface::frameArrived, [&frames, i] { ++frames[std::size_t(i)]; });
        media::StreamOptions options;
        options.waitMs = 60000;
        options.address = "127.0.0.1";
        options.port = device.port();
        options.channelCode = i * 10;
        options.user = "admin";
        options.password = "bench";
        auto stream = std::make_unique<media::MediaStream>(options);
        stream->setSink(surface.get());
        stream->start();
        surfaces.push_back(std::move(surface));
        streams.push_back(std::move(stream));
    }
    auto total = [&] { return std::accumulate(frames.begin(), frames.end(), 0); };
    if (!WaitFor([&] { return std::all_of(frames.begin(), frames.end(), [](int n) { return n > 0; }); }, 120000))
        return {};
    Reading r = Measure(count, seconds, total);
    streams.clear();
    return r;
}

Reading ThroughTheGrid(const SimDevice& device, int count, int seconds, QSize* windowSize) {
    DeviceRecord recorderRow;
    recorderRow.nType = 1;
    recorderRow.Name = QStringLiteral("Bench recorder");
    recorderRow.DevIP = QStringLiteral("127.0.0.1");
    recorderRow.DevPort = device.port();
    recorderRow.LoginName = QStringLiteral("admin");
    recorderRow.LoginPsw = QStringLiteral("bench");
    recorderRow.UniqueID = 5000;
    CDVS recorder(recorderRow);
    std::vector<std::unique_ptr<CChannel>> channels;
    for (int i = 0; i < count; ++i) {
        DeviceRecord row;
        row.ChNo = i + 1;
        row.ID = i + 1;
        row.ChnLinkType = 1;  // straight to the recorder's stream
        row.Name = QStringLiteral("Ch%1").arg(i + 1);
        row.UniqueID = 5001 + i;
        auto channel = std::make_unique<CChannel>(row);
        channel->SetParent(&recorder);
        channels.push_back(std::move(channel));
    }
    GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
    CVideoMngDlg grid;
    grid.resize(1280, 720);
    grid.ChangeLayout(16, 0);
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
    grid.StopAll();
    return r;
}

void BM_GridLive(benchmark::State& state) {
    const int count = std::min(EnvInt("VANTREL_BENCH_STREAMS", 16), 16);
    const int seconds = EnvInt("VANTREL_BENCH_SECONDS", 5);
    SimDevice device(count, "1280x720");
    for (auto _ : state) {
        const long startKb = ResidentKb();
        QSize windowSize;
        const Reading grid = ThroughTheGrid(device, count, seconds, &windowSize);
        const Reading engine = EngineOnly(device, count, windowSize, seconds);
        if (!grid.showing || !engine.showing) {
            state.SkipWithError("streams did not show");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["streams"] = count;
        state.counters["grid_cpu_per_stream_s"] = grid.cpuPerStreamSecond;
        state.counters["engine_cpu_per_stream_s"] = engine.cpuPerStreamSecond;
        state.counters["cpu_ratio"] = engine.cpuPerStreamSecond > 0 ? grid.cpuPerStreamSecond / engine.cpuPerStreamSecond : 0;
        state.counters["grid_fps_per_stream"] = grid.picturesPerStreamSecond;
        state.counters["engine_fps_per_stream"] = engine.picturesPerStreamSecond;
        state.counters["grid_rss_mb"] = double(grid.residentKb - startKb) / 1024.0;
        state.counters["engine_rss_mb"] = double(engine.residentKb - startKb) / 1024.0;
    }
}

}  // namespace

BENCHMARK(BM_GridLive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
