// Long texts of other languages in controls placed for short ones: the room beside and below a
// control, and the fitting that uses it before it shrinks a font.
#include "Style/CPngButton.h"
#include "Style/TextFit.h"
#include "common/TextAudit.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

TEST(TextFit, RoomBesideAndBelowAControl) {
    const QRect label(10, 10, 60, 20);  // x 10..69, y 10..29
    const struct {
        const char* what;
        std::vector<QRect> siblings;
        int right, bottom;
    } cases[] = {
        {"alone", {}, 400 - 1 - 4, 300 - 1 - 2},
        {"an edit on its row", {QRect(100, 12, 80, 20)}, 100 - 1 - 4, 300 - 1 - 2},
        {"a control below is no wall beside", {QRect(20, 40, 80, 20)}, 395, 40 - 1 - 2},
        {"a control below and beside is no wall below", {QRect(100, 40, 80, 20)}, 395, 297},
        {"a control to its left is no wall", {QRect(0, 10, 8, 20)}, 395, 297},
        {"the nearest wall counts", {QRect(200, 10, 10, 10), QRect(150, 25, 10, 10)}, 150 - 1 - 4, 297},
        {"already touching: never less than itself", {QRect(71, 10, 10, 10)}, 69, 297},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoomToTheRight(label, c.siblings, 400), c.right) << c.what;
        EXPECT_EQ(RoomBelow(label, c.siblings, 300), c.bottom) << c.what;
    }
    const int sizes[][2] = {{13, 10}, {12, 9}, {16, 12}, {10, 9}, {9, 9}};
    for (const auto& s : sizes) EXPECT_EQ(SmallestFittingPixelSize(s[0]), s[1]) << s[0];
}

namespace {
QFont Pixels(int size) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(size);
    return font;
}
}  // namespace

TEST(TextFit, ControlsGrowIntoFreeRoomThenWrapThenShrink) {
    QWidget window;
    window.resize(400, 200);
    window.setFont(Pixels(13));
    // Room to the right: it grows, font untouched.
    auto* free = new QLabel(QStringLiteral("When the disks are full"), &window);
    free->setGeometry(10, 10, 40, 18);
    // An edit right beside it, room below: two lines.
    auto* boxed = new QLabel(QStringLiteral("Keep alarm log days"), &window);
    boxed->setGeometry(10, 40, 80, 18);
    auto* edit = new QWidget(&window);
    edit->setGeometry(94, 40, 100, 18);
    // No room anywhere: a smaller font.
    auto* tight = new QCheckBox(QStringLiteral("Record all"), &window);
    tight->setGeometry(200, 80, 70, 18);
    auto* wall = new QWidget(&window);
    wall->setGeometry(274, 80, 100, 18);
    // A skinned button keeps its picture's size and shrinks its caption.
    auto* png = new CPngButton(&window);
    png->setGeometry(10, 150, 60, 24);
    png->SetButtonText(4, 4, 0, QStringLiteral("Backup"), 0xFFFFFF, 18, false);
    // In a layout: a label only wraps.
    auto* column = new QWidget(&window);
    column->setGeometry(200, 120, 90, 70);
    auto* layout = new QVBoxLayout(column);
    auto* laidOut = new QLabel(QStringLiteral("Search the LAN for devices"), column);
    layout->addWidget(laidOut);
    window.show();
    QApplication::processEvents();
    ASSERT_FALSE(TextsThatDoNotFit(&window).isEmpty());

    FitTextsToWidgets(&window);
    QApplication::processEvents();
    EXPECT_TRUE(TextsThatDoNotFit(&window).isEmpty()) << TextsThatDoNotFit(&window).join('\n').toStdString();
    EXPECT_GT(free->width(), 40);
    EXPECT_EQ(free->font().pixelSize(), 13);
    EXPECT_EQ(boxed->width(), 80);
    EXPECT_TRUE(boxed->wordWrap());
    EXPECT_GT(boxed->height(), 18);
    EXPECT_EQ(tight->geometry(), QRect(200, 80, 70, 18));
    EXPECT_LT(tight->font().pixelSize(), 13);
    EXPECT_GE(tight->font().pixelSize(), 10);
    EXPECT_LT(png->Caption().font.pixelSize(), 18);
    EXPECT_EQ(png->width(), 60);
    EXPECT_TRUE(laidOut->wordWrap());
    // Nothing that fitted moved.
    EXPECT_EQ(edit->geometry(), QRect(94, 40, 100, 18));
}
