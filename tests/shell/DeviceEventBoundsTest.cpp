// What a flooding device's events are reduced to before the UI thread sees them: merged entries
// per channel and kind in a queue where every device has its own share, the pace of a device
// over its rate, the sustained-rate watch, and the repeat filter of log rows and notices.
#include "shell/devicelink/DeliveryPace.h"
#include "shell/devicelink/DeviceEventCoalescer.h"
#include "shell/devicelink/EventRateWatch.h"
#include "shell/devicelink/EventRepeatFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kMotion = 1, kVideoLost = 2, kAlarmIn = 3, kDropped = 99;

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
            coalescer.Add(1, r.source, r.message, r.on < 0 ? std::string() : State(r.on == 1));
        EXPECT_EQ(Describe(coalescer.Take(100)), c.taken) << c.name;
        EXPECT_TRUE(coalescer.Empty()) << c.name;
    }
}

// Each device has a share of its own. A report without a state that finds its device's share full
// takes the room of that device's own oldest such entry (or is dropped when it has none); a state
// is never dropped for room; drops are told once per device, before its entries. Devices are
// served in turn. Records: "device/source/message on|off|-".
TEST(DeviceEventCoalescerTest, EveryDeviceHasItsOwnShareAndNoFloodDropsAnotherDevicesState) {
    struct Record {
        uint32_t device, source;
        unsigned message;
        int on;  // -1: no state
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::size_t take;
        std::vector<std::string> taken;
        long long droppedOfOne;
    } cases[] = {
        {"a full share loses its own oldest report without a state",
         {{1, 10, kMotion, -1}, {1, 11, kMotion, -1}, {1, 10, kMotion, -1}, {1, 12, kMotion, -1}, {1, 13, kMotion, -1}},
         10,
         {"10/99 - 2", "11/1 - 1", "12/1 - 1", "13/1 - 1"},
         2},
        {"states are never dropped, whatever the share",
         {{1, 10, kMotion, 1}, {1, 11, kMotion, 1}, {1, 12, kMotion, 0}, {1, 13, kMotion, 1}, {1, 14, kMotion, -1}},
         10,
         {"14/99 - 1", "10/1 on 1", "11/1 on 1", "12/1 off 1", "13/1 on 1"},
         1},
        {"another device's flood takes nothing of this one's",
         {{1, 10, kMotion, -1}, {1, 11, kMotion, -1}, {1, 12, kMotion, -1}, {1, 13, kMotion, -1}, {2, 20, kAlarmIn, -1},
          {2, 20, kAlarmIn, -1}},
         10,
         {"10/99 - 1", "20/3 - 2", "11/1 - 1", "12/1 - 1", "13/1 - 1"},
         1},
        {"devices are served in turn",
         {{1, 10, kMotion, 1}, {1, 11, kMotion, 1}, {1, 12, kMotion, 1}, {2, 20, kAlarmIn, 1}, {2, 20, kAlarmIn, 0}},
         3,
         {"10/1 on 1", "20/3 on 1", "20/3 off 1", "11/1 on 1"},
         0},
    };
    for (const Case& c : cases) {
        DeviceEventCoalescer coalescer(3, kDropped);
        for (const Record& r : c.records)
            coalescer.Add(r.device, r.source, r.message, r.on < 0 ? std::string() : State(r.on == 1));
        EXPECT_EQ(Describe(coalescer.Take(c.take)), c.taken) << c.name;
        EXPECT_EQ(coalescer.DroppedOf(1), c.droppedOfOne) << c.name;
        EXPECT_EQ(coalescer.DroppedOf(2), 0) << c.name;
    }
}

// Twenty recorders flood every kind of every one of their 64 channels; a quiet recorder's alarm
// input starts and ends among them. Its start and end both come, and so does every flooded
// channel's latest state; the quiet one is served among the first.
TEST(DeviceEventCoalescerTest, AQuietDevicesAlarmComesBesideTwentyFloods) {
    DeviceEventCoalescer coalescer;
    const unsigned kinds[] = {kMotion, kVideoLost, kAlarmIn, 4, 5};
    for (int round = 0; round < 3; ++round)
        for (uint32_t device = 1; device <= 20; ++device)
            for (uint32_t channel = 0; channel < 64; ++channel)
                for (unsigned kind : kinds) coalescer.Add(device, device * 1000 + channel, kind, State(round % 2 == 0));
    coalescer.Add(77, 77001, kAlarmIn, State(true));
    for (uint32_t device = 1; device <= 20; ++device) coalescer.Add(device, device * 1000, kMotion, State(true));
    coalescer.Add(77, 77001, kAlarmIn, State(false));
    EXPECT_EQ(coalescer.Dropped(), 0);

    std::vector<std::string> quiet;
    std::size_t entries = 0, takes = 0;
    while (!coalescer.Empty()) {
        const std::vector<QueuedDeviceEvent> taken = coalescer.Take(64);
        ++takes;
        for (const std::string& line : Describe(taken))
            if (line.rfind("77001/", 0) == 0) quiet.push_back(line + " at take " + std::to_string(takes));
        entries += taken.size();
    }
    EXPECT_EQ(quiet, (std::vector<std::string>{"77001/3 on 1 at take 1", "77001/3 off 1 at take 1"}));
    EXPECT_EQ(entries, 20u * 64 * 5 + 2);
}

// A device at a sane rate is served at once; one over its rate at most once a pause, and only
// while it stays over.
TEST(DeliveryPaceTest, OnlyADeviceOverItsRateWaits) {
    struct Step {
        int64_t ms;
        int records;  // of device 1 at that moment
        bool deliver;  // deliver to it then, if due
        bool due;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"sane: at once, time after time", {{0, 3, true, true}, {1, 3, true, true}, {2, 3, true, true}}},
        {"over its rate: once a pause",
         {{0, 11, true, true}, {1, 1, false, false}, {99, 1, false, false}, {100, 1, true, true}, {150, 1, false, false}}},
        {"over the last second still counts", {{900, 11, true, true}, {1950, 1, true, true}, {1960, 1, false, false}}},
        {"quiet again: at once", {{0, 11, true, true}, {2100, 1, true, true}, {2101, 1, true, true}}},
    };
    for (const Case& c : cases) {
        DeliveryPace pace(10, 100);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            for (int r = 0; r < s.records; ++r) pace.Count(1, s.ms);
            EXPECT_EQ(pace.Due(1, s.ms), s.due) << c.name << " step " << i;
            EXPECT_TRUE(pace.Due(2, s.ms)) << c.name;  // another device never waits for this one
            EXPECT_EQ(pace.NextDueMs({1, 2}, s.ms), s.ms) << c.name;
            if (s.deliver && s.due) pace.Delivered(1, s.ms);
        }
    }
    DeliveryPace pace(10, 100);
    for (int r = 0; r < 11; ++r) pace.Count(1, 0);
    pace.Delivered(1, 0);
    EXPECT_EQ(pace.NextDueMs({1}, 40), 100);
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
