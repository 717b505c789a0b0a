/*
 * Checks where a panel places its image and what it paints when the image file is missing.
 */
#include "Style/CShowStaic.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

namespace {
// The right and bottom edges are exclusive, so right less left is the width QRect wants.
QRect edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
}

TEST(ShowStaic, FitPlacesImageKeepingItsRatio) {
    struct Case { QSize image, panel; bool fit; QRect expected; };
    // A larger image shrinks to fit and is centred: 400 x 100 in 200 x 200 becomes 200 x 50,
    // leaving 75 above. A smaller one is not enlarged.
    const Case cases[] = {
        {{100, 50}, {300, 200}, true, edges(100, 75, 200, 125)},
        {{400, 100}, {200, 200}, true, edges(0, 75, 200, 125)},
        {{100, 400}, {200, 200}, true, edges(75, 0, 125, 200)},
        {{400, 200}, {200, 150}, true, edges(0, 25, 200, 125)},
        {{300, 600}, {200, 200}, true, edges(50, 0, 150, 200)},
        {{200, 100}, {100, 50}, true, edges(0, 0, 100, 50)},
        {{100, 50}, {300, 200}, false, edges(0, 0, 300, 200)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowStaticImageRect(c.image, c.panel, c.fit), c.expected)
            << c.image.width() << "x" << c.image.height() << " in " << c.panel.width() << "x" << c.panel.height();
}

TEST(ShowStaic, MissingImageStillPaintsBackground) {
    TempDir dir;
    CShowStaic panel;
    panel.resize(40, 30);
    EXPECT_TRUE(panel.SetImage(dir.file("none.png"), true, true, RGBRef(0, 0, 255)));
    EXPECT_EQ(panel.grab().toImage().pixel(5, 5), QColor(Qt::blue).rgb());
}
