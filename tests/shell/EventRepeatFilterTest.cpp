// What the repeat filter owes when an interval ends with events held back: one row per device and
// kind with their count, whether or not another event comes to carry it.
#include "shell/devicelink/EventRepeatFilter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EventRepeatFilterTest, AnIntervalThatHeldEventsBackOwesARowWithTheirCountAtItsEnd) {
    using Owed = EventRepeatFilter::Owed;
    EventRepeatFilter filter(10000);
    struct Event {
        uint32_t device;
        int kind;
        int64_t ms;
        long long count;
        uint32_t source;
    };
    struct Step {
        const char* what;
        std::vector<Event> events;  // before the tick
        int64_t tickMs;
        std::vector<Owed> owed;
    } steps[] = {
        {"a burst: the first passes, the rest wait", {{1, 60109, 0, 1, 11}, {1, 60109, 10, 200, 12}, {1, 60109, 20, 39, 11}},
         5000, {}},
        {"another device's single event owes nothing", {{2, 60109, 100, 1, 21}}, 9999, {}},
        {"the interval is over: its count, named by the last source", {}, 10000, {{1, 60109, 11, 239}}},
        {"told once", {}, 10500, {}},
        {"the told row starts the next interval", {{1, 60109, 15000, 3, 12}}, 19999, {}},
        {"its end tells the three", {}, 20000, {{1, 60109, 12, 3}}},
        {"quiet after it: nothing more", {}, 40000, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const Event& e : step.events) filter.Admit(e.device, e.kind, e.ms, e.count, e.source);
        EXPECT_EQ(filter.TakeOwed(step.tickMs), step.owed);
    }
    // After the quiet the kind is forgotten: a new event passes at once.
    EXPECT_EQ(filter.Admit(1, 60109, 41000, 1, 11), 1);
}
