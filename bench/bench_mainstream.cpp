// A preview window in its main-stream view (sub preview kept, plus the main stream) against
// ffmpeg decoding the same two RTSP streams side by side, as CPU per stream-second; and painting
// a window at zoom step 6 against step 0 on the same stream. VANTREL_BENCH_SECONDS (5) sizes
// the runs.
#include "bench_live_support.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewSurface.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

int Seconds() {
    const QByteArray value = qgetenv("VANTREL_BENCH_SECONDS");
    return value.isEmpty() ? 5 : value.toInt();
}

// A 4-window grid whose window 0 plays channel 1 of the simulated camera on its sub stream.
struct PlayingWindow {
    // Only sets the scene: nothing plays until Play is called, so a caller can still change the
    // stream type first.
    explicit PlayingWindow(const SimDevice& device) {
        DeviceRecord cameraRow;
        cameraRow.nType = 4;
        cameraRow.DevIP = QStringLiteral("127.0.0.1");
        cameraRow.DevPort = device.port();
        cameraRow.LoginName = QStringLiteral("admin");
        cameraRow.LoginPsw = QStringLiteral("bench");
        camera = std::make_unique<CIPCamera>(cameraRow);
        DeviceRecord channelRow;
        channelRow.ChNo = 1;
        channelRow.StreamType = 1;
        channelRow.ProtocolType = 1;
        channel = std::make_unique<CChannel>(channelRow);
        channel->SetParent(camera.get());
        grid.resize(1280, 720);
        grid.ChangeLayout(4, 0);
        grid.show();
        // The grid owns this window; the pointer is good for as long as the grid lives.
        window = grid.GetWnd(0);
        // Both areas add to one counter, so frames is the total of sub preview and main-stream
        // pictures.
        QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [this] { ++frames; });
        QObject::connect(window->MainStreamArea(), &VideoSurface::frameArrived, [this] { ++frames; });
    }
    // Playback stops while the channel and the camera still exist, since members are destroyed
    // after this body.
    ~PlayingWindow() { grid.StopAll(); }
    // Succeeds only once the link state is 1 and a picture has arrived, waiting up to 60 seconds,
    // so measurements never begin on an empty window.
    bool Play() {
        if (window->PlayChannel(channel.get()) != 1) return false;
        if (!WaitFor([&] { return channel->GetLinkState() == 1 && frames > 0; }, 60000)) return false;
        window->SetState(5, 1);
        return true;
    }
    // sendEvent delivers the event before it returns, so it can live on the stack. The switch to
    // the main stream may take longer, and the caller waits for it.
    void DoubleClick() {
        const QPoint local = window->VideoArea()->geometry().center();
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(local), QPointF(window->mapToGlobal(local)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    // CPU seconds of this process over the run, and the pictures painted meanwhile.
    double CpuOver(int seconds, int* painted = nullptr) {
        // One unmeasured second keeps the cost of starting a stream or changing the zoom out of
        // the figure.
        RunFor(1000);
        const int before = frames;
        const double start = SelfCpuSeconds();
        RunFor(seconds * 1000);
        if (painted) *painted = frames - before;
        return SelfCpuSeconds() - start;
    }

    // Members are destroyed in reverse order: the grid first, then the channel it plays, then the
    // camera the channel points to as its parent. Keep this order.
    std::unique_ptr<CIPCamera> camera;
    std::unique_ptr<CChannel> channel;
    CVideoMngDlg grid;
    CVideoPViewDlg* window = nullptr;
    int frames = 0;
};

// The addresses of the two streams differ only in their last character.
std::string SubUrl(const SimDevice& device) {
    std::string url = device.url(1);
    url.back() = '1';
    return url;
}

void BM_MainStreamView(benchmark::State& state) {
    const int seconds = Seconds();
    SimDevice device(1, "1280x720");
    for (auto _ : state) {
        double ours = 0;
        {
            // The inner block ends the window's playback before ffmpeg starts, so the two do not
            // compete for the processor.
            PlayingWindow view(device);
            if (!view.Play()) {
                state.SkipWithError("the sub stream did not show");
                break;
            }
            view.DoubleClick();
            // The run must not start earlier, because the division below counts two streams.
            if (!WaitFor([&] { return view.window->IsMainStreamShown() != 0; }, 60000)) {
                state.SkipWithError("the main stream did not show");
                break;
            }
            // With 5 seconds and two streams, 2 CPU seconds come to 0.2 per stream-second.
            ours = view.CpuOver(seconds) / (2 * seconds);
        }
        const double ffmpegCpu = RunFfmpegs({device.url(1), SubUrl(device)}, {"-rtsp_transport", "tcp"},
                                            {"-t", QString::number(seconds), "-f", "null", "-"}, [](auto&) {});
        const double ffmpeg = ffmpegCpu / (2 * seconds);
        // The reported time is just the nominal length of the run; the results are in the
        // counters.
        state.SetIterationTime(seconds);
        state.counters["ours_cpu_per_stream_s"] = ours;
        state.counters["ffmpeg_cpu_per_stream_s"] = ffmpeg;
        state.counters["ratio"] = ffmpeg > 0 ? ours / ffmpeg : 0;
    }
}

// Both zoom steps are measured on one window and one connection, so the zoom is the only thing
// changed between them.
void BM_ZoomedPainting(benchmark::State& state) {
    const int seconds = Seconds();
    SimDevice device(1, "1280x720");
    for (auto _ : state) {
        PlayingWindow view(device);
        view.channel->SetStreamType(0);  // the 1280 x 720 stream, where zoom crops the most
        if (!view.Play()) {
            state.SkipWithError("the stream did not show");
            break;
        }
        int wholeFrames = 0, zoomedFrames = 0;
        const double whole = view.CpuOver(seconds, &wholeFrames);
        view.window->ApplyZoom(6);
        const double zoomed = view.CpuOver(seconds, &zoomedFrames);
        state.SetIterationTime(seconds);
        // The CPU figures are totals for the run, not per picture. Compare the frame counters
        // before reading the ratio: it is even-handed only if both runs painted about as many.
        state.counters["step0_cpu_s"] = whole;
        state.counters["step6_cpu_s"] = zoomed;
        state.counters["step0_frames"] = wholeFrames;
        state.counters["step6_frames"] = zoomedFrames;
        state.counters["ratio"] = whole > 0 ? zoomed / whole : 0;
    }
}

}  // namespace

// UseManualTime makes the library take the value from SetIterationTime, and one iteration is
// enough because each already runs for whole seconds.
BENCHMARK(BM_MainStreamView)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomedPainting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt reads this when the application object is built, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // These fixed answers are in place before a benchmark builds its window: the user holds
    // kLiveViewRight, and a double click asks for the main stream, which BM_MainStreamView waits
    // for.
    GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
    GetLiveViewHooks().mainStreamOnDbClick = [] { return true; };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
