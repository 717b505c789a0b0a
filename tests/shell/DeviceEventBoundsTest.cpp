// What a flooding device's events are reduced to before the UI thread sees them: merged entries
// per channel and kind in a bounded queue, the sustained-rate watch, and the repeat filter of
// log rows and notices.
#include "shell/devicelink/DeviceEventCoalescer.h"
#include "shell/devicelink/EventRateWatch.h"
#include "shell/devicelink/EventRepeatFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kMotion = 1, kVideoLost = 2;

std::string State(bool on) { return std::string{char(1), char(0), char(on ? 1 : 0), char(0)}; }

// "source/message on|off|- folded" for each entry, in order.
std::vector<std::string> Describe(const std::vector<QueuedDeviceEvent>& events) {
    std::vector<std::string> lines;
    for (const QueuedDeviceEvent& e : events) {
        const char* state = e.payload.size() > 2 ? (e.payload[2] ? "on" : "off") : "-";
        lines.push_back(std::to_string(e.source) + "/" + std::to_string(e.message) + " " + state + " " +
                        std::to_string(e.folded));
    }
    return lines;
}

}  // namespace

TEST(DeviceEventCoalescerTest, RecordsOfOneChannelAndKindMergeAndAnAlarmsStartIsNeverLost) {
    struct Record {
        uint32_t source;
        unsigned message;
        int on;  // -1: no state
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<std::string> taken;
    } cases[] = {
        {"one record", {{7, kMotion, 1}}, {"7/1 on 1"}},
        {"a thousand starts are one", std::vector<Record>(1000, Record{7, kMotion, 1}), {"7/1 on 1000"}},
        {"kinds and channels stay apart, in arrival order",
         {{7, kMotion, 1}, {8, kMotion, 1}, {7, kVideoLost, 1}, {7, kMotion, 1}},
         {"7/1 on 2", "8/1 on 1", "7/2 on 1"}},
        {"a start merged over by its end comes before it",
         {{7, kMotion, 1}, {7, kMotion, 1}, {7, kMotion, 0}},
         {"7/1 on 2", "7/1 off 1"}},
        {"an end then a start is simply on", {{7, kMotion, 0}, {7, kMotion, 1}}, {"7/1 on 2"}},
        {"on, off, on: on again", {{7, kMotion, 1}, {7, kMotion, 0}, {7, kMotion, 1}}, {"7/1 on 3"}},
        {"off, on, off: the start is kept", {{7, kMotion, 0}, {7, kMotion, 1}, {7, kMotion, 0}},
         {"7/1 on 2", "7/1 off 1"}},
        {"records without a state say on", {{7, kMotion, -1}, {7, kMotion, -1}}, {"7/1 - 2"}},
    };
    for (const Case& c : cases) {
        DeviceEventCoalescer coalescer;
        for (const Record& r : c.records)
            coalescer.Add(r.source, r.message, r.on < 0 ? std::string() : State(r.on == 1));
        EXPECT_EQ(Describe(coalescer.Take(100)), c.taken) << c.name;
        EXPECT_TRUE(coalescer.Empty()) << c.name;
    }
}

TEST(DeviceEventCoalescerTest, TheQueueIsBoundedAndHandsOverInBatches) {
    DeviceEventCoalescer coalescer(3);
    for (uint32_t source = 1; source <= 5; ++source) coalescer.Add(source, kMotion, State(true));
    EXPECT_FALSE(coalescer.Add(9, kMotion, State(true)));
    EXPECT_TRUE(coalescer.Add(2, kMotion, State(false)));  // an entry it holds still merges
    EXPECT_EQ(coalescer.Size(), 3u);
    EXPECT_EQ(coalescer.Dropped(), 3);
    EXPECT_EQ(Describe(coalescer.Take(1)), std::vector<std::string>{"1/1 on 1"});
    EXPECT_EQ(Describe(coalescer.Take(5)), (std::vector<std::string>{"2/1 on 1", "2/1 off 1", "3/1 on 1"}));
    EXPECT_TRUE(coalescer.Empty());
    EXPECT_TRUE(coalescer.Add(9, kMotion, State(true)));  // room again
}

TEST(EventRateWatchTest, TellsOnceWhenASourceStaysOverTheRate) {
    // perSecond 3 over 2 seconds: told at the fourth event of the second second in a row.
    struct Case {
        const char* name;
        std::vector<int64_t> eventsMs;
        int toldAt;  // index of the event that tells; -1 never
    } cases[] = {
        {"two busy seconds in a row", {0, 10, 20, 30, 1000, 1010, 1020, 1030, 1040}, 7},
        {"one busy second only", {0, 10, 20, 30, 1000, 2000, 2010, 2020}, -1},
        {"a quiet second between", {0, 10, 20, 30, 2500, 2510, 2520, 2530}, -1},
        {"at the rate, not over", {0, 10, 20, 1000, 1010, 1020, 2000, 2010, 2020}, -1},
    };
    for (const Case& c : cases) {
        EventRateWatch watch(3, 2);
        int toldAt = -1, told = 0;
        for (size_t i = 0; i < c.eventsMs.size(); ++i)
            if (watch.Count(5, c.eventsMs[i])) {
                if (toldAt < 0) toldAt = static_cast<int>(i);
                ++told;
            }
        EXPECT_EQ(toldAt, c.toldAt) << c.name;
        EXPECT_LE(told, 1) << c.name;
    }
    // Another source counts on its own, and a told source is never told again.
    EventRateWatch watch(1, 1);
    EXPECT_FALSE(watch.Count(1, 0));
    EXPECT_TRUE(watch.Count(1, 1));
    EXPECT_FALSE(watch.Count(2, 2));
    for (int64_t t = 3; t < 5000; t += 10) EXPECT_FALSE(watch.Count(1, t));
}

TEST(EventRepeatFilterTest, OneRowPerIntervalCountsWhatItHeldBack) {
    struct Step {
        uint32_t device;
        int kind;
        int64_t ms;
        long long count;
        long long standsFor;
    };
    const std::vector<Step> steps = {
        {1, 60109, 0, 1, 1},        // the first passes
        {1, 60109, 10, 1, 0},       // held back
        {1, 60109, 9999, 5, 0},     // held back, a merged entry of five
        {2, 60109, 20, 1, 1},       // another device
        {1, 60112, 30, 1, 1},       // another kind
        {1, 60109, 10000, 1, 7},    // the interval is over: itself and the six held back
        {1, 60109, 10001, 1, 0},
        {1, 60109, 50000, 3, 4},
    };
    EventRepeatFilter filter(10000);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(filter.Admit(s.device, s.kind, s.ms, s.count), s.standsFor) << "step " << i;
    }
}
