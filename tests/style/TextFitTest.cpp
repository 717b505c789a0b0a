// Long texts of other languages in controls placed for short ones: the room beside and below a
// control, and the fitting that uses it before it shrinks a font.
#include "Style/CPngButton.h"
#include "Style/TextFit.h"
#include "common/TextAudit.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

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
        {"a group's frame around it keeps it inside its line", {QRect(0, 0, 200, 100)}, 199 - 1 - 4, 99 - 1 - 2},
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

// A label draws whole line boxes: one line is judged by its ink, more lines by the boxes they are
// laid out in, or the lowest line's descenders are cut ("Aufnahmen behalten (Tage)" on two lines
// of 14 px in a label 26 px high).
TEST(TextFit, ATextOnMoreLinesNeedsItsWholeLineBoxes) {
    const int top = Qt::AlignLeft | Qt::AlignTop, centred = Qt::AlignLeft | Qt::AlignVCenter;
    const struct {
        const char* text;
        int pixels;
        QSize place;
        int flags;
        bool fits;
    } cases[] = {
        {"Aufnahmen behalten (Tage)", 12, {138, 26}, top | Qt::TextWordWrap, false},
        {"Aufnahmen behalten (Tage)", 12, {138, 28}, top | Qt::TextWordWrap, true},
        {"Alarmaufnahmen (Tage)", 12, {110, 28}, centred | Qt::TextWordWrap, true},
        {"Alarmaufnahmen (Tage)", 12, {110, 27}, centred | Qt::TextWordWrap, false},
        {"Zwei\nZeilen", 12, {138, 26}, top, false},
        {"Zwei\nZeilen", 12, {138, 28}, top, true},
        {"Keep alarm log (days)", 13, {100, 31}, top | Qt::TextWordWrap, false},  // 2 x 15.1 px
        {"Keep alarm log (days)", 13, {100, 32}, top | Qt::TextWordWrap, true},
        // On one line the ink is what counts: a box shorter than the line fits it.
        {"Aufnahmen", 12, {200, 11}, centred | Qt::TextWordWrap, true},
        {"Start time", 13, {80, 13}, centred, true},
        {"Aufnahmen behalten (Tage)", 12, {138, 13}, centred, false},  // too wide
    };
    for (const auto& c : cases) {
        const QRect place(QPoint(0, 0), c.place);
        const QRect room = TextRoomRect(Pixels(c.pixels), place, c.flags, QString::fromUtf8(c.text));
        EXPECT_EQ(place.contains(room), c.fits) << c.text << " at " << c.pixels << " px in " << c.place.width() << 'x'
                                                << c.place.height() << " needs " << room.width() << 'x' << room.height();
    }

    // The settings page's row: the fitter wraps the label into the room down to the next row.
    QWidget window;
    window.resize(300, 120);
    window.setFont(Pixels(12));
    auto* label = new QLabel(QStringLiteral("Aufnahmen behalten (Tage)"), &window);
    label->setGeometry(10, 10, 138, 16);
    (new QWidget(&window))->setGeometry(152, 9, 90, 18);  // the field beside it
    (new QLabel(QStringLiteral("Alarmaufnahmen (Tage)"), &window))->setGeometry(10, 40, 138, 16);
    window.show();
    QApplication::processEvents();
    FitTextsToWidgets(&window);
    QApplication::processEvents();
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->width(), 138);
    EXPECT_EQ(label->height(), 28);
    EXPECT_TRUE(TextsThatDoNotFit(&window).isEmpty()) << TextsThatDoNotFit(&window).join('\n').toStdString();
}

