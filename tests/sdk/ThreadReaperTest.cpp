// The reaper ends what it is handed beside the caller: the caller never waits, what it owned
// goes on the reaper's thread, and WaitAll returns only once everything has ended.
#include "sdk/media/ThreadReaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

TEST(ThreadReaperTest, CallerGoesOnWhileTheStepBlocksAndWhatItOwnedGoesOnTheReapersThread) {
    ThreadReaper reaper;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<std::thread::id> destroyedOn;
    std::shared_ptr<int> owned(new int(0), [&destroyedOn](int* value) {
        destroyedOn.set_value(std::this_thread::get_id());
        delete value;
    });
    std::future<std::thread::id> destroyed = destroyedOn.get_future();

    // A reaper that ran the step on the caller's thread would hang here: the step waits for the gate.
    auto handing = std::async(std::launch::async, [&reaper, &owned, gate] {
        reaper.Reap([owned = std::move(owned), gate] { gate.wait(); });
        return std::this_thread::get_id();
    });
    const bool handedAtOnce = handing.wait_for(20s) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(handedAtOnce);
    const std::thread::id caller = handing.get();

    reaper.WaitAll();
    ASSERT_EQ(destroyed.wait_for(0s), std::future_status::ready);  // WaitAll returned after it went
    const std::thread::id where = destroyed.get();
    EXPECT_NE(where, caller);
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(ThreadReaperTest, WaitAllReturnsOnlyOnceEverythingHandedOverHasEnded) {
    ThreadReaper reaper;
    std::atomic<int> ended{0};
    const auto slowStep = [&ended] {
        std::this_thread::sleep_for(30ms);  // a join that takes a while
        ++ended;
    };
    for (int round = 0; round < 3; ++round) {
        reaper.Reap(slowStep);
        // A step that hands over more while the reaper runs, and asks to wait (it must not wait
        // for itself).
        reaper.Reap([&reaper, &slowStep, &ended] {
            reaper.Reap(slowStep);
            reaper.Reap(slowStep);
            reaper.WaitAll();
            ++ended;
        });
        reaper.WaitAll();
        EXPECT_EQ(ended, 4 * (round + 1));
    }
}

}  // namespace
