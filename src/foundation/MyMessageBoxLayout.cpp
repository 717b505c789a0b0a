/*
 * Converts the box's design from dialog units to pixels, then arranges the buttons for one button
 * set within a given width. The layout starts from the template's rectangles and changes only
 * positions, visibility and text ids. Labels are resolved separately, once the caller has looked
 * the ids up.
 */
#include "foundation/MyMessageBoxLayout.h"

#include "foundation/DialogUnits.h"

namespace {

QRect Units(int x, int y, int w, int h) { return DialogUnitRect(x, y, w, h); }

constexpr int kGap = 30;

}  // namespace

MessageBoxTemplate GetMessageBoxTemplate() {
    MessageBoxTemplate t;
    t.client = DialogUnitSize(196, 53);
    t.message = Units(12, 12, 171, 19);
    t.first = Units(46, 37, 33, 10);
    t.second = Units(96, 37, 33, 10);
    t.third = Units(141, 37, 33, 10);
    return t;
}

MessageBoxButtons LayoutMessageBoxButtons(unsigned type, int clientWidth, const QRect& first, const QRect& second,
                                          const QRect& third) {
    MessageBoxButtons b;
    b.first = first;
    b.second = second;
    b.third = third;
    const int w1 = first.width();
    switch (type) {
    case 0:
        b.secondVisible = false;
        b.first.moveLeft((clientWidth - w1) / 2);
        break;
    // Yes-No differs from OK-Cancel only in its texts, so it shares the placement below.
    case 4:
        b.firstText = 10290;
        b.secondText = 10291;
        [[fallthrough]];
    case 1:
        // With a width of 400 and buttons 60 wide, the first lands at (400 - 30 - 120) / 2 = 125
        // and the second at 215.
        b.first.moveLeft((clientWidth - kGap - w1 - second.width()) / 2);
        b.second.moveLeft(b.first.left() + w1 + kGap);
        break;
    case 3: {
        b.firstText = 10290;
        b.thirdText = 10291;
        b.secondText = 10294;
        // The third button takes the middle place: with the same numbers the lefts are 80 for Yes,
        // 170 for No and 260 for Cancel.
        b.first.moveLeft((clientWidth - 2 * kGap - 3 * w1) / 2);
        const int thirdLeft = b.first.left() + w1 + kGap;
        b.third = QRect(thirdLeft, second.top(), second.width(), second.height());
        b.second = QRect(thirdLeft + w1 + kGap, second.top(), second.width(), second.height());
        b.thirdVisible = true;
        break;
    }
    default:
        break;
    }
    return b;
}

QString MessageBoxButtonLabel(int textId, const QString& fromTable) {
    if (!fromTable.isEmpty()) return fromTable;
    switch (textId) {
    case 10290: return QStringLiteral("Yes");
    case 10291: return QStringLiteral("No");
    case 10293: return QStringLiteral("OK");
    case 10294: return QStringLiteral("Cancel");
    default: return QString();
    }
}
