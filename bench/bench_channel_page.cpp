// The channel page's "apply to all" for the stream type over 1,000 devices with 16 channels each
// (16,000 rows and objects): one UPDATE per row plus the registry lookup of each channel, as the
// page runs it. Baseline in the same run: one plain UPDATE of every row.
#include "bench_installation.h"
#include "config/CChannelInfoDlg.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

void BM_ApplyStreamTypeToAll(benchmark::State& state) {
    auto cache = std::make_unique<TDeviceCache>();
    SetGlobalDeviceCache(cache.get());
    GetTreeHooks().loggedInUser = [] { return TreeUser{1, 1, 0x7FFF}; };
    TVelTree tree;
    tree.Reload();
    CChannelInfoDlg page;
    page.FillLists();
    int streamType = 1;
    for (auto _ : state) {
        streamType = 3 - streamType;  // 1 and 2 by turns, so every row and object changes
        page.Controls().streamType->setCurrentIndex(streamType);
        page.OnApplyStreamTypeToAll();
    }
    state.counters["rows"] = GetQueryRowCount(QStringLiteral("SELECT * FROM [ChannelMng] where StreamType = ?"), {streamType});
    tree.Clear();
    SetGlobalDeviceCache(nullptr);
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !BuildBenchInstallation(dir, kDevices, kChannelsPerDevice)) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::Shared().Close();
    return 0;
}
