// Where the player view puts its windows: n x n cells with 1-pixel lines, one window alone, and
// nothing laid out in a video area of 100 pixels or less.
#include "playback/PlayerGrid.h"

#include <gtest/gtest.h>

using namespace quaylet;

TEST(PlayerGrid, CellsOfTheGridAtTwoSizes) {
    const QRect area(0, 0, 801, 601);
    // c = (801 - 3) / 2 = 399, d = (601 - 3) / 2 = 299
    EXPECT_EQ(PlayerGridCell(area, 2, 0), QRect(1, 1, 399, 299));
    EXPECT_EQ(PlayerGridCell(area, 2, 1), QRect(401, 1, 399, 299));
    EXPECT_EQ(PlayerGridCell(area, 2, 2), QRect(1, 301, 399, 299));
    EXPECT_EQ(PlayerGridCell(area, 2, 3), QRect(401, 301, 399, 299));
    EXPECT_EQ(PlayerGridCell(QRect(0, 0, 1620, 838), 1, 0), QRect(1, 1, 1618, 836));
    // A 3 x 3 grid leaves 1-pixel lines between cells too.
    EXPECT_EQ(PlayerGridCell(QRect(0, 0, 304, 304), 3, 4), QRect(102, 102, 100, 100));
    EXPECT_EQ(PlayerSingleCell(area), QRect(1, 1, 799, 599));
}

TEST(PlayerGrid, VideoAreaEndsAboveThePlayBarAndHasAFloor) {
    EXPECT_EQ(PlayerVideoArea(QRect(0, 0, 1620, 913), 848), QRect(0, 0, 1620, 838));
    EXPECT_TRUE(PlayerVideoArea(QRect(0, 0, 100, 913), 848).isEmpty());
    EXPECT_TRUE(PlayerVideoArea(QRect(0, 0, 1620, 175), 110).isEmpty());  // 100 high
    EXPECT_FALSE(PlayerVideoArea(QRect(0, 0, 101, 176), 111).isEmpty());
}
