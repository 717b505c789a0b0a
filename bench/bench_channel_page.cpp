// The channel page's "apply to all" for the stream type over 1,000 devices with 16 channels each
// (16,000 rows and objects): one UPDATE per row plus the registry lookup of each channel, as the
// page runs it. Baseline in the same run: one plain UPDATE of every row.
#include "bench_registry.h"
#include "config/CChannelInfoDlg.h"

#include <QtWidgets/QComboBox>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

void BM_ApplyStreamTypeToAll(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    CChannelInfoDlg page;
    page.FillLists();
    int streamType = 1;
    for (auto _ : state) {
        streamType = 3 - streamType;  // 1 and 2 by turns, so every row and object changes
        page.Controls().streamType->setCurrentIndex(streamType);
        page.OnApplyStreamTypeToAll();
    }
    state.counters["rows"] = GetQueryRowCount(QStringLiteral("SELECT * FROM [ChannelMng] where StreamType = ?"), {streamType});
}

void BM_PlainUpdate(benchmark::State& state) {
    int streamType = 1;
    for (auto _ : state) {
        streamType = 3 - streamType;
        ExecuteSQL(QStringLiteral("update ChannelMng set StreamType = ?"), {streamType});
    }
}

}  // namespace

BENCHMARK(BM_ApplyStreamTypeToAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUpdate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, kDevices, kChannelsPerDevice); }
