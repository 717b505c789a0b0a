// The e-map's arithmetic as tables: zoom, centring, the two directions between client and
// picture points, pin sizes, drag limits, wheel steps and the icon picker's grid.
#include "emap/MapGeometry.h"

#include <gtest/gtest.h>

// Runs the map view's size and position functions, without a window or database, over tables of
// inputs and expected results. The functions feed each other: a zoom level gives the scaled
// picture size, centring that size gives the placed and visible rectangles, and those carry a pin
// between picture and client points. The expected numbers sit on rounding and edge cases, so a
// change of one pixel fails a row.
TEST(MapGeometry, ZoomLevelsScaleWithIntegerTruncation) {
    const int percents[] = {10, 20, 60, 80, 100, 120, 140, 160, 180, 200};
    for (int level = 1; level <= 10; ++level) EXPECT_EQ(ZoomPercent(level), percents[level - 1]) << level;
    struct Case {
        QSize natural;
        int level;
        QSize scaled;
    } cases[] = {
        {{1001, 999}, 3, {600, 599}}, {{1001, 999}, 1, {100, 99}}, {{1001, 999}, 2, {200, 199}},
        {{1001, 999}, 5, {1001, 999}}, {{1001, 999}, 10, {2002, 1998}}, {{8000, 8000}, 10, {16000, 16000}},
    };
    // Level 3 is 60 percent: 1001 x 999 gives 600.6 x 599.4, and dropping the fractions leaves 600
    // x 599.
    for (const Case& c : cases) EXPECT_EQ(ScaledImageSize(c.natural, c.level), c.scaled) << c.level;
}

