// Building the live device tree for 1,000 devices with 16 channels each (16,000 channels):
// database rows, device objects in the registry and one tree item per object. Baseline in the
// same run: the registry loader that builds the same objects without a tree.
#include "bench_installation.h"
#include "devices/DeviceGraphLoader.h"
#include "devices/TDeviceCache.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/TGlobal.h"
#include "platform/ProgramDir.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

bool BuildSite(QTemporaryDir& dir) { return BuildBenchInstallation(dir, kDevices, kChannelsPerDevice); }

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
    auto cache = std::make_unique<TDeviceCache>();
    SetGlobalDeviceCache(cache.get());
    GetTreeHooks().loggedInUser = [] { return TreeUser{1, 1, 0x7FFF}; };
    TVelTree tree;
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
    SetGlobalDeviceCache(nullptr);
}

}  // namespace

BENCHMARK(BM_RegistryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLiveTree)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !BuildSite(dir)) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::Shared().Close();
    return 0;
}
