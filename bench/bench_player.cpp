// The player library against FFmpeg's own tools on the same 720p recording, in
// the same run: CPU per stream-second at normal speed into a 640x360 window
// against ffplay; CPU at +4 against "ffmpeg -f null"; a seek to the shown picture
// against "ffmpeg -ss"; and the time from opening a file to its first picture.
//   VANTREL_BENCH_SECONDS (20) sets the recording's length.
#include "bench_recording.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

// Made at the first call and shared by every benchmark until the program ends. PlayCpu first calls
// it before reading the CPU clock, so preparing the recording is not counted as playing.
const Recording720& File() {
    static Recording720 file("bench720.avi", 20);
    return file;
}

// The window every run plays into.
struct BenchWindow : VideoSurface {
    // The same size is given to ffplay with -x and -y, so both sides scale to equal pictures.
    BenchWindow() {
        resize(640, 360);
        show();
    }
};

// The user pointer carries the address of the caller's flag, which is atomic so that it may be set
// from another thread. Messages other than the file's end are ignored.
void EndCallback(int, int message, std::intptr_t, void* user) {
    if (message == QM_MSG_FILE_END) *static_cast<std::atomic<bool>*>(user) = true;
}

// CPU of this process while one port plays the whole file at the given speed.
double PlayCpu(int step, VideoSurface& surface) {
    std::atomic<bool> ended{false};
    int port = 0;
    if (QM_OpenRecFile(File().path.toUtf8().constData(), &port) != 0) return 0;
    // Set before QM_Play, so that the end of even a very short file is not missed.
    QM_SetMSGCallBack(port, &EndCallback, &ended);
    QM_SetSpeed(port, step);
    // Read after the file is open, so only playing is counted.
    const double start = SelfCpuSeconds();
    QM_Play(port, &surface);
    WaitFor([&] { return ended.load(); }, 600000);
    const double cpu = SelfCpuSeconds() - start;
    // The callback is withdrawn before the port is stopped, because it holds the address of a
    // local variable.
    QM_SetMSGCallBack(port, nullptr, nullptr);
    QM_Stop(port);
    QM_CloseRecFile(port);
    return cpu;
}

// A ratio below 1 means less CPU than the tool. It is reported as 0 when the baseline measured
// nothing.
void Report(benchmark::State& state, const char* baselineName, double ours, double baseline) {
    state.counters["ours"] = ours;
    state.counters[baselineName] = baseline;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

// The cost is the growth of the child processes' CPU time, so the tool must have finished before
// the second reading and no other child may end in between.
double ToolCpu(const QString& tool, const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const double start = ChildrenCpuSeconds();
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(tool, args);
    run.waitForFinished(600000);
    return ChildrenCpuSeconds() - start;
}

// Includes starting the process; BM_SeekAndOpen subtracts that part.
double ToolWallMs(const QString& tool, const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess run;
    run.start(tool, args);
    run.waitForFinished(60000);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_PlayNormalSpeed(benchmark::State& state) {
    BenchWindow surface;
    for (auto _ : state) {
        const double ours = PlayCpu(0, surface) / File().seconds;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These SDL drivers let ffplay run without a screen or a sound device.
        environment.insert("SDL_VIDEODRIVER", "offscreen");
        environment.insert("SDL_AUDIODRIVER", "dummy");
        // Without -autoexit ffplay would stay open after the last picture and the wait would run
        // to its limit. The -an option leaves sound out of its cost.
        const double ffplay = ToolCpu("ffplay", {"-v", "quiet", "-autoexit", "-x", "640", "-y", "360", "-an", File().path},
                                      environment) / File().seconds;
        state.SetIterationTime(File().seconds);
        Report(state, "ffplay_cpu_per_s", ours, ffplay);
    }
}

void BM_PlayFastest(benchmark::State& state) {
    BenchWindow surface;
    for (auto _ : state) {
        const double ours = PlayCpu(4, surface);
        const double ffmpeg = ToolCpu("ffmpeg", {"-nostdin", "-v", "quiet", "-i", File().path, "-f", "null", "-"});
        // Step 4 is counted as 16 times normal speed, so a 20-second recording is entered as 1.25
        // seconds. This is a nominal time, not a measured one.
        state.SetIterationTime(File().seconds / 16.0);
        Report(state, "ffmpeg_cpu_s", ours, ffmpeg);
    }
}

// The target is just past the middle, held below the end: 20 seconds give 11, 2 give 1, and 1
// gives 0. Each of five rounds opens the file afresh, and the medians keep one slow round from
// deciding the figure.
void BM_SeekAndOpen(benchmark::State& state) {
    BenchWindow surface;
    // Inside the recording however short it is made: a seek to its end never shows the picture.
    const int target = std::min(File().seconds / 2 + 1, std::max(0, File().seconds - 1));
    for (auto _ : state) {
        std::vector<double> seeks, opens;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            timer.start();
            int port = 0;
            QM_OpenRecFile(File().path.toUtf8().constData(), &port);
            QM_Play(port, &surface);
            // Pausing at once holds the player near the start, so the wait below can find picture
            // 0 still on show.
            QM_Pause(port, 1);
            const bool opened =
                WaitFor([&] { return !surface.currentFrame().isNull() && fixtures::ReadNumber(surface.currentFrame()) == 0; });
            opens.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The seek is timed from here, without the opening before it.
            timer.restart();
            QM_SetPlayTime(port, target);
            // The pictures carry their own numbers, so the wait ends only at the exact one: second
            // 11 begins with picture 11 * kFps.
            const bool sought = WaitFor([&] { return fixtures::ReadNumber(surface.currentFrame()) == target * fixtures::kFps; });
            seeks.push_back(double(timer.nsecsElapsed()) / 1e6);
            QM_Stop(port);
            QM_CloseRecFile(port);
            // With a target of 0 the old picture would otherwise pass for the first picture of the
            // next round.
            surface.clearFrame();
            // Checked after the port is closed, so a failed round leaves nothing open.
            if (!opened || !sought) {
                state.SkipWithError(opened ? "the sought picture was never shown" : "the first picture was never shown");
                return;
            }
            RunFor(20);
        }
        std::vector<double> ffmpegSeeks;
        for (int round = 0; round < 5; ++round) {
            // The same command without -ss costs the start of the process and one decoded picture.
            // Subtracting it leaves the seek: 95 ms less 80 ms gives 15 ms.
            const double start = ToolWallMs("ffmpeg", {"-nostdin", "-v", "quiet", "-i", File().path, "-frames:v", "1", "-f", "null", "-"});
            const double seek = ToolWallMs("ffmpeg", {"-nostdin", "-v", "quiet", "-ss", QString::number(target), "-i",
                                                      File().path, "-frames:v", "1", "-f", "null", "-"});
            ffmpegSeeks.push_back(seek - start);
        }
        state.SetIterationTime(1);
        state.counters["open_to_picture_ms"] = Median(opens);
        state.counters["seek_ms"] = Median(seeks);
        state.counters["ffmpeg_seek_ms"] = Median(ffmpegSeeks);
        // The difference of two short runs can come out at zero or below, and then no ratio is
        // formed.
        state.counters["seek_ratio"] = Median(ffmpegSeeks) > 0 ? Median(seeks) / Median(ffmpegSeeks) : 0;
    }
}

}  // namespace

BENCHMARK(BM_PlayNormalSpeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFastest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekAndOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keeps a platform chosen by the caller, and comes before QApplication, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QM_Initial();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
