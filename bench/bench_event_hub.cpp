// The device event hub under a flood of every device: connection threads deliver alarm records as
// fast as they can to 20 devices x 64 channels, each channel heard by its stream and its arming
// watch (2,580 subscriptions), while the main thread starts and stops a stream's subscription
// every millisecond, as the UI thread does when an alarm recording ends. Measured: the main
// thread's waits (median, 99th percentile, longest) and the records delivered a second.
// Baseline in the same run: the same load on a hub that walks every subscription under its lock
// for each record, as the hub did before it kept listeners by channel.
//   build/bench/bench_event_hub [seconds per side, default 5] [connection threads, default 8]
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 20, kChannels = 64;

std::atomic<long long> g_heard{0};
void Hear(long, long, std::intptr_t, std::uint32_t) { ++g_heard; }

EventSource Device(int d) { return EventSource{"127.0.0." + std::to_string(d), 9, "admin", "x"}; }

devevents::EventRecord Alarm(int channel, bool on) {
    devevents::EventRecord record;
    record.type = devevents::EventRecord::Type::Alarm;
    record.channel = channel;
    record.on = on;
    return record;
}

// The hub as it was: one map of subscriptions, walked whole under the lock for each record.
class WalkingHub {
public:
    long Subscribe(const std::string& key, const EventListener& listener) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_subscriptions[m_next] = {key, listener};
        return m_next++;
    }
    void Unsubscribe(long id) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_subscriptions.erase(id);
    }
    void Deliver(const std::string& key, int channel) {
        std::vector<EventListener> targets;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (const auto& [id, subscription] : m_subscriptions)
                if (subscription.first == key && subscription.second.channel == channel &&
                    std::none_of(targets.begin(), targets.end(),
                                 [&](const EventListener& t) { return t.userValue == subscription.second.userValue; }))
                    targets.push_back(subscription.second);
        }
        for (const EventListener& target : targets) target.callback(target.handle, 0, 0, target.userValue);
    }

private:
    std::mutex m_lock;
    std::map<long, std::pair<std::string, EventListener>> m_subscriptions;
    long m_next = 1;
};

struct Side {
    std::function<long(int device, const EventListener&)> subscribe;
    std::function<void(long)> unsubscribe;
    std::function<void(int device, int channel, bool on)> deliver;
};

struct Result {
    double medianMs, p99Ms, longestMs, recordsPerSecond;
};

Result Run(const Side& side, double seconds, int threads) {
    std::vector<long> ids;
    for (int d = 1; d <= kDevices; ++d) {
        ids.push_back(side.subscribe(d, EventListener{}));
        for (int c = 1; c <= kChannels; ++c)
            for (int copy = 0; copy < 2; ++copy)
                ids.push_back(side.subscribe(d, EventListener{c, c, std::uint32_t(d * 1000 + c), &Hear}));
    }
    std::atomic<bool> done{false};
    std::atomic<long long> records{0};
    std::vector<std::thread> connections;
    for (int t = 0; t < threads; ++t)
        connections.emplace_back([&, t] {
            long long n = 0;
            for (; !done; ++n) side.deliver(1 + (t + n) % kDevices, 1 + n % kChannels, n % 2 == 0);
            records += n;
        });
    std::vector<double> waits;
    const Clock::time_point start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int round = 0; Clock::now() < end; ++round) {
        const Clock::time_point asked = Clock::now();
        const long id = side.subscribe(1 + round % kDevices, EventListener{1, 1, 99001, &Hear});
        side.unsubscribe(id);
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    for (std::thread& connection : connections) connection.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (long id : ids) side.unsubscribe(id);
    std::sort(waits.begin(), waits.end());
    return {waits[waits.size() / 2], waits[std::min(waits.size() - 1, waits.size() * 99 / 100)], waits.back(),
            double(records.load()) / elapsed};
}

void Print(const char* name, const Result& r) {
    std::printf("%-6s main thread wait  median %.3f ms  p99 %.3f ms  longest %.3f ms  records %.0f/s\n", name,
                r.medianMs, r.p99Ms, r.longestMs, r.recordsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 5;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    DeviceEventHub& hub = DeviceEventHub::Instance();
    hub.SetWaitMs(200);
    const Side ours{[&](int d, const EventListener& l) { return hub.Subscribe(Device(d), l); },
                    [&](long id) { hub.Unsubscribe(id); },
                    [&](int d, int c, bool on) { hub.Deliver(Device(d), Alarm(c, on)); }};
    WalkingHub walking;
    auto key = [](int d) { return "127.0.0." + std::to_string(d); };
    const Side walk{[&](int d, const EventListener& l) { return walking.Subscribe(key(d), l); },
                    [&](long id) { walking.Unsubscribe(id); }, [&](int d, int c, bool) { walking.Deliver(key(d), c); }};

    std::printf("%d devices x %d channels, 2 subscriptions each, %d connection threads, %.1f s a side\n", kDevices,
                kChannels, threads, seconds);
    const Result walked = Run(walk, seconds, threads);
    Print("walk", walked);
    const Result keyed = Run(ours, seconds, threads);
    Print("hub", keyed);
    hub.CloseAll();
    std::printf("ratio main thread wait hub / walk  p99 %.3f  longest %.3f\n", keyed.p99Ms / walked.p99Ms,
                keyed.longestMs / walked.longestMs);
    return 0;
}
