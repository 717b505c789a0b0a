/*
 * Checks how a four-frame picture button picks, sizes and paints its frame. Two tests call the
 * frame and caption helpers directly; the others load a saved strip into a real button and read
 * its geometry, pixels or click count. Since FourColourStrip paints each frame in its own plain
 * colour, one pixel tells which is showing.
 */
#include "Style/CPngButton.h"
#include "StyleTestSupport.h"
#include "common/TempDir.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

TEST(PngButton, FrameFollowsStateWithCheckedAndDisabledWinning) {
    struct Case { bool disabled, pressed, checked, hover; int frame; };
    const Case cases[] = {
        {false, false, false, false, 0}, {false, false, false, true, 1}, {false, true, false, false, 2},
        {false, false, true, true, 2},   {true, false, true, false, 3},  {true, true, false, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PngButtonFrame(c.disabled, c.pressed, c.checked, c.hover), c.frame)
            << c.disabled << c.pressed << c.checked << c.hover;
}

TEST(PngButton, VerticalCaptionBreaksTwoPerLineOnlyInChinese) {
    // With 0 a break follows each pair and also the odd last character, so five characters make
    // lines of 2, 2 and 1.
    EXPECT_EQ(VerticalCaption(QStringLiteral("abcde"), 0), QStringLiteral("ab\ncd\ne\n"));
    EXPECT_EQ(VerticalCaption(QStringLiteral("abcde"), 1), QStringLiteral("a\nb\nc\nd\ne\n"));
    EXPECT_EQ(VerticalCaption(QString(), 0), QString());
}

TEST(PngButton, StripOf403PixelsGivesFramesOf100AndResizesButton) {
    TempDir dir;
    // 403 / 4 is 100 in whole numbers, so the three spare columns must not widen the button.
    FourColourStrip(100, 24).copy(0, 0, 403, 24).save(dir.file("b.png"));
    QWidget parent;
    CPngButton button(&parent);
    button.move(7, 9);
    button.LoadImage(dir.file("b.png"));
    EXPECT_EQ(button.FrameWidth(), 100);
    EXPECT_EQ(button.geometry(), QRect(7, 9, 100, 24));

    // A failed load must not leave the old picture's 100 x 24 behind.
    button.LoadImage(dir.file("missing.png"));
    EXPECT_EQ(button.size(), QSize(0, 0));
}

TEST(PngButton, GrabShowsTheFrameOfTheState) {
    TempDir dir;
    FourColourStrip(30, 20).save(dir.file("b.png"));
    QWidget parent;
    CPngButton button(&parent);
    button.LoadImage(dir.file("b.png"));
    auto centre = [&] { return button.grab().toImage().pixel(15, 10); };
    EXPECT_EQ(centre(), 0xFFFF0000u);  // normal
    button.SetChecked(true);
    EXPECT_EQ(centre(), 0xFF0000FFu);  // checked
    EXPECT_EQ(button.FontWeight(), 700);
    button.setEnabled(false);
    EXPECT_EQ(centre(), 0xFF808080u);  // disabled beats checked
    button.setEnabled(true);
    button.SetChecked(false);
    button.setDown(true);
    EXPECT_EQ(centre(), 0xFF0000FFu);  // pressed
    EXPECT_EQ(button.FontWeight(), 400);
}

TEST(PngButton, QuickSecondClickIsASecondClick) {
    TempDir dir;
    FourColourStrip(30, 20).save(dir.file("b.png"));
    QWidget parent;
    CPngButton button(&parent);
    button.LoadImage(dir.file("b.png"));
    parent.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    const QPoint at(15, 10);
    QTest::mousePress(&button, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    // Qt sends the second press of a quick pair as a double-click event, so the button must treat
    // it as a press for the next release to click.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &dbl);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);
}