TEST(TextFit, ANarrowerPaddingKeepsTheButtonsOwnRules) {
    const struct {
        const char* sheet;
        const char* narrowed;
    } cases[] = {
        {"", "padding-left: 2px; padding-right: 2px;"},
        {"padding: 0px 4px; min-height: 0px;", "padding: 0px 4px; min-height: 0px; padding-left: 2px; padding-right: 2px;"},
        {"  min-height: 0px ", "min-height: 0px; padding-left: 2px; padding-right: 2px;"},
        {"QPushButton { min-height: 0px; }",
         "QPushButton { min-height: 0px; } QPushButton { padding-left: 2px; padding-right: 2px; }"},
        {"min-height: 0px; padding-left: 2px; padding-right: 2px;", "min-height: 0px; padding-left: 2px; padding-right: 2px;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithNarrowSidePadding(QString::fromLatin1(c.sheet)).toStdString(), c.narrowed) << '"' << c.sheet << '"';
}

namespace {

// What the fitting may change on a control.
struct FitLook {
    QRect geometry;
    int pixelSize = 0;
    bool wordWrap = false;
    QString styleSheet;
    int minimumWidth = 0;
    std::vector<int> sections;
    bool operator==(const FitLook&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FitLook& l) {
    out << l.geometry.x() << ',' << l.geometry.y() << ' ' << l.geometry.width() << 'x' << l.geometry.height() << ' '
        << l.pixelSize << "px" << (l.wordWrap ? " wrapped" : "") << " min " << l.minimumWidth << " '"
        << l.styleSheet.toStdString() << "' sections";
    for (int s : l.sections) out << ' ' << s;
    return out;
}

FitLook LookOf(QWidget* w) {
    FitLook look{w->geometry(), w->font().pixelSize(), false, w->styleSheet(), w->minimumWidth(), {}};
    if (auto* label = qobject_cast<QLabel*>(w)) look.wordWrap = label->wordWrap();
    if (auto* png = qobject_cast<CPngButton*>(w)) look.pixelSize = png->Caption().font.pixelSize();
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        look.pixelSize = tree->header()->font().pixelSize();
        for (int i = 0; i < tree->header()->count(); ++i) look.sections.push_back(tree->header()->sectionSize(i));
    }
    return look;
}

// A control placed for short texts, and how its owner sets a text (as a language switch does).
struct Control {
    QWidget* widget;
    std::function<void(const QString&)> setText;
};

// Shows the window again, as a page is shown each time the operator picks it, and lets the
// fitting that follows every show run.
void ShowAgain(QWidget& window) {
    window.hide();
    QApplication::processEvents();
    window.show();
    QApplication::processEvents();
}

class TextFitOnShow : public testing::Test {
protected:
    void SetUp() override { FitTextsOfEveryShownWindow(*qApp); }
    void TearDown() override { StopFittingTexts(*qApp); }
};

}  // namespace

// Each show fits the texts again: the second show of the same text changes nothing, and a text
// set between shows is fitted from the control's own place, font and style, not the ones the
// last text was given.
TEST_F(TextFitOnShow, EveryShowFitsFromTheControlsOwnLook) {
    const auto wall = [](QWidget* window, QRect place) { (new QWidget(window))->setGeometry(place); };
    const struct {
        const char* what;
        QString longText, shortText;
        std::function<Control(QWidget*)> make;
    } cases[] = {
        {"a label grows into the room beside it", QStringLiteral("When the disks are full"), QStringLiteral("Disk"),
         [](QWidget* window) {
             auto* label = new QLabel(window);
             label->setGeometry(10, 10, 40, 18);
             return Control{label, [label](const QString& t) { label->setText(t); }};
         }},
        {"a label takes a second line", QStringLiteral("Keep alarm log days"), QStringLiteral("Days"),
         [wall](QWidget* window) {
             auto* label = new QLabel(window);
             label->setGeometry(10, 40, 80, 18);
             wall(window, QRect(94, 40, 100, 18));
             return Control{label, [label](const QString& t) { label->setText(t); }};
         }},
        {"a label of its own font with no room shrinks to its floor", QStringLiteral("Automatically switch to the next"),
         QStringLiteral("Auto"),
         [wall](QWidget* window) {
             auto* label = new QLabel(window);
             label->setFont(Pixels(16));
             label->setGeometry(10, 10, 60, 20);
             wall(window, QRect(74, 10, 100, 20));
             wall(window, QRect(10, 34, 100, 20));
             return Control{label, [label](const QString& t) { label->setText(t); }};
         }},
        {"a check box with no room shrinks", QStringLiteral("Record all channels"), QStringLiteral("All"),
         [wall](QWidget* window) {
             auto* box = new QCheckBox(window);
             box->setGeometry(200, 80, 70, 18);
             wall(window, QRect(274, 80, 100, 18));
             return Control{box, [box](const QString& t) { box->setText(t); }};
         }},
        {"a button of its own style narrows its padding", QStringLiteral("Custom colours"), QStringLiteral("More"),
         [wall](QWidget* window) {
             window->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; min-height: 22px; }"));
             auto* button = new QPushButton(window);
             button->setStyleSheet(QStringLiteral("padding: 0px 4px; min-height: 0px;"));
             button->setGeometry(10, 100, 96, 20);
             wall(window, QRect(110, 100, 100, 20));
             wall(window, QRect(10, 122, 100, 20));
             return Control{button, [button](const QString& t) { button->setText(t); }};
         }},
        {"a skinned button shrinks its caption", QStringLiteral("Backup files"), QStringLiteral("Go"),
         [](QWidget* window) {
             auto* png = new CPngButton(window);
             png->setGeometry(10, 150, 60, 24);
             return Control{png, [png](const QString& t) { png->SetButtonText(4, 4, 0, t, 0xFFFFFF, 18, false); }};
         }},
        {"a label in a layout wraps", QStringLiteral("Search the LAN for devices"), QStringLiteral("Search"),
         [](QWidget* window) {
             auto* column = new QWidget(window);
             column->setGeometry(200, 120, 90, 70);
             auto* label = new QLabel(column);
             (new QVBoxLayout(column))->addWidget(label);
             return Control{label, [label](const QString& t) { label->setText(t); }};
         }},
        {"a list's captions shrink and widen their columns", QStringLiteral("Recording state"), QStringLiteral("On"),
         [](QWidget* window) {
             auto* tree = new QTreeWidget(window);
             tree->setGeometry(10, 10, 160, 120);
             return Control{tree, [tree](const QString& t) {
                                tree->setHeaderLabels({t, t + QStringLiteral(" 2"), t + QStringLiteral(" 3")});
                                for (int i = 0; i < 3; ++i) tree->setColumnWidth(i, 40);
                            }};
         }},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.resize(400, 200);
        window.setFont(Pixels(13));
        const Control control = c.make(&window);
        control.setText(c.shortText);
        window.show();
        QApplication::processEvents();
        const FitLook own = LookOf(control.widget);

        control.setText(c.longText);
        ShowAgain(window);
        const FitLook fitted = LookOf(control.widget);
        EXPECT_NE(fitted, own) << c.what << ": the long text is fitted";
        ShowAgain(window);
        EXPECT_EQ(LookOf(control.widget), fitted) << c.what << ": shown again";

        control.setText(c.shortText);
        ShowAgain(window);
        EXPECT_EQ(LookOf(control.widget), own) << c.what << ": a short text needs none of it";
        control.setText(c.longText);
        ShowAgain(window);
        EXPECT_EQ(LookOf(control.widget), fitted) << c.what << ": the long text again";
    }
}

// The reviewed case: a 16-pixel text that cannot fit stops at 12 pixels however often it shows,
// and a button keeps the least height of its own style sheet, so it stays off the row below.
TEST_F(TextFitOnShow, ATextThatCannotFitStopsAtItsFloorAndKeepsItsOwnRules) {
    QWidget window;
    window.resize(300, 100);
    window.setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; min-height: 22px; }"));
    auto* label = new QLabel(QStringLiteral("Automatically switch to the next"), &window);
    label->setFont(Pixels(16));
    label->setGeometry(0, 0, 60, 20);
    (new QWidget(&window))->setGeometry(64, 0, 236, 100);
    (new QWidget(&window))->setGeometry(0, 22, 60, 10);
    auto* button = new QPushButton(QStringLiteral("Custom colours of your own"), &window);
    button->setStyleSheet(QStringLiteral("padding: 0px 4px; min-height: 0px;"));
    button->setGeometry(0, 40, 60, 20);
    window.show();
    QApplication::processEvents();
    for (int show = 1; show <= 3; ++show) {
        EXPECT_EQ(label->font().pixelSize(), 12) << "show " << show;
        EXPECT_EQ(button->geometry(), QRect(0, 40, 60, 20)) << "show " << show;
        EXPECT_TRUE(button->styleSheet().startsWith(QStringLiteral("padding: 0px 4px; min-height: 0px;"))) << "show " << show;
        EXPECT_EQ(button->styleSheet().count(QStringLiteral("padding-left")), 1) << "show " << show;
        ShowAgain(window);
    }
}

// What the window itself changes between shows (a font, a place) is the control's own from then on.
TEST_F(TextFitOnShow, WhatTheWindowChangesBetweenShowsIsKept) {
    QWidget window;
    window.resize(500, 100);
    auto* label = new QLabel(QStringLiteral("Automatically switch to the next"), &window);
    label->setFont(Pixels(16));
    label->setGeometry(0, 0, 60, 20);
    (new QWidget(&window))->setGeometry(64, 0, 436, 40);
    (new QWidget(&window))->setGeometry(0, 22, 60, 18);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(label->font().pixelSize(), 12);

    label->setFont(Pixels(20));
    ShowAgain(window);
    EXPECT_EQ(label->font().pixelSize(), 15) << "the floor of the window's new font";
    ShowAgain(window);
    EXPECT_EQ(label->font().pixelSize(), 15);

    label->setGeometry(0, 50, 480, 24);
    ShowAgain(window);
    EXPECT_EQ(label->font().pixelSize(), 20) << "room enough where the window moved it";
    EXPECT_EQ(label->geometry(), QRect(0, 50, 480, 24));
    EXPECT_FALSE(label->wordWrap());
}
