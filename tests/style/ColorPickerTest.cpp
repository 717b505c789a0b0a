// The colour button, the colour combo box, the palette with its cells, and the group-box
// helper, driven as the pin properties dialog and the search bar use them.
#include "StyleTestSupport.h"
#include "Style/CColorBtn.h"
#include "Style/CColorBtnDlg.h"
#include "Style/CColorSelectComboBox.h"
#include "Style/CMapPinStatic.h"
#include "Style/EnableGroupBoxControls.h"
#include "common/TempDir.h"

#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
using M = MessageRecorder::Message;
}

// Both rectangles are built from two points, and QRect counts the second point as inside: the
// swatch from (7, 7) to (52, 16) is 46 pixels wide and 10 high, the marker from (51, 17) to (55,
// 19) is 5 by 3.
TEST(ColorBtn, SixtyByTwentyFourDrawsSwatchAndMarkerWhereExpected) {
    EXPECT_EQ(ColorBtnSwatchRect(QSize(60, 24)), QRect(QPoint(7, 7), QPoint(52, 16)));
    EXPECT_EQ(ColorBtnMarkerRect(QSize(60, 24)), QRect(QPoint(51, 17), QPoint(55, 19)));
    CColorBtn button;
    button.resize(60, 24);
    button.SetColor(RGBRef(0, 128, 0));
    QImage shown = button.grab().toImage();
    // The swatch is probed at its first and last pixel, and (6, 7) just left of it must be white,
    // so a swatch that is off by one pixel fails.
    EXPECT_EQ(QColor(shown.pixel(7, 7)), QColor(0, 128, 0));
    EXPECT_EQ(QColor(shown.pixel(52, 16)), QColor(0, 128, 0));
    EXPECT_EQ(QColor(shown.pixel(6, 7)), QColor(Qt::white));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(185, 185, 185));
    EXPECT_EQ(QColor(shown.pixel(51, 17)), QColor(240, 240, 240));  // marker box
    EXPECT_EQ(QColor(shown.pixel(52, 18)), QColor(Qt::black));      // its triangle
    EXPECT_TRUE(SaveScreenshot(button, "colorbtn"));

    // A picture shows its first third; one that does not load leaves the swatch white.
    TempDir dir;
    // The strip holds three frames of 10 x 10. Only the first is yellow, so a button that squeezed
    // the whole strip into the swatch would show blue near the right end, at (50, 15).
    QImage strip(30, 10, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) strip.setPixel(x, y, qRgb(255, 255, 0));
    strip.save(dir.file("pin.png"));
    button.SetImage(dir.file("pin.png"));
    EXPECT_TRUE(button.IsPictureMode());
    EXPECT_EQ(QColor(button.grab().toImage().pixel(50, 15)), QColor(255, 255, 0));
    // White here also shows that neither the picture loaded before nor the green set earlier
    // remains after a failed load.
    button.SetImage(dir.file("none.png"));
    EXPECT_EQ(QColor(button.grab().toImage().pixel(30, 12)), QColor(Qt::white));
}

TEST(ColorSelectComboBox, GrowsItsColoursAndDrawsStrips) {
    CColorSelectComboBox box;
    // Index -1 appends, and the return value is the index the entry got. The last argument is the
    // number kept as the item's data, read back below as 2 for the second entry.
    EXPECT_EQ(box.InsertColor(-1, "All", RGBRef(70, 163, 255), 1), 0);
    EXPECT_EQ(box.Colours().size(), 2u);
    const QRect swatch(2, 2, 30, 12);
    // One entry: one swatch, no division by zero.
    EXPECT_EQ(ColorComboSwatches(swatch, 0, box.Colours()), (std::vector<ColorSegment>{{swatch, RGBRef(70, 163, 255)}}));
    EXPECT_EQ(box.InsertColor(-1, "Alarm", RGBRef(255, 0, 0), 2), 1);
    EXPECT_EQ(box.itemData(1).toUInt(), 2u);
    // Two entries: entry 0 is one segment as wide as the swatch in its own colour.
    const auto two = ColorComboSwatches(swatch, 0, box.Colours());
    // The widths fit the swatch divided by one less than the number of entries: 30 / 1 = 30 for
    // two entries, which leaves the second segment empty, and 30 / 2 = 15 for three.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (ColorSegment{swatch, RGBRef(70, 163, 255)}));
    EXPECT_TRUE(two[1].rect.isEmpty());
    EXPECT_EQ(ColorComboSwatches(swatch, 1, box.Colours()).front().colour, RGBRef(255, 0, 0));
    // With nothing selected, index -1, the swatch is white and no element of the array is looked
    // up.
    EXPECT_EQ(ColorComboSwatches(swatch, -1, box.Colours()).front().colour, 0xFFFFFFu);
    // Inserting in front keeps the array's elements in place; only the new index changes.
    EXPECT_EQ(box.InsertColor(0, "Front", RGBRef(1, 2, 3), 3), 0);
    // Element 0 now holds the new colour, and red stays at 1 where a list insert would have moved
    // it to 2. The array has one element more than the box has entries: two for one entry, four
    // for three.
    EXPECT_EQ(box.Colours(), (std::vector<COLORREF>{RGBRef(1, 2, 3), RGBRef(255, 0, 0), 0, 0}));
    const auto three = ColorComboSwatches(swatch, 0, box.Colours());
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].rect.width(), 15);
    EXPECT_EQ(three[1].rect.width(), 15);

    box.resize(160, 24);
    box.setCurrentIndex(1);
    EXPECT_TRUE(SaveScreenshot(box, "colorcombo"));
    // Disabled: grey swatch.
    box.setEnabled(false);
    const QImage grey = box.grab().toImage();
    // Equal red, green and blue parts mean grey of whatever shade, so the check does not depend on
    // the exact tone.
    const QColor swatchColour(grey.pixel(20, 12));
    EXPECT_EQ(swatchColour.red(), swatchColour.green());
    EXPECT_EQ(swatchColour.green(), swatchColour.blue());
}

