// The hub with many subscriptions: a record reaches exactly its channel's listeners, once per user
// value, and a thread that starts and stops streams while every device floods is not held up by
// the deliveries.
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_heardLock;
std::map<std::uint32_t, int> g_heard;  // user value -> alarms heard

void Hear(long, long, std::intptr_t, std::uint32_t userValue) {
    std::lock_guard<std::mutex> guard(g_heardLock);
    ++g_heard[userValue];
}

std::map<std::uint32_t, int> TakeHeard() {
    std::lock_guard<std::mutex> guard(g_heardLock);
    return std::exchange(g_heard, {});
}

// Device d (1 .. 20) on 127.0.0.d at a closed port: its connection only tries, and nothing here
// needs it to stand; the records are played to the hub directly.
EventSource Device(int d) { return EventSource{"127.0.0." + std::to_string(d), 9, "admin", "x"}; }

devevents::EventRecord Alarm(int channel, bool on = true) {
    devevents::EventRecord record;
    record.type = devevents::EventRecord::Type::Alarm;
    record.channel = channel;
    record.kind = devevents::AlarmKind::Motion;
    record.on = on;
    return record;
}

constexpr int kDevices = 20, kChannels = 64;

std::uint32_t UserValue(int device, int channel) { return std::uint32_t(device * 1000 + channel); }

class DeviceEventHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceEventHub::Instance().SetWaitMs(200);
        // A stream per channel of every device, the arming watch beside it (the same user value:
        // heard once), and a login that only keeps the connection: 20 x 64 x 2 + 20.
        for (int d = 1; d <= kDevices; ++d) {
            subscriptions.push_back(DeviceEventHub::Instance().Subscribe(Device(d), EventListener{}));
            for (int c = 1; c <= kChannels; ++c)
                for (int copy = 0; copy < 2; ++copy)
                    subscriptions.push_back(
                        DeviceEventHub::Instance().Subscribe(Device(d), EventListener{c, c, UserValue(d, c), &Hear}));
        }
        TakeHeard();
    }
    void TearDown() override {
        for (long id : subscriptions) DeviceEventHub::Instance().Unsubscribe(id);
        DeviceEventHub::Instance().CloseAll();
        DeviceEventHub::Instance().SetWaitMs(5000);
    }
    std::vector<long> subscriptions;
};

}  // namespace

TEST_F(DeviceEventHubTest, ARecordReachesItsChannelsListenersOnceEach) {
    struct Case {
        const char* name;
        int device, channel;
        std::map<std::uint32_t, int> heard;
    } cases[] = {
        {"a channel of the first device", 1, 1, {{UserValue(1, 1), 1}}},
        {"the last channel of the last device", kDevices, kChannels, {{UserValue(kDevices, kChannels), 1}}},
        {"a channel no one listens to", 3, kChannels + 1, {}},
    };
    for (const Case& c : cases) {
        DeviceEventHub::Instance().Deliver(Device(c.device), Alarm(c.channel));
        EXPECT_EQ(TakeHeard(), c.heard) << c.name;
    }
    // A device the hub has no connection for hears nothing; nor does a stopped subscription.
    DeviceEventHub::Instance().Deliver(Device(kDevices + 1), Alarm(1));
    DeviceEventHub::Instance().Unsubscribe(subscriptions[1]);
    DeviceEventHub::Instance().Unsubscribe(subscriptions[2]);
    DeviceEventHub::Instance().Deliver(Device(1), Alarm(1));
    EXPECT_TRUE(TakeHeard().empty());
}

// Eight connection threads deliver as fast as they can to 2,580 subscriptions while this thread
// starts and stops a stream's subscription, as the UI thread does when an alarm recording ends.
// Its usual wait is that of a lookup, not of a walk of every subscription (which made it about
// 8 ms, and up to seconds on a loaded machine), and its longest stays below what an operator notices.
TEST_F(DeviceEventHubTest, StartingAndStoppingAStreamWaitsOnNoWalkOfTheSubscriptions) {
    std::atomic<bool> done{false};
    std::vector<std::thread> connections;
    for (int t = 0; t < 8; ++t)
        connections.emplace_back([&, t] {
            for (int n = 0; !done; ++n)
                DeviceEventHub::Instance().Deliver(Device(1 + (t + n) % kDevices), Alarm(1 + n % kChannels, n % 2 == 0));
        });
    using Clock = std::chrono::steady_clock;
    std::vector<double> waitsMs;
    for (int round = 0; round < 300; ++round) {
        const Clock::time_point start = Clock::now();
        const long id = DeviceEventHub::Instance().Subscribe(Device(1 + round % kDevices),
                                                              EventListener{1, 1, UserValue(99, 1), &Hear});
        DeviceEventHub::Instance().Unsubscribe(id);
        waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the UI thread's other work
    }
    done = true;
    for (std::thread& connection : connections) connection.join();
    std::sort(waitsMs.begin(), waitsMs.end());
    EXPECT_LT(waitsMs[waitsMs.size() / 2], 2.0);
    EXPECT_LT(waitsMs.back(), 1000.0);
    EXPECT_FALSE(TakeHeard().empty());
}