TEST(MapGeometry, SmallerPictureIsCentredLargerStartsAtOrigin) {
    struct Case {
        QSize client, image;
        QRect placed, visible;
        QSize range;
    } cases[] = {
        {{400, 300}, {100, 50}, {150, 125, 100, 50}, {150, 125, 100, 50}, {0, 0}},
        {{400, 300}, {101, 51}, {149, 124, 101, 51}, {149, 124, 101, 51}, {0, 0}},  // halved toward zero
        {{400, 300}, {500, 400}, {0, 0, 500, 400}, {0, 0, 400, 300}, {100, 100}},
        {{400, 300}, {500, 100}, {0, 100, 500, 100}, {0, 100, 400, 100}, {100, 0}},  // per axis
        {{400, 300}, {400, 300}, {0, 0, 400, 300}, {0, 0, 400, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QRect placed = CenteredImageRect(c.client, c.image);
        EXPECT_EQ(placed, c.placed) << c.image.width();
        EXPECT_EQ(VisibleImageRect(placed, c.client), c.visible) << c.image.width();
        EXPECT_EQ(ScrollRange(c.image, c.client), c.range) << c.image.width();
    }
}

// A pin stored from where it is shown comes back to the same place at every level and scroll
// position; from real size up the stored point itself survives the round trip.
TEST(MapGeometry, PinKeepsItsPlaceThroughZoomAndScroll) {
    const QSize client(400, 300);
    const QPoint scrolls[] = {{0, 0}, {37, 11}, {250, 400}};
    for (int level = 1; level <= 10; ++level) {
        const QSize image = ScaledImageSize({700, 500}, level);
        const QRect placed = CenteredImageRect(client, image);
        const QRect visible = VisibleImageRect(placed, client);
        for (QPoint scroll : scrolls) {
            // An axis on which the picture fits does not scroll. At level 3 the picture is 420 x
            // 300, so the horizontal offset stays and the vertical one is cleared.
            if (image.width() <= client.width()) scroll.setX(0);
            if (image.height() <= client.height()) scroll.setY(0);
            for (int x = 0; x < 700; x += 7) {
                const QPoint stored(x, 699 - x);
                const QPoint shown = PinClientPos(placed, scroll, stored, level);
                const QPoint back = ClientToImagePoint(visible, scroll, shown, level);
                // Below real size several stored points share one client pixel, so only the shown
                // place can be required to survive.
                ASSERT_EQ(PinClientPos(placed, scroll, back, level), shown) << level << " " << x;
                if (level >= 5) {
                    ASSERT_EQ(back, stored) << level << " " << x;
                }
            }
        }
    }
}

// A frame is a third of the strip, rounded down (98 / 3 = 32). The window is 12 higher than the
// strip and 192 wide, or as wide as the frame if that is more.
TEST(MapGeometry, PinWindowFollowsTheIconStrip) {
    struct Case {
        QSize strip;
        int frame;
        QSize window;
    } cases[] = {{{90, 30}, 30, {192, 42}}, {{900, 40}, 300, {300, 52}}, {{0, 0}, 0, {192, 12}}, {{98, 20}, 32, {192, 32}}};
    for (const Case& c : cases) {
        EXPECT_EQ(PinFrameWidth(c.strip), c.frame) << c.strip.width();
        EXPECT_EQ(PinWindowSize(c.strip), c.window) << c.strip.width();
    }
}

TEST(MapGeometry, DragKeepsTheFrameInsideTheVisiblePicture) {
    const QRect visible(10, 10, 400, 300);  // right edge 410, bottom 310
    struct Case {
        QPoint topLeft;
        bool allowed;
    } cases[] = {
        {{10, 10}, true},  {{9, 50}, false},   {{50, 9}, false},    // left and top edges
        {{379, 50}, true}, {{380, 50}, false},                      // the frame reaches the right edge
        {{50, 267}, true}, {{50, 268}, false},                      // the name band reaches the bottom
    };
    // Sideways the 30 pixel frame counts, not the 192 pixel window: 379 + 30 = 409 stays below
    // 410, 380 + 30 does not. Downwards the whole window counts: 267 + 42 = 309 passes, 268 + 42 =
    // 310 is refused.
    for (const Case& c : cases)
        EXPECT_EQ(PinDragAllowed(QRect(c.topLeft, QSize(192, 42)), visible, 30), c.allowed) << c.topLeft.x() << "," << c.topLeft.y();
}

TEST(MapGeometry, OnlyWholeWheelStepsZoom) {
    struct Case {
        int level, delta, next;
    } cases[] = {{5, 120, 6}, {5, -120, 4}, {10, 120, 10}, {1, -120, 1}, {5, 240, 5}, {5, 60, 5}, {5, -240, 5}};
    for (const Case& c : cases) EXPECT_EQ(WheelZoomLevel(c.level, c.delta), c.next) << c.level << " " << c.delta;
}

// Eight icons fill a row, and the height is 24 per row plus 2. For 17 icons that is 3 rows and 74,
// so a cell is 74 / 3 = 24 high and the last one starts at 2 * 24 + 1 = 49.
TEST(MapGeometry, IconPickerRowsAndCells) {
    struct Case {
        int icons, rows, height, cellHeight;
        QRect last;
    } cases[] = {
        {0, 0, 2, 0, {}},
        {8, 1, 26, 26, {7 * 26 + 1, 1, 24, 24}},
        {9, 2, 50, 25, {1, 26, 24, 23}},
        {17, 3, 74, 24, {1, 49, 24, 22}},
    };
    for (const Case& c : cases) {
        const PickerGrid grid = IconPickerGrid(c.icons, 210);
        EXPECT_EQ(grid.rows, c.rows) << c.icons;
        EXPECT_EQ(grid.height, c.height) << c.icons;
        EXPECT_EQ(grid.cellHeight, c.cellHeight) << c.icons;
        ASSERT_EQ(int(grid.cells.size()), c.icons);
        // With no icons the cell list is empty, and back() on an empty list is undefined.
        if (c.icons) {
            EXPECT_EQ(grid.cells.back(), c.last) << c.icons;
        }
    }
}
