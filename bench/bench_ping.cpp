// The reachability check's work on the UI thread for one ping answer, in an installation of 3,000
// recorders with 4 channels each (12,000 channels) loaded into the live tree: the answer applied
// to its object and the next due object chosen. Ours finds both by identifier in the registry.
// Baseline in the same run: the same answer choosing the next target by walking a list of every
// object, as the check did before.
#include "bench_registry.h"
#include "devices/CIDevice.h"
#include "shell/devicelink/ReachabilityCheck.h"
#include "trees/TreeRules.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 3000;
constexpr int kChannelsPerDevice = 4;
constexpr uint32_t kIntervalMs = 40000;

// Every object is due at first; the tick moves on by the interval once a pass is through, so
// the answers keep walking the whole registry round and round.
struct Clock {
    uint32_t now = 1;
};

// The check before: a list of every object for each answer, then the first due one above the
// current target.
uint32_t WalkEveryObject(uint32_t current, uint32_t now) {
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    std::vector<std::pair<uint32_t, uint32_t>> candidates;
    candidates.reserve(objects.size());
    for (CIDevice* object : objects) candidates.push_back({object->GetUniqueID(), object->GetLastCheckTick()});
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].first <= current) continue;
        if (ReachabilityCheck::IsDue(candidates[i].second, kIntervalMs, now)) {
            objects[i]->SetLastCheckTick(now);
            return candidates[i].first;
        }
    }
    return 0;
}

void BM_PingAnswer(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    Clock clock;
    QObject frame;
    ReachabilityCheck::Options options;
    options.echo = [](const std::string&, int) { return true; };
    options.tickMs = [&] { return clock.now; };
    options.intervalSeconds = [] { return int(kIntervalMs / 1000); };
    ReachabilityCheck check(&frame, options);  // not started: the answers come from here
    for (auto _ : state) {
        check.OnPingResult(true);
        if (check.TargetId() == 0) clock.now += kIntervalMs;
    }
    QCoreApplication::removePostedEvents(&frame);
    state.counters["objects"] = double(kDevices * (kChannelsPerDevice + 1));
}

void BM_PingAnswerWalkingEveryObject(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    Clock clock;
    uint32_t current = 0;
    for (auto _ : state) {
        if (CIDevice* target = g_pDeviceCache->FindDevice(current)) g_pDeviceTree->UpdateCameraState(target, CAMERA_REACHABLE);
        current = WalkEveryObject(current, clock.now);
        if (current == 0) clock.now += kIntervalMs;
    }
    state.counters["objects"] = double(kDevices * (kChannelsPerDevice + 1));
}

}  // namespace

BENCHMARK(BM_PingAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PingAnswerWalkingEveryObject)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, kDevices, kChannelsPerDevice); }
