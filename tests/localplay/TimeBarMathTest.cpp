// The record time bar's rules, as tables: labels per level, time to x and back, re-anchoring a
// zoom, scrolling keys, the file a pick lands in, and the order of a row.
#include "localplay/TimeBarMath.h"

#include <gtest/gtest.h>

using namespace timebar;

namespace {

constexpr int kWidth = 90 + 12 * 60;  // slot width 60

_recfile_info_t File(int h1, int m1, int s1, int h2, int m2, int s2, const char* path = "") {
    _recfile_info_t f;
    f.detail.start = {2026, 12, 14, std::uint8_t(h1), std::uint8_t(m1), std::uint8_t(s1)};
    f.detail.end = {2026, 12, 14, std::uint8_t(h2), std::uint8_t(m2), std::uint8_t(s2)};
    CopyRecField(f.detail.path, sizeof f.detail.path, path);
    return f;
}

TEST(TimeBarMath, TickCountsAndLabelsPerLevel) {
    struct Case {
        int level;
        int ticks;
        std::vector<std::pair<int, const char*>> labels;
    };
    const Case cases[] = {
        {0, 13, {{0, "00:00"}, {1, "02:00"}, {11, "22:00"}, {12, "00:00"}}},
        {1, 25, {{1, "01:00"}, {23, "23:00"}, {24, "00:00"}}},
        {2, 49, {{1, "00:30"}, {2, "01:00"}, {48, "00:00"}}},
        {3, 97, {{1, "00:15"}, {3, "00:45"}, {4, "01:00"}, {96, "00:00"}}},
        {4, 145, {{1, "00:10"}, {5, "00:50"}, {6, "01:00"}, {144, "00:00"}}},
        {5, 289, {{1, "00:05"}, {11, "00:55"}, {12, "01:00"}, {288, "00:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(TickCount(c.level), c.ticks);
        for (const auto& [k, label] : c.labels) EXPECT_EQ(TickLabel(c.level, k), QString::fromLatin1(label));
    }
}

TEST(TimeBarMath, TimeToPointPerLevel) {
    const int w = SlotWidth(kWidth);
    ASSERT_EQ(w, 60);
    struct Case {
        int level, h, m, s, x;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1},          // 1 px right of the 00:00 tick
        {0, 1, 0, 0, 31},         // half of the first 2-hour slot
        {0, 23, 59, 59, 11 * 60 + 59 + 1},
        {1, 10, 30, 0, 10 * 60 + 30 + 1},
        {3, 10, 45, 0, 43 * 60 + 1},
        {5, 0, 2, 30, 30 + 1},
        {5, 23, 55, 0, 287 * 60 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.h << ":" << c.m << ":" << c.s);
        EXPECT_EQ(TimeToPoint(c.level, w, c.h, c.m, c.s), c.x);
    }
}

TEST(TimeBarMath, PointToTimeReadsTheTicksOfTheLastPaint) {
    const int w = 60;
    struct Case {
        int level;
        int offset;
        int x;
        bool found;
        Hms time;
    };
    const Case cases[] = {
        {0, 0, 80, true, {0, 0, 0}},               // exactly on a tick: the tick's time
        {0, 0, 80 + 60, true, {2, 0, 0}},
        {0, 0, 80 + 30, true, {1, 0, 0}},
        {0, 0, 80 + 12 * 60 + 5, true, {0, 10, 0}},  // right of the last tick: hour 24 reads 0
        {3, 0, 80 + 60 + 20, true, {0, 20, 0}},
        {5, -276 * 60, 80 + 12 * 60 + 5, false, {9, 9, 9}},  // level 5 past the last tick: no slot
        {5, 0, 80 + 30, true, {0, 2, 30}},
        {1, 0, 10, false, {9, 9, 9}},  // in the label column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " x " << c.x);
        const TickLayout layout = LayoutTicks(c.level, w, c.offset, 0, kWidth);
        Hms out{9, 9, 9};
        EXPECT_EQ(PointToTime(c.level, w, layout.ticks, c.x, out), c.found);
        EXPECT_EQ(out, c.time);
    }
    Hms out{1, 2, 3};
    EXPECT_FALSE(PointToTime(0, 0, LayoutTicks(0, 0, 0, 0, 50).ticks, 80, out));  // no slot width
}

TEST(TimeBarMath, ZoomReanchorsOnTheSlotOfTheFirstVisibleTime) {
    // Out of level 3 with 10:45 at the left edge: level 2's slot of 10:30 comes to the edge.
    EXPECT_EQ(ReanchorOffset(2, 60, 10, 45), -21 * 60);
    EXPECT_EQ(TickTime(2, 21), (Hms{10, 30, 0}));
    // In from level 2 at 10:30: level 3 keeps 10:30 at the edge.
    EXPECT_EQ(ReanchorOffset(3, 60, 10, 30), -42 * 60);
    EXPECT_EQ(ReanchorOffset(0, 60, 10, 30), 0);
}

TEST(TimeBarMath, VisibleTicksAndScrollKeys) {
    const int w = 60;
    const TickLayout home = LayoutTicks(1, w, 0, 0, kWidth);
    EXPECT_EQ(home.firstVisible, 0);
    EXPECT_EQ(home.lastVisible, 11);  // the 12th slot's end tick stands on the right margin
    const int lastPage = -(25 - 13) * w;
    struct Case {
        ScrollKey key;
        int offset, expected;
    };
    const Case cases[] = {
        {ScrollKey::PageDown, 0, -12 * w},
        {ScrollKey::PageDown, -12 * w, lastPage},  // the last page keeps 12 slots in view
        {ScrollKey::PageUp, -12 * w, 0},
        {ScrollKey::PageUp, -5 * w, 0},
        {ScrollKey::Home, lastPage, 0},
        {ScrollKey::End, 0, lastPage},
        {ScrollKey::Later, 0, -w},
        {ScrollKey::Earlier, 0, 0},  // tick 0 in view: nothing earlier
        {ScrollKey::Earlier, -w, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " from " << c.offset);
        const TickLayout t = LayoutTicks(1, w, c.offset, 0, kWidth);
        EXPECT_EQ(ScrollOffset(c.key, 1, c.offset, w, t.firstVisible, t.lastVisible), c.expected);
    }
    // At level 0 the whole day shows and keys do not scroll.
    EXPECT_EQ(ScrollOffset(ScrollKey::End, 0, 0, w, 0, 11), 0);
}

TEST(TimeBarMath, RowsOfAPoint) {
    const std::pair<int, int> cases[] = {{35, -1}, {36, 0}, {60, 0}, {61, 1}, {135, 3}, {136, -1}};
    for (const auto& [y, row] : cases) EXPECT_EQ(RowAt(y), row) << y;
}

TEST(TimeBarMath, PickedFileInsideInAGapAndAfterTheLast) {
    const std::vector<_recfile_info_t> row = {File(10, 0, 0, 10, 5, 0), File(10, 10, 0, 10, 15, 0),
                                              File(10, 20, 0, 10, 25, 0)};
    struct Case {
        Hms picked;
        bool found;
        int index;
        Hms time;
    };
    const Case cases[] = {
        {{10, 2, 30}, true, 0, {10, 2, 30}},   // inside the first
        {{10, 5, 0}, true, 0, {10, 5, 0}},     // its last second
        {{9, 0, 0}, true, 0, {10, 0, 0}},      // before the row: the first file's start
        {{10, 7, 0}, true, 1, {10, 10, 0}},    // a gap: the next file's start
        {{10, 17, 0}, true, 2, {10, 20, 0}},   // the gap before the last file starts it too
        {{10, 12, 0}, true, 1, {10, 12, 0}},
        {{10, 30, 0}, false, -1, {0, 0, 0}},   // after the last file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picked.hour << ":" << c.picked.minute);
        SYSTEMTIME t;
        int index = -1;
        ASSERT_EQ(FindPickedFile(row, c.picked, t, index), c.found);
        if (!c.found) continue;
        EXPECT_EQ(index, c.index);
        EXPECT_EQ((Hms{t.wHour, t.wMinute, t.wSecond}), c.time);
        EXPECT_EQ(t.wDay, 14);
    }
}

TEST(TimeBarMath, SortRowOrdersByStartAndDropsTheSameSecond) {
    std::vector<_recfile_info_t> row = {File(12, 0, 0, 12, 5, 0, "c"), File(8, 0, 0, 8, 1, 0, "a"),
                                        File(12, 0, 0, 12, 9, 0, "dup"), File(9, 0, 0, 9, 1, 0, "b")};
    row[1].detail.start.day = 13;  // an earlier day sorts first whatever its time
    row[1].detail.start.hour = 23;
    SortRow(row);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_STREQ(row[0].detail.path, "a");
    EXPECT_STREQ(row[1].detail.path, "b");
    EXPECT_STREQ(row[2].detail.path, "c");  // the first of the same second stays
}

}  // namespace
