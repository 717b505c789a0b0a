/*
 * Covers two answers to text that is wider than its place: a painted caption shrinks and is then
 * cut, and an open combo list grows wider than its box. FitCaption picks the font and the text to
 * show, while DrawCaption, called from a paint event, also reports a cut caption and puts the
 * whole text in a tool tip. The reports gather in a store shared by the process, which
 * TakeCutCaptions returns and empties, so a test drains it before it counts. The combo tests open
 * the list by a real click and measure its rows.
 */
#include "Style/CColorSelectComboBox.h"
#include "Style/ComboListWidth.h"
#include "Style/PaintedCaption.h"
#include "Style/TextFit.h"

#include "common/OperatorActions.h"
#include "common/WaitFor.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

QFont PixelFont(int pixels) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

int Advance(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// A window that paints one caption in a box, as the accordion's sections do.
class CaptionWindow : public QWidget {
public:
    QString text;
    QRect box{10, 5, 60, 20};
    bool cut = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        cut = DrawCaption(painter, *this, box, Qt::AlignLeft | Qt::AlignVCenter, PixelFont(14), text);
    }
};

constexpr int kSwatchWidth = 32;  // the colour swatch and its gap before an entry's text

// Opens the drop-down with a click and checks that each entry's row holds its text, the text
// margins on both sides and `indent` pixels drawn before the text.
void CheckEntriesShowWhole(QWidget& window, QComboBox& combo, int indent, const char* what) {
    window.show();
    // The click needs a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Operator::Click(&combo)) << what;
    QAbstractItemView* list = combo.view();
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); })) << what;
    EXPECT_GE(list->width(), combo.width()) << what;
    // An entry is drawn whole when its row, the list's width, holds its text and the text margins.
    const QFontMetrics metrics(list->font());
    // Each side of the text gets the style's focus margin plus one pixel, the room Qt's item views
    // leave there.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int row = 0; row < combo.count(); ++row) {
        // Compares the viewport and not the list, because a vertical scroll bar takes its width
        // from the rows.
        EXPECT_GE(list->viewport()->width(), indent + metrics.horizontalAdvance(combo.itemText(row)) + margins)
            << what << ": " << combo.itemText(row).toStdString();
    }
    combo.hidePopup();
}

}  // namespace

TEST(PaintedCaption, KeepsItsFontShrinksToTheFloorThenCutsWithTheWholeText) {
    const QFont font = PixelFont(16);
    const QString words = QStringLiteral("Управление PTZ");
    // The limits are measured with the font in use, so the cases one pixel apart hold whichever
    // font the machine has.
    const int whole = Advance(font, words);
    const int atFloor = Advance(PixelFont(SmallestFittingPixelSize(16)), words);
    struct Case {
        const char* what;
        int width;
        bool smaller, cut;
    };
    const Case cases[] = {
        {"room to spare", whole + 40, false, false},
        {"exactly its width", whole, false, false},
        {"one pixel short", whole - 1, true, false},
        {"fits only at the floor", atFloor, true, false},
        {"too narrow even at the floor", atFloor - 1, true, true},
        {"no room at all", 0, true, true},
    };
    for (const Case& c : cases) {
        const CaptionFit fit = FitCaption(font, words, c.width);
        // Asks for the size really in use, which can differ from the one requested.
        const int pixels = QFontInfo(fit.font).pixelSize();
        EXPECT_EQ(pixels < 16, c.smaller) << c.what;
        EXPECT_GE(pixels, SmallestFittingPixelSize(16)) << c.what;
        EXPECT_EQ(fit.cut, c.cut) << c.what;
        // Whatever was done, the result must fit. With width 0 nothing that takes up room may be
        // left.
        EXPECT_LE(Advance(fit.font, fit.shown), std::max(c.width, 0)) << c.what;
        if (c.cut) EXPECT_NE(fit.shown, words) << c.what;
        else EXPECT_EQ(fit.shown, words) << c.what;
    }
}

TEST(PaintedCaption, ACutCaptionIsReportedOnceAndTheWholeTextIsTheBoxsToolTip) {
    // Drops reports left by earlier tests, which would spoil the count.
    TakeCutCaptions();
    CaptionWindow window;
    window.resize(100, 30);
    window.text = QStringLiteral("Архивиране и възстановяване");
    window.grab();
    // The second paint of the same cut caption must not add a second report.
    window.grab();
    EXPECT_TRUE(window.cut);
    const QStringList cut = TakeCutCaptions();
    ASSERT_EQ(cut.size(), 1) << cut.join('\n').toStdString();
    EXPECT_TRUE(cut.front().contains(window.text)) << cut.front().toStdString();

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The box spans x 10 to 69 and y 5 to 24, so its centre lies inside and (90, 25) does not.
    // Help events are sent directly, without waiting for the pointer to rest.
    QHelpEvent inside(QEvent::ToolTip, window.box.center(), window.mapToGlobal(window.box.center()));
    EXPECT_TRUE(QApplication::sendEvent(&window, &inside));
    QHelpEvent outside(QEvent::ToolTip, QPoint(90, 25), window.mapToGlobal(QPoint(90, 25)));
    // An event can be delivered and still be ignored, so either outcome counts as no tip.
    EXPECT_FALSE(QApplication::sendEvent(&window, &outside) && outside.isAccepted());

    // Showing the window painted the long caption again, so the store is emptied before the short
    // text is tried.
    TakeCutCaptions();
    window.text = QStringLiteral("PTZ");  // now fits: no tip, nothing reported
    window.grab();
    EXPECT_FALSE(window.cut);
    // The same spot as before: the tip of the long caption must be gone once its text fits.
    QHelpEvent again(QEvent::ToolTip, window.box.center(), window.mapToGlobal(window.box.center()));
    EXPECT_FALSE(QApplication::sendEvent(&window, &again) && again.isAccepted());
    EXPECT_TRUE(TakeCutCaptions().isEmpty());
}

TEST(ComboList, TheOpenListShowsEachEntryWholeHoweverNarrowTheBox) {
    // Takes effect through the application object, so it comes before the boxes are created and
    // needs no call for each of them.
    WidenEveryComboList(*qApp);
    struct Case {
        const char* what;
        QStringList entries;
        int boxWidth;
    };
    // The third case has twelve entries, more than the ten Qt shows by default, with the longest
    // at the end. The list must be wide enough for an entry out of sight and for the scroll bar as
    // well.
    const Case cases[] = {
        {"entries longer than the box", {QStringLiteral("Normal recording"), QStringLiteral("Alarm recording")}, 80},
        {"short entries keep the box's width", {QStringLiteral("1"), QStringLiteral("2")}, 120},
        {"more entries than the list shows",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
          QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("j"),
          QStringLiteral("k"), QStringLiteral("Motion detection recording")},
         70},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 80);
        QComboBox combo(&window);
        combo.setGeometry(10, 10, c.boxWidth, 24);
        combo.addItems(c.entries);
        CheckEntriesShowWhole(window, combo, 0, c.what);
    }
    // The drop-down whose entries draw a colour swatch before their text.
    QWidget window;
    window.resize(300, 80);
    CColorSelectComboBox colours(&window);
    colours.setGeometry(10, 10, 90, 24);
    colours.InsertColor(0, QStringLiteral("Normal recording"), 0xFFA346, 1);
    colours.InsertColor(1, QStringLiteral("Alarm recording"), 0x0000FF, 2);
    // The swatch pushes the text 32 pixels to the right, so a list sized by text alone would be
    // too narrow here.
    CheckEntriesShowWhole(window, colours, kSwatchWidth, "colour entries");
}

