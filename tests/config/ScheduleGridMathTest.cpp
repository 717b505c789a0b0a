// The week grid's arithmetic as tables: geometry (narrow windows too), the cell under a point with
// the shared border pixel, the drag's clamps and growing repaint strip, runs, tips and the day text.
#include "config/schedules/ScheduleGridMath.h"

#include <gtest/gtest.h>

namespace {
// The grid of the schedule editor: 1013 x 350 pixels, cells 9 wide, rows 50 apart, cells from x 100.
const GridGeometry kGrid = MakeGridGeometry(1013, 350);

int CellX(int slot) { return kGrid.CellLeft(slot) + 4; }
int RowY(int day) { return kGrid.RowTop(day) + 8; }

using Day = std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>;
Day DayWithOn(int from, int to) {
    Day day{};
    for (int s = from; s < to; ++s) day[s] = 3;
    return day;
}
}  // namespace

TEST(ScheduleGridMath, GeometryNeverGivesCellsNoWidth) {
    struct Case {
        int w, h, pitch, cellWidth;
    };
    const Case cases[] = {{1013, 350, 50, 9}, {330, 110, 10, 2}, {329, 110, 10, 1}, {235, 350, 50, 1},
                          {234, 350, 50, 1}, {10, 50, 0, 1}};
    for (const Case& c : cases) {
        const GridGeometry g = MakeGridGeometry(c.w, c.h);
        EXPECT_EQ(g.pitch, c.pitch) << c.w << "x" << c.h;
        EXPECT_EQ(g.cellWidth, c.cellWidth) << c.w << "x" << c.h;
        // A drag over a grid this narrow still finds a slot instead of dividing by zero.
        EXPECT_EQ(DragSlot(g, g.left + 85), std::min(95, 4 / g.cellWidth));
    }
    EXPECT_EQ(kGrid.CellLeft(0), 100);
    EXPECT_EQ(kGrid.CellRect(1, 2), QRect(QPoint(118, 72), QPoint(127, 84)));
}

TEST(ScheduleGridMath, HitCellAndDragSlotGiveTheBorderPixelToTheLeftCell) {
    struct Case {
        int x, y;
        GridCell cell;
    };
    const Case hits[] = {
        {100, 22, {0, 0}},  {109, 22, {0, 0}},  {110, 22, {0, 1}},   {99, 22, {}},       {964, 22, {0, 95}},
        {965, 22, {}},      {100, 21, {}},      {100, 34, {0, 0}},   {100, 35, {}},      {150, 72, {1, 5}},
        {CellX(40), RowY(6), {6, 40}},         {CellX(40), RowY(6) + 50, {}},
    };
    for (const Case& c : hits) EXPECT_EQ(HitCell(kGrid, c.x, c.y), c.cell) << c.x << "," << c.y;

    struct Slot {
        int x, slot;
    };
    const Slot drags[] = {{-500, 0}, {100, 0}, {101, 0}, {109, 0}, {110, 1}, {963, 95}, {964, 95}, {5000, 95}};
    for (const Slot& c : drags) EXPECT_EQ(DragSlot(kGrid, c.x), c.slot) << c.x;
}

