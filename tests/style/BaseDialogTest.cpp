/*
 * Checks three behaviours of TBaseDialog: the rounded window mask that follows its size, the
 * background image scaled to the client area, and dragging the window by its background. The
 * region is first tested through RoundedWindowRegion alone, then through the mask of a shown
 * dialog. Mouse positions are relative to the widget that receives them, so they shift with the
 * dialog as it moves.
 */
#include "Style/TBaseDialog.h"
#include "StyleTestSupport.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

TEST(BaseDialog, CornerEllipseRoundsTheRegion) {
    const QRegion small = RoundedWindowRegion({200, 100}, {5, 5});
    const QRegion large = RoundedWindowRegion({200, 100}, {20, 20});
    EXPECT_TRUE(small.contains(QPoint(100, 50)));
    EXPECT_FALSE(small.contains(QPoint(0, 0)));
    EXPECT_TRUE(small.contains(QPoint(3, 3)));
    EXPECT_FALSE(large.contains(QPoint(2, 2)));
    // Mirror of (2, 2) in a 200 x 100 area: 199 - 2 and 99 - 2.
    EXPECT_FALSE(large.contains(QPoint(197, 97)));
    EXPECT_TRUE(RoundedWindowRegion({0, 0}, {5, 5}).isEmpty());
}

TEST(BaseDialog, RegionFollowsEverySize) {
    UseBuiltSkin();
    TBaseDialog dialog;
    dialog.SetCornerSize({20, 20});
    dialog.resize(300, 200);
    dialog.show();
    EXPECT_TRUE(dialog.mask().contains(QPoint(150, 195)));
    EXPECT_FALSE(dialog.mask().contains(QPoint(299, 199)));
    dialog.resize(400, 300);
    // (350, 250) lies outside the former 300 x 200 size, so a mask left over from before the
    // resize would fail here.
    EXPECT_TRUE(dialog.mask().contains(QPoint(350, 250)));
    EXPECT_FALSE(dialog.mask().contains(QPoint(399, 299)));
    SetProgramDirOverride(QString());
}

TEST(BaseDialog, BackgroundIsStretchedAndMissingOneIsHarmless) {
    TempProgramDir dir;
    QDir().mkpath(dir.file("Skin/vista"));
    QImage bg(2, 2, QImage::Format_RGB32);
    bg.fill(Qt::red);
    // Scaled to 100 x 80, each source pixel covers 50 x 40, which puts (80, 70) in the blue
    // quarter. Tiling would show red there, as both coordinates are even.
    bg.setPixel(1, 1, qRgb(0, 0, 255));
    bg.save(dir.file("Skin/vista/DlgBG_background.png"));
    TBaseDialog dialog;
    dialog.resize(100, 80);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixel(20, 20), QColor(Qt::red).rgb());
    EXPECT_EQ(shot.pixel(80, 70), QColor(Qt::blue).rgb());  // stretched, not tiled

    dialog.SetBackground(QStringLiteral("vista\\nothing.png"));
    // A failed load drops the earlier image instead of keeping it.
    EXPECT_TRUE(dialog.Background().isNull());
    dialog.grab();  // paints without an image
}

TEST(BaseDialog, PressOnBackgroundMovesItUntilTheReleasePressOnChildDoesNot) {
    UseBuiltSkin();
    TBaseDialog dialog;
    dialog.resize(200, 120);
    auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->setGeometry(10, 10, 60, 24);
    dialog.show();
    // On a desktop the window manager places it first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialog.IsMoving());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The background carries the dialog as far as the mouse goes, and no further after the release.
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_TRUE(dialog.IsMoving());
    // From the press at (150, 100) to (110, 130) is a shift of (-40, 30), which the dialog must
    // follow exactly.
    QTest::mouseMove(&dialog, QPoint(110, 130));
    EXPECT_EQ(dialog.pos(), start + QPoint(-40, 30));
    // The dialog has moved along with the mouse, so the same screen point is again (150, 100)
    // inside it.
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_FALSE(dialog.IsMoving());
    const QPoint released = dialog.pos();
    QTest::mouseMove(&dialog, QPoint(20, 20));
    // (On a desktop the window manager reports the move some time later.)
    EXPECT_TRUE(WaitFor([&] { return dialog.windowHandle()->position() == released; }));
    EXPECT_EQ(dialog.pos(), released);
    SetProgramDirOverride(QString());
}
