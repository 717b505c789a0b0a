#include "Style/CColorStatic.h"

#include <gtest/gtest.h>

TEST(ColorStatic, BackgroundOneKeepsTransparencyAnyOtherMakesOpaque) {
    CColorStatic label;
    label.SetBkColor(1);
    EXPECT_TRUE(label.IsTransparent());
    label.SetBkColor(0);
    EXPECT_FALSE(label.IsTransparent());
    EXPECT_EQ(label.BkColor(), QColor(Qt::black));
    label.SetTextColor(RGBRef(255, 0, 0));
    EXPECT_EQ(label.TextColor(), QColor(255, 0, 0));
}

TEST(ColorStatic, OpaqueLabelPaintsItsColourTransparentOneDoesNot) {
    QWidget parent;
    parent.resize(50, 30);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::green);
    parent.setPalette(pal);
    CColorStatic label(&parent);
    label.setGeometry(0, 0, 50, 30);
    EXPECT_EQ(parent.grab().toImage().pixel(45, 25), QColor(Qt::green).rgb());
    label.SetBkColor(RGBRef(0, 0, 255));
    EXPECT_EQ(parent.grab().toImage().pixel(45, 25), QColor(Qt::blue).rgb());
}

TEST(GradientRect, BandCountsAndOverhangFollowTheExtent) {
    struct Case { QRect rect; bool horizontal; size_t bands; int bandSize; };
    const Case cases[] = {
        {QRect(0, 0, 10, 300), false, 150, 2},
        {QRect(0, 0, 10, 301), false, 151, 2},
        {QRect(0, 0, 100, 10), true, 100, 1},
        {QRect(0, 0, 301, 10), true, 150, 2},
    };
    for (const Case& c : cases) {
        const auto bands = GradientBands(c.rect, 0xFFFFFF, 0x000000, c.horizontal, true);
        ASSERT_EQ(bands.size(), c.bands) << c.rect.width() << "x" << c.rect.height();
        EXPECT_EQ(c.horizontal ? bands.front().rect.width() : bands.front().rect.height(), c.bandSize);
    }
}

TEST(GradientRect, ReverseStartsAtTheFarEdgeAndLeftoverShows) {
    // Vertical, reverse: the first band sits at the bottom, holding the colour one step from the start.
    auto v = GradientBands(QRect(0, 0, 10, 301), 0xFFFFFF, 0x000000, false, true);
    EXPECT_EQ(v.front().rect.top(), 299);
    EXPECT_EQ(v.back().rect.top(), -1);  // the 151st band reaches one pixel beyond the top
    // Horizontal, reverse: bands from the right; the leftmost column stays unpainted.
    auto h = GradientBands(QRect(0, 0, 301, 10), 0xFFFFFF, 0x000000, true, true);
    int leftmost = 301;
    for (const auto& b : h) leftmost = std::min(leftmost, b.rect.left());
    EXPECT_EQ(leftmost, 1);
    // Same start and end colour: a plain fill.
    for (const auto& b : GradientBands(QRect(0, 0, 20, 40), 0xF29F36, 0xF29F36, false, true))
        EXPECT_EQ(b.colour, 0xF29F36u);
    // Start above end per component: counts down.
    auto down = GradientBands(QRect(0, 0, 10, 128), 0x000000, 0x8080FF, false, false);
    EXPECT_EQ(down.back().colour, 0x000000u);
}