TEST(ColorBtnDlg, CellsPickAColourAndThePaletteHides) {
    MessageRecorder owner;
    CColorBtnDlg palette(&owner);
    const auto rects = PaletteCellRects(QSize(168, 205));
    EXPECT_EQ(rects[0], QRect(QPoint(1, 1), QPoint(22, 24)));
    // With seven cells to a row, index 35 opens the sixth row. Rows are 26 pixels apart and this
    // one sits 20 lower: 130 + 20 + 1 = 151.
    EXPECT_EQ(rects[5 * 7].top(), 5 * 26 + 20 + 1);
    COLORREF picked = 0xFFFFFFFF;
    QObject::connect(&palette, &CColorBtnDlg::colourPicked, [&](COLORREF c) { picked = c; });
    palette.show();
    EXPECT_TRUE(SaveScreenshot(palette, "colorpalette"));
    CMapPinStatic* cell = palette.Cell(10);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    // The cell posts its click and does not call the palette directly, so the pending events are
    // delivered before the pick is checked.
    QCoreApplication::sendPostedEvents(&palette);
    EXPECT_EQ(picked, PaletteColours()[10]);
    EXPECT_FALSE(palette.isVisible());

    // Button 1268 asks through the seam; a cancel picks nothing.
    palette.show();
    // The chooser stands in for the modal colour dialog, which would block the test. An empty
    // optional is a cancel, so picked must still hold the colour of cell 10.
    CColorBtnDlg::SetColourChooser([](const QColor&, QWidget*) { return std::optional<QColor>(); });
    palette.CustomButton()->click();
    EXPECT_EQ(picked, PaletteColours()[10]);
    CColorBtnDlg::SetColourChooser([](const QColor&, QWidget*) { return std::optional<QColor>(QColor(1, 2, 3)); });
    palette.show();
    palette.CustomButton()->click();
    EXPECT_EQ(picked, RGBRef(1, 2, 3));
    EXPECT_FALSE(palette.isVisible());
    // The chooser belongs to the class, not to this palette, so it would stay set for later tests.
    // EXPECT checks do not leave the test, so this line is reached even when one of them fails.
    CColorBtnDlg::SetColourChooser(nullptr);

    // Losing activation hides it.
    palette.show();
    // The event is sent by hand so that the result does not depend on how the window system moves
    // the activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&palette, &deactivate);
    EXPECT_FALSE(palette.isVisible());
}

TEST(MapPinStatic, ShowsColourOrIconAndPostsItsClick) {
    MessageRecorder host;
    auto* cell = new CMapPinStatic(&host, 42);
    cell->setGeometry(0, 0, 20, 20);
    // No colour has been set yet, so red is what a new cell shows, inside a grey border.
    EXPECT_EQ(QColor(cell->grab().toImage().pixel(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(cell->grab().toImage().pixel(0, 0)), QColor(172, 168, 153));
    TempDir dir;
    QImage strip(30, 10, QImage::Format_RGB32);
    strip.fill(Qt::green);
    strip.save(dir.file("icon.png"));
    EXPECT_TRUE(cell->SetIconFile(dir.file("icon.png")));
    const QImage icon = cell->grab().toImage();
    // The 10 x 10 frame is drawn unscaled from the corner and covers the border there: (0, 0) was
    // grey before and is green now.
    EXPECT_EQ(QColor(icon.pixel(0, 0)), QColor(Qt::green));
    EXPECT_EQ(QColor(icon.pixel(15, 15)), QColor(172, 168, 153));  // beyond the first frame
    host.show();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    // The cell's number, 42, travels as the first parameter, which lets one host tell its cells
    // apart. take() also empties the record, so the check after the right click sees that click
    // alone.
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_ICONCELL_CLICKED, 42, 0}}));
    QTest::mouseClick(cell, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.take().empty());
}

TEST(EnableGroupBoxControls, ChangesTheControlsInsideTheBoxOnly) {
    QWidget dialog;
    // The buttons are children of the dialog, not of the box, so position alone decides. The box
    // covers x from 10 to 209; the button called across runs from 190 to 239, sticks out and is
    // left alone.
    auto* box = new QGroupBox(&dialog);
    box->setGeometry(10, 10, 200, 100);
    auto* inside = new QPushButton(&dialog);
    inside->setGeometry(20, 20, 50, 20);
    auto* onEdge = new QPushButton(&dialog);
    onEdge->setGeometry(10, 10, 200, 100);
    auto* across = new QPushButton(&dialog);
    across->setGeometry(190, 20, 50, 20);
    EXPECT_EQ(EnableGroupBoxControls(box, false), 3);  // the box, inside and on the edge
    EXPECT_FALSE(inside->isEnabled());
    EXPECT_FALSE(onEdge->isEnabled());
    EXPECT_TRUE(across->isEnabled());
    EXPECT_EQ(EnableGroupBoxControls(box, true), 3);
    EXPECT_TRUE(inside->isEnabled());
    EXPECT_EQ(EnableGroupBoxControls(inside, false), 0);  // a push button
    EXPECT_EQ(EnableGroupBoxControls(nullptr, false), 0);
    // A box without a parent has no sibling controls to go through, and the result is 0: the box
    // itself is not counted either.
    QGroupBox orphan;
    EXPECT_EQ(EnableGroupBoxControls(&orphan, false), 0);
}
