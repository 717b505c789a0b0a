// Recording against the simulated device: CPU of remuxing N live streams into AVI
// files, ours against "ffmpeg -i URL -c copy -f avi" and against the floor (libavformat alone in
// this process, see bench_floor.h) in the same run.
//   VANTREL_BENCH_STREAMS (16) and VANTREL_BENCH_SECONDS (5) size the run.
#include "bench_floor.h"
#include "bench_streams.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace bench;
using namespace media;

namespace {

// Each figure is CPU seconds divided by count * seconds, so with the defaults 16 streams over 5 s
// share a divisor of 80 stream seconds. The three measurements run one after the other.
void BM_RecordRemux(benchmark::State& state) {
    const int count = EnvInt("VANTREL_BENCH_STREAMS", 16);
    const int seconds = EnvInt("VANTREL_BENCH_SECONDS", 5);
    SimDevice device(count, "1280x720");
    QTemporaryDir dir;
    for (auto _ : state) {
        double ours = 0;
        {
            // The enclosing block destroys these streams before ffmpeg starts, so the two never
            // pull from the device together.
            std::vector<std::unique_ptr<MediaStream>> streams = StartLinkedStreams(device, count);
            // This second passes before the first CPU reading, which keeps its cost out of the
            // figure.
            RunFor(1000);
            const double start = SelfCpuSeconds();
            for (int i = 0; i < count; ++i)
                streams[std::size_t(i)]->startRecord(dir.filePath(QString("ours%1.avi").arg(i)).toStdString(), 3600);
            RunFor(seconds * 1000);
            for (auto& stream : streams) stream->stopRecord();
            ours = (SelfCpuSeconds() - start) / (count * seconds);
        }
        std::vector<std::string> urls;
        // Device channels count from 1, whereas the file names count from 0.
        for (int i = 1; i <= count; ++i) urls.push_back(device.url(i));
        double ffmpegCpu = 0;
        {
            const double start = ChildrenCpuSeconds();
            std::vector<std::unique_ptr<QProcess>> runs;
            for (int i = 0; i < count; ++i) {
                auto run = std::make_unique<QProcess>();
                // The copy's -t matches our recording time, but its figure also includes process
                // start and connecting, which ours leaves out.
                run->start("ffmpeg", {"-nostdin", "-v", "fatal", "-y", "-rtsp_transport", "tcp", "-i",
                                      QString::fromStdString(urls[std::size_t(i)]), "-c", "copy", "-t",
                                      QString::number(seconds), "-f", "avi",
                                      dir.filePath(QString("ffmpeg%1.avi").arg(i))});
                runs.push_back(std::move(run));
            }
            // All copies are already running side by side; the closing CPU reading has to follow
            // these waits.
            for (auto& run : runs) run->waitForFinished(120000);
            ffmpegCpu = ChildrenCpuSeconds() - start;
        }
        const double ffmpeg = ffmpegCpu / (count * seconds);
        const double floor = RemuxFloorCpuPerStreamSecond(urls, dir.path(), seconds);
        ReportAgainstFfmpegAndFloor(state, count, seconds, ours, ffmpeg, floor);
    }
}

}  // namespace

// One iteration suffices because the body itself records for whole seconds; manual time replaces
// the library's own clock.
BENCHMARK(BM_RecordRemux)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