TEST(ScheduleGridMath, DragSwitchesItsStretchOfOneRowAndItsRepaintStripOnlyGrows) {
    _UNIT_SCHEDULE schedule;
    schedule.Slots[1][20] = 7;  // an unknown value outside the stretch stays
    GridDrag drag;
    ASSERT_FALSE(drag.Begin(kGrid, 50, RowY(1), schedule));
    ASSERT_TRUE(drag.Begin(kGrid, CellX(10), RowY(1), schedule));
    EXPECT_FALSE(drag.firstOn);
    EXPECT_EQ(drag.repaint, kGrid.CellRect(1, 10));

    drag.MoveTo(kGrid, CellX(4));
    EXPECT_EQ(drag.repaint, QRect(QPoint(kGrid.CellLeft(4), 72), QPoint(kGrid.CellLeft(10) + 9, 84)));
    drag.MoveTo(kGrid, CellX(12));  // back past the start: the left part must still be repainted
    EXPECT_EQ(drag.repaint.left(), kGrid.CellLeft(4));
    EXPECT_EQ(drag.repaint.right(), kGrid.CellLeft(13));
    drag.MoveTo(kGrid, CellX(11));  // shrinking keeps the strip
    EXPECT_EQ(drag.repaint.right(), kGrid.CellLeft(13));
    EXPECT_TRUE(drag.Selects(1, 10) && drag.Selects(1, 11) && !drag.Selects(1, 12) && !drag.Selects(2, 11));

    drag.MoveTo(kGrid, CellX(4));
    drag.Apply(schedule);
    for (int s = 0; s < 96; ++s) EXPECT_EQ(schedule.Slots[1][s], s >= 4 && s <= 10 ? 3 : s == 20 ? 7 : 0) << s;
    for (int d : {0, 2, 6}) EXPECT_EQ(DayToDigits(schedule.Slots[d]), QString(96, u'0'));

    // Starting on an on cell switches the stretch off, clamped at the row's end.
    ASSERT_TRUE(drag.Begin(kGrid, CellX(8), RowY(1), schedule));
    EXPECT_TRUE(drag.firstOn);
    drag.MoveTo(kGrid, -100);
    drag.Apply(schedule);
    for (int s = 0; s <= 10; ++s) EXPECT_EQ(schedule.Slots[1][s], s <= 8 ? 0 : 3) << s;
}

TEST(ScheduleGridMath, RunsAndTips) {
    struct Case {
        Day day;
        int slot;
        SlotRun run;
        QString tip;
    };
    Day odd = DayWithOn(32, 50);
    odd[60] = 7;  // not 3: off
    const Case cases[] = {
        {DayWithOn(32, 50), 40, {32, 50, true}, "08:00-12:30(on)"},
        {DayWithOn(32, 50), 32, {32, 50, true}, "08:00-12:30(on)"},
        {DayWithOn(32, 50), 49, {32, 50, true}, "08:00-12:30(on)"},
        {DayWithOn(32, 50), 0, {0, 32, false}, "00:00-08:00"},
        {odd, 60, {50, 96, false}, "12:30-24:00"},
        {Day{}, 17, {0, 96, false}, "00:00-24:00"},
        {DayWithOn(0, 96), 95, {0, 96, true}, "00:00-24:00(on)"},
    };
    for (const Case& c : cases) {
        const SlotRun run = FindRun(c.day, c.slot);
        EXPECT_EQ(run, c.run) << c.slot;
        EXPECT_EQ(FormatRunTip(run.start, run.end, run.on, "on"), c.tip) << c.slot;
    }
}

TEST(ScheduleGridMath, DayDigitsAreTheLoadersInverse) {
    const QString edited = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    const QString cases[] = {edited, QString(96, u'3'), "0123456789" + QString(86, u'0'),
                             "ab:~ 3" + QString(90, u'0')};
    for (const QString& text : cases) {
        Day day{};
        ParseScheduleDay(text, day);
        EXPECT_EQ(DayToDigits(day), text);
    }
    // A short text is padded with off slots; a long one keeps its first 96 characters.
    Day day{};
    ParseScheduleDay("33", day);
    EXPECT_EQ(DayToDigits(day), "33" + QString(94, u'0'));
    const QString longText = QString(96, u'3') + QString(104, u'x');
    Day full{};
    ParseScheduleDay(longText, full);
    EXPECT_EQ(DayToDigits(full), QString(96, u'3'));
    EXPECT_EQ(DayToDigits(full).size(), 96);
}

TEST(ScheduleGridMath, TimeLabelsStayWholeInsideTheWindow) {
    // Labels 30 pixels wide on the 1013-pixel grid, whose last cell ends at 100 + 96 * 9 = 964.
    const struct {
        int slot, windowWidth, left;
    } cases[] = {
        {0, 1013, 100},       // "0:00" starts at the first cell
        {48, 1013, 532 - 15},  // noon centred on its border
        {96, 1013, 964 - 30},  // the end of the day ends where the cells end
        {96, 950, 950 - 30},   // in a narrower window it still ends inside it
        {0, 20, 0},           // a window narrower than the label: at least its start shows
    };
    for (const auto& c : cases) {
        const int left = TimeLabelLeft(kGrid, c.slot, 30, c.windowWidth);
        EXPECT_EQ(left, c.left) << c.slot << " in " << c.windowWidth;
        EXPECT_GE(left, 0);
    }
}
