/*
 * Tests how an area is divided into video-style window layouts, from the finished layouts down to
 * the grid they rest on. GetSplitScreenRects takes a window count and, for 10 and 13, a variant;
 * its larger windows span several cells of a regular grid such as SplitRectGrid makes and
 * MergeGridCells joins. Cell sizes are rounded down and the last column and row take the
 * remainder, so the layouts fill the area without gaps. Right and bottom edges are exclusive
 * throughout, and margins are taken off each window afterwards.
 */
#include "foundation/SplitScreen.h"

#include <gtest/gtest.h>
#include <ostream>

// gtest prints a RECT through this when a check fails. It stands outside the unnamed namespace so
// that lookup by argument type can find it.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {
// An odd client size, so every grid has remainder pixels in its last column and row.
constexpr RECT kArea{0, 0, 1001, 701};
constexpr RECT kNoMargins{0, 0, 0, 0};

struct LayoutCase {
    int count;
    int variant;
    int window;
    RECT expected;
};
}  // namespace

// Expected edges are whole multiples of the rounded cell. Count 6 uses a 3 x 3 grid of 333 x 233
// cells, so its large window ends at 666,466; count 20 uses a 6 x 6 grid of 166 x 116 cells, so
// its large window ends at 498,348 and not at half of the area. An edge in the last column or row
// is 1001 or 701 instead.
TEST(SplitScreen, WindowsOfEveryLayoutAtAnOddSize) {
    const LayoutCase cases[] = {
        {1, 0, 0, {0, 0, 1001, 701}},
        {4, 0, 0, {0, 0, 500, 350}},       {4, 0, 3, {500, 350, 1001, 701}},
        {6, 0, 0, {0, 0, 666, 466}},       {6, 0, 1, {666, 0, 1001, 233}},     {6, 0, 5, {666, 466, 1001, 701}},
        {7, 0, 0, {0, 0, 500, 350}},       {7, 0, 1, {500, 0, 1001, 350}},     {7, 0, 2, {0, 350, 500, 701}},
        {7, 0, 6, {750, 525, 1001, 701}},
        {8, 0, 0, {0, 0, 750, 525}},       {8, 0, 3, {750, 350, 1001, 525}},   {8, 0, 7, {750, 525, 1001, 701}},
        {9, 0, 0, {0, 0, 333, 233}},       {9, 0, 8, {666, 466, 1001, 701}},
        {10, 0, 0, {0, 0, 800, 560}},      {10, 0, 4, {800, 420, 1001, 560}},  {10, 0, 9, {800, 560, 1001, 701}},
        {10, 1, 0, {0, 0, 500, 350}},      {10, 1, 1, {500, 0, 1001, 350}},    {10, 1, 9, {750, 525, 1001, 701}},
        {13, 0, 0, {0, 0, 250, 175}},      {13, 0, 5, {250, 175, 750, 525}},   {13, 0, 7, {0, 350, 250, 525}},
        {13, 0, 12, {750, 525, 1001, 701}},
        {13, 1, 0, {0, 0, 400, 280}},      {13, 1, 5, {400, 280, 800, 560}},   {13, 1, 12, {800, 560, 1001, 701}},
        {14, 0, 0, {0, 0, 600, 420}},      {14, 0, 1, {600, 0, 1001, 280}},    {14, 0, 13, {800, 560, 1001, 701}},
        {16, 0, 15, {750, 525, 1001, 701}},
        {20, 0, 0, {0, 0, 498, 348}},      {20, 0, 1, {498, 0, 1001, 348}},    {20, 0, 19, {830, 580, 1001, 701}},
        {25, 0, 24, {800, 560, 1001, 701}},
        {36, 0, 35, {830, 580, 1001, 701}},
        {49, 0, 48, {858, 600, 1001, 701}},
        {64, 0, 63, {875, 609, 1001, 701}},
    };
    for (const auto& c : cases) {
        const auto rects = GetSplitScreenRects(kArea, c.count, kNoMargins, c.variant);
        ASSERT_EQ(rects.size(), size_t(c.count)) << c.count;
        EXPECT_EQ(rects[c.window], c.expected) << "count " << c.count << " variant " << c.variant << " window " << c.window;
    }
}

