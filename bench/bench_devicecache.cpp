// Loading an installation of 1,000 devices with 16 channels each (16,000 channels) from the
// configuration database into the device registry. Baseline: reading the same rows from
// the database without building objects, in the same run.
#include "bench_installation.h"
#include "devices/CChannel.h"
#include "devices/DeviceGraphLoader.h"
#include "devices/TDeviceCache.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "platform/ProgramDir.h"

#include <QtCore/QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

int RowCount(const char* sql) {
    Recordset rows = OpenRecordset(QLatin1String(sql));
    return rows.RowCount();
}

void BM_ReadRowsOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(RowCount("SELECT * FROM [AreaMng] order by AreaID"));
        benchmark::DoNotOptimize(RowCount("SELECT * FROM [ChannelMng] order by DevID, ChNo, ChannelID"));
        benchmark::DoNotOptimize(RowCount("SELECT * FROM [DevMng] order by DevID"));
    }
}

// Making and freeing the 17,000 objects alone, without the database.
void BM_MakeObjectsOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<CChannel>> objects;
        objects.reserve(kDevices * (kChannelsPerDevice + 1));
        DeviceRecord record;
        record.Name = QStringLiteral("DVR ch");
        for (int i = 0; i < kDevices * (kChannelsPerDevice + 1); ++i) objects.push_back(std::make_unique<CChannel>(record));
        benchmark::DoNotOptimize(objects.data());
    }
}

void BM_LoadDeviceGraph(benchmark::State& state) {
    int objects = 0;
    for (auto _ : state) {
        auto cache = std::make_unique<TDeviceCache>();
        const DeviceGraphCounts counts = DeviceGraphLoader(*cache).Load();
        objects = counts.devices + counts.channels;
        state.PauseTiming();  // the registry's destruction is not part of loading
        cache.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

}  // namespace

BENCHMARK(BM_ReadRowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeObjectsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDeviceGraph)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunInstallationBenchmarks(argc, argv, kDevices, kChannelsPerDevice); }
