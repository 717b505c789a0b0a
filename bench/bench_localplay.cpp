// The record time bar repaints on every mouse move (its hover time follows the mouse): one
// whole paint with four rows of 288 recordings (a day of five-minute files per window) against
// the same paint of the empty bar.
#include "localplay/CVideoRecordTimeCtrl.h"

#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace {

_recfile_info_t FiveMinutes(int index) {
    _recfile_info_t f;
    f.colour = 0xFFA346;
    const int start = index * 300;
    const int end = start + 299;
    f.detail.start = {2026, 12, 14, std::uint8_t(start / 3600), std::uint8_t(start / 60 % 60), std::uint8_t(start % 60)};
    f.detail.end = {2026, 12, 14, std::uint8_t(end / 3600), std::uint8_t(end / 60 % 60), std::uint8_t(end % 60)};
    return f;
}

void Repaint(benchmark::State& state, int filesPerRow, int level) {
    CVideoRecordTimeCtrl bar(nullptr, 1);
    bar.resize(1720, 140);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < filesPerRow; ++i) bar.AddWndRecTimeRgn(row, FiveMinutes(i));
    for (int i = 0; i < level; ++i) bar.ZoomStep(0);
    for (int row = 0; row < 4; ++row) bar.SetMarkerActive(row, true, false);
    for (auto _ : state) benchmark::DoNotOptimize(bar.Render());
}

void BM_TimeBar_Empty(benchmark::State& state) { Repaint(state, 0, int(state.range(0))); }
void BM_TimeBar_4x288(benchmark::State& state) { Repaint(state, 288, int(state.range(0))); }
BENCHMARK(BM_TimeBar_Empty)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeBar_4x288)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
