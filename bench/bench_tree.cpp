// Building the live device tree for 1,000 devices with 16 channels each (16,000 channels):
// database rows, device objects in the registry and one tree item per object. Baseline in the
// same run: the registry loader that builds the same objects without a tree. Beside them, the
// remote-playback query panel copying the built live tree.
#include "bench_registry.h"
#include "devices/DeviceGraphLoader.h"
#include "playback/TRemoteRecordQueryDlg.h"

#include <memory>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

void BM_RegistryOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto cache = std::make_unique<TDeviceCache>();
        benchmark::DoNotOptimize(DeviceGraphLoader(*cache).Load());
        state.PauseTiming();  // freeing is not part of loading
        cache.reset();
        state.ResumeTiming();
    }
}

void BM_BuildLiveTree(benchmark::State& state) {
    BenchLiveTree live;
    TVelTree& tree = live.Tree();
    tree.resize(260, 600);
    int items = 0;
    for (auto _ : state) {
        tree.Reload();
        state.PauseTiming();  // handing the objects back is not part of loading
        items = tree.topLevelItem(0) ? tree.topLevelItem(0)->childCount() : 0;
        tree.Clear();
        state.ResumeTiming();
    }
    state.counters["devices"] = items;
}

// The query panel's copy of the live tree: one item per area, device and channel it keeps.
void BM_CopyIntoQueryPanel(benchmark::State& state) {
    BenchLiveTree live;
    TVelTree& tree = live.Tree();
    tree.Reload();
    quaylet::TRemoteRecordQueryDlg panel;
    panel.SetSourceTree(&tree);
    for (auto _ : state) panel.CopyTree();
    int items = 0;
    for (QTreeWidgetItemIterator it(panel.Tree()); *it; ++it) ++items;
    state.counters["items"] = items;
}

}  // namespace

BENCHMARK(BM_CopyIntoQueryPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLiveTree)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, kDevices, kChannelsPerDevice); }
