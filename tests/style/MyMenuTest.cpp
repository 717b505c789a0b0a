/*
 * Checks the owner-drawn menu at two levels: single items are measured or painted into an image
 * whose pixels are read back, and whole menus are built with AppendMenu and then sized or tracked.
 * An item's type decides its treatment: 1 is an ordinary entry, 0 a separator and -1 an entry that
 * takes no room. The program directory, where the skin images are looked up, is shared by the
 * whole process. Tests that need fixed colours and positions therefore start with an empty
 * temporary directory, and the one that needs the images clears the override when it is done.
 */
#include "Style/CMyMenu.h"
#include "Style/ColorRef.h"
#include "StyleTestSupport.h"
#include "common/TempDir.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {
// Paints one item on its own, without a visible menu. The magenta ground is none of the colours
// looked for, so a pixel the item leaves unpainted cannot pass as one it painted.
QImage drawItem(const CMyMenu& menu, const MenuItemData& data, QSize size, bool selected, bool disabled,
                bool checked = false) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::magenta);
    QPainter p(&out);
    menu.DrawItem(p, QRect(QPoint(0, 0), size), &data, selected, disabled, checked);
    return out;
}
const QRgb kBlue = ColorFromRef(RGBRef(0, 134, 223)).rgb();
const QRgb kHighlight = ColorFromRef(RGBRef(189, 203, 231)).rgb();
const QRgb kLine = ColorFromRef(RGBRef(197, 194, 184)).rgb();

// Looks for an exact match, so a blended edge pixel does not count, while a single true one is
// enough.
bool hasPixel(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour) return true;
    return false;
}
}  // namespace

TEST(MyMenu, ItemSizesByType) {
    TempProgramDir noSkin;
    CMyMenu menu(150, 25);
    struct Case { int type; QSize size; };
    // An ordinary entry takes the size the menu was built with, a separator keeps the width but is
    // 4 high, and type -1 measures nothing.
    for (const Case& c : {Case{1, {150, 25}}, Case{0, {150, 4}}, Case{-1, {0, 0}}}) {
        MenuItemData d;
        d.type = c.type;
        EXPECT_EQ(menu.MeasureItem(&d), c.size) << c.type;
    }
    // The width given to the menu is a minimum that a long text may exceed; the height stays
    // fixed.
    MenuItemData longText;
    longText.text = QStringLiteral("A translation far longer than one hundred and fifty pixels");
    EXPECT_GT(menu.MeasureItem(&longText).width(), 150);
    EXPECT_EQ(menu.MeasureItem(&longText).height(), 25);
}

TEST(MyMenu, SeparatorIsALineAtTheMiddleRow) {
    TempProgramDir noSkin;  // without "MenuBK.bmp" the gutter is 0 wide
    CMyMenu menu(100, 25);
    EXPECT_EQ(menu.GutterWidth(), 0);
    MenuItemData sep;
    sep.type = 0;
    const QImage img = drawItem(menu, sep, {100, 4}, false, false);
    // In an item 4 high the line lies in row 4 / 2 = 2. It runs from x = 1 to x = 98, so the first
    // and last pixels keep the body colour, as does the row above.
    EXPECT_EQ(img.pixel(0, 2), kBlue);
    EXPECT_EQ(img.pixel(1, 2), kLine);
    EXPECT_EQ(img.pixel(98, 2), kLine);
    EXPECT_EQ(img.pixel(99, 2), kBlue);
    EXPECT_EQ(img.pixel(50, 1), kBlue);
}

TEST(MyMenu, HighlightOnlyForSelectedAvailableItems) {
    TempProgramDir noSkin;
    CMyMenu menu(120, 25);
    MenuItemData item;
    item.text = QStringLiteral("Delete");
    EXPECT_TRUE(hasPixel(drawItem(menu, item, {120, 25}, true, false), kHighlight));
    // Selected but disabled: the selection must not show on an entry that cannot be chosen.
    EXPECT_FALSE(hasPixel(drawItem(menu, item, {120, 25}, true, true), kHighlight));
    EXPECT_FALSE(hasPixel(drawItem(menu, item, {120, 25}, false, false), kHighlight));
}

TEST(MyMenu, SkinGutterAndCheckImageShowAtTheLeft) {
    UseBuiltSkin();
    CMyMenu menu(120, 25);
    ASSERT_GT(menu.GutterWidth(), 0);
    MenuItemData item;
    item.text = QStringLiteral("Record");
    const QImage plain = drawItem(menu, item, {120, 25}, false, false, false);
    const QImage ticked = drawItem(menu, item, {120, 25}, false, false, true);
    EXPECT_NE(plain.pixel(0, 12), kBlue);  // the gutter image, not the body
    // The tick is drawn inside the gutter, so the same 14 by 14 square at the left differs between
    // the two images.
    EXPECT_NE(plain.copy(2, 2, 14, 14), ticked.copy(2, 2, 14, 14));
    // The override outlives this test unless it is cleared, and later tests would then find the
    // skin.
    SetProgramDirOverride(QString());
}

