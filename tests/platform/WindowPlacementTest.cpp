// The large windows fill the work area with their frame: the inner rectangle for a frame.
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, InnerRectLeavesRoomForTheFrameInsideTheWorkArea) {
    struct Case {
        QRect workArea;
        QMargins frame;
        QRect inner;
    } cases[] = {
        {{0, 0, 1600, 1000}, {0, 0, 0, 0}, {0, 0, 1600, 1000}},         // not framed yet
        {{0, 0, 1600, 1000}, {1, 20, 1, 1}, {1, 20, 1598, 979}},        // title bar 20, borders 1
        {{0, 30, 1600, 970}, {4, 24, 4, 4}, {4, 54, 1592, 942}},        // a panel above the work area
        {{1600, 0, 1280, 1024}, {2, 22, 2, 2}, {1602, 22, 1276, 1000}}, // a second screen on the right
        {{0, 0, 30, 20}, {20, 20, 20, 20}, {20, 20, 1, 1}},             // a frame wider than the area
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InnerRectWithin(c.workArea, c.frame), c.inner);
        if (c.inner.width() > 1) EXPECT_EQ(InnerRectWithin(c.workArea, c.frame).marginsAdded(c.frame), c.workArea);
    }
}