TEST(SplitScreen, EveryLayoutTilesTheAreaInReadingOrder) {
    // The same 1001 x 701 size as kArea, but away from the origin, so a layout that forgets the
    // offset fails.
    const RECT area{3, 5, 1004, 706};
    for (int count : {1, 4, 6, 7, 8, 9, 10, 13, 14, 16, 20, 25, 36, 49, 64}) {
        for (int variant : {0, 1}) {
            const auto rects = GetSplitScreenRects(area, count, kNoMargins, variant);
            ASSERT_EQ(rects.size(), size_t(count)) << count;
            int64_t covered = 0;
            for (size_t i = 0; i < rects.size(); ++i) {
                const RECT& r = rects[i];
                EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom);
                // Windows that stay inside, do not overlap and add up to the full 701701 pixels
                // can leave no gap; the three checks prove the tiling only together.
                covered += int64_t(r.right - r.left) * (r.bottom - r.top);
                for (size_t j = 0; j < i; ++j) {
                    const RECT& o = rects[j];
                    const bool overlap = r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom;
                    EXPECT_FALSE(overlap) << count << "/" << variant << ": " << i << " and " << j;
                    // Earlier windows start earlier in reading order.
                    EXPECT_TRUE(o.top < r.top || (o.top == r.top && o.left < r.left)) << count << ": " << j << "," << i;
                }
            }
            EXPECT_EQ(covered, int64_t(1001) * 701) << count << "/" << variant;
        }
    }
}

TEST(SplitScreen, MarginsShrinkEveryWindow) {
    const RECT margins{2, 2, 2, 2};
    const auto rects = GetSplitScreenRects({0, 0, 1000, 700}, 9, margins, 0);
    ASSERT_EQ(rects.size(), 9u);
    // The first cell is 1000 / 3 = 333 by 700 / 3 = 233, and each side loses 2, the outer edge of
    // the area included.
    EXPECT_EQ(rects[0], (RECT{2, 2, 331, 231}));
    EXPECT_EQ(rects[1], (RECT{335, 2, 664, 231}));  // a 4-pixel gap between neighbours
    EXPECT_EQ(rects[8], (RECT{668, 468, 998, 698}));
    const auto uneven = GetSplitScreenRects({0, 0, 100, 100}, 1, RECT{1, 2, 3, 4}, 0);
    // The margin RECT holds four widths, not a rectangle: 100 - 3 = 97 on the right and 100 - 4 =
    // 96 at the bottom.
    EXPECT_EQ(uneven[0], (RECT{1, 2, 97, 96}));
}

// An unknown layout gives an empty list and not the nearest known one, so callers have to check
// the size before they index it.
TEST(SplitScreen, UnknownCountsAndVariantsGiveNothing) {
    for (int count : {-1, 0, 2, 3, 5, 12, 15, 17, 63, 65, 100}) EXPECT_TRUE(GetSplitScreenRects(kArea, count, kNoMargins, 0).empty()) << count;
    for (int variant : {-1, 2, 7}) {
        EXPECT_TRUE(GetSplitScreenRects(kArea, 10, kNoMargins, variant).empty());
        EXPECT_TRUE(GetSplitScreenRects(kArea, 13, kNoMargins, variant).empty());
        EXPECT_EQ(GetSplitScreenRects(kArea, 16, kNoMargins, variant).size(), 16u);  // variant only matters for 10 and 13
    }
}

TEST(SplitScreen, GridAndMergeArithmetic) {
    const auto cells = SplitRectGrid({0, 0, 1000, 700}, 3, 3);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[0], (RECT{0, 0, 333, 233}));
    EXPECT_EQ(cells[2], (RECT{666, 0, 1000, 233}));
    EXPECT_EQ(cells[6], (RECT{0, 466, 333, 700}));
    // Joins the top left corner of cell 0 with the bottom right corner of cell 4, the middle of
    // the grid: 2 x 2 cells.
    EXPECT_EQ(MergeGridCells(0, 4, cells), (RECT{0, 0, 666, 466}));
    // Valid indexes run from 0 to 8; one outside on either side gives an empty RECT.
    EXPECT_EQ(MergeGridCells(0, 9, cells), RECT{});
    EXPECT_EQ(MergeGridCells(-1, 0, cells), RECT{});
    EXPECT_TRUE(SplitRectGrid({0, 0, 10, 10}, 0, 3).empty());
    const auto rows = SplitRectGrid({10, 20, 17, 23}, 2, 3);  // 7 x 3: cells of 2 x 1, remainders 1 and 1
    // Rows come before columns in the arguments. Cell 5 is row 1, column 2: left 10 + 2 * 2 = 14,
    // top 20 + 1 = 21, and the remainders stretch it to 17,23.
    EXPECT_EQ(rows[5], (RECT{14, 21, 17, 23}));
}