TEST(MyMenu, HiddenItemsTakeNoRoomAndCommandsKeepTheirIds) {
    TempProgramDir noSkin;
    CMyMenu menu(120, 25);
    MenuItemData a, none, sep;
    a.text = QStringLiteral("A");
    none.type = -1;
    sep.type = 0;
    QAction* first = menu.AppendMenu(MF_OWNERDRAW, 32771, &a);
    QAction* hidden = menu.AppendMenu(MF_OWNERDRAW, 32772, &none);
    menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &sep);
    QAction* grey = menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 32773, &a);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(grey->isEnabled());
    EXPECT_EQ(first->property("commandId").toInt(), 32771);
    // The menu is not shown here, so its style is applied by hand before its size is asked for.
    menu.ensurePolished();
    // One entry, the separator and the greyed entry add up to 54; the hidden one adds nothing.
    EXPECT_EQ(menu.sizeHint().height(), 25 + 4 + 25);
}

TEST(MyMenu, AlignmentFlagsPlaceTheMenuAroundThePoint) {
    const QSize size(100, 60);
    struct Case {
        unsigned flags;
        QPoint pos;
    };
    // The menu is 100 by 60 and the point is (500, 300). Centring takes off half the width, 500 -
    // 50 = 450, and right alignment all of it, 400; vertically the same gives 270 and 240.
    // TPM_RIGHTBUTTON concerns the mouse and must not move the menu.
    const Case cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, {500, 300}},
        {TPM_CENTERALIGN, {450, 300}},
        {TPM_RIGHTALIGN, {400, 300}},
        {TPM_VCENTERALIGN, {500, 270}},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, {400, 240}},
    };
    for (const Case& c : cases) EXPECT_EQ(AlignedMenuPosition(c.flags, {500, 300}, size), c.pos) << c.flags;
}

TEST(MyMenu, ASubmenuItemCarriesAnArrowAtItsRightEnd) {
    TempProgramDir noSkin;
    CMyMenu menu(120, 25);
    MenuItemData item;  // no text, so only the arrow can be white
    const QRgb white = QColor(Qt::white).rgb();
    // The same spot without the submenu flag shows the body colour, so the white pixel below comes
    // from the arrow.
    EXPECT_EQ(drawItem(menu, item, {120, 25}, false, false).pixel(112, 12), kBlue);
    QImage out(120, 25, QImage::Format_RGB32);
    QPainter p(&out);
    menu.DrawItem(p, out.rect(), &item, false, false, false, true);
    p.end();
    EXPECT_EQ(out.pixel(113, 12), white);
    EXPECT_EQ(out.pixel(60, 12), kBlue);
}

// Without TPM_RETURNCMD the choice goes to the owner as a command message; with it, it is returned.
TEST(MyMenu, TheChoiceGoesToTheOwnerUnlessItIsReturned) {
    TempProgramDir noSkin;
    MessageRecorder owner;
    MenuItemData a;
    a.text = QStringLiteral("A");
    // TrackPopupMenu does not return until the menu closes, so the choice is queued beforehand.
    // The zero timer fires inside the menu's own event loop, when the popup is open, and picks the
    // first entry by keyboard.
    auto chooseFirst = [] {
        QTimer::singleShot(0, [] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(open);
            open->setActiveAction(open->actions()[0]);
            QTest::keyClick(open, Qt::Key_Return);
        });
    };
    for (const bool returned : {false, true}) {
        CMyMenu menu(120, 25);
        menu.AppendMenu(MF_OWNERDRAW, 32771, &a);
        chooseFirst();
        const int result = menu.TrackPopupMenu(TPM_RIGHTBUTTON | (returned ? TPM_RETURNCMD : 0), {10, 10}, &owner);
        // With TPM_RETURNCMD the result is the command id; without it the result is 1 for success,
        // and the id travels in the message's wParam.
        EXPECT_EQ(result, returned ? 32771 : 1);
        const auto messages = owner.take();
        if (returned) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].msg, WM_COMMAND);
            EXPECT_EQ(messages[0].wParam, WPARAM(32771));
        }
        EXPECT_EQ(menu.parentWidget(), &owner);  // it belonged to the owner while it showed
    }
}

TEST(MyMenu, ALongerTextWidensTheShownMenu) {
    TempProgramDir noSkin;
    CMyMenu menu(150, 25);
    MenuItemData shortText, longText;
    shortText.text = QStringLiteral("Open");
    longText.text = QStringLiteral("Restore the configuration from an archive");
    menu.AppendMenu(MF_OWNERDRAW, 1, &shortText);
    EXPECT_EQ(menu.sizeHint().width(), 150);
    menu.AppendMenu(MF_OWNERDRAW, 2, &longText);
    // The menu is as wide as its widest entry, so the shorter text no longer decides.
    EXPECT_EQ(menu.sizeHint().width(), menu.MeasureItem(&longText).width());
    EXPECT_GT(menu.sizeHint().width(), 150);
}
