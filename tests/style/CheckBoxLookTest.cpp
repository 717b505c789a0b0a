// The skin's check box tells checked from unchecked in every state: a tick on the box, also when
// the box is disabled (a dialog that only shows settings draws its check boxes disabled).
#include "Style/SkinLook.h"
#include "StyleTestSupport.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <gtest/gtest.h>

namespace {

struct BoxPixels {
    int light = 0;  // near white
    int dark = 0;   // near black
};

// Counts the light and dark pixels inside the drawn indicator, inside its border.
BoxPixels IndicatorPixels(bool enabled, bool checked) {
    QCheckBox box(QStringLiteral("Take part in the tour"));
    box.setStyleSheet(SkinStyleSheet());
    box.setChecked(checked);
    box.setEnabled(enabled);
    box.resize(box.sizeHint());
    const QImage image = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).adjusted(2, 2, -2, -2);
    BoxPixels pixels;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey > 225) ++pixels.light;
            if (grey < 90) ++pixels.dark;
        }
    return pixels;
}

}  // namespace

TEST(CheckBoxLook, ACheckedBoxCarriesATickEnabledOrNot) {
    UseBuiltSkin();
    // Enabled: white tick on the blue box, white box when unchecked (so the tick is what differs:
    // the blue box itself has no light pixels). Disabled: a dark tick on the grey box, none when
    // unchecked.
    const BoxPixels enabledChecked = IndicatorPixels(true, true);
    const BoxPixels enabledUnchecked = IndicatorPixels(true, false);
    const BoxPixels disabledChecked = IndicatorPixels(false, true);
    const BoxPixels disabledUnchecked = IndicatorPixels(false, false);
    EXPECT_GT(enabledChecked.light, 4);
    EXPECT_GT(enabledUnchecked.light, enabledChecked.light * 2);
    EXPECT_GT(disabledChecked.dark, 4);
    EXPECT_EQ(disabledUnchecked.dark, 0);
    SetProgramDirOverride(QString());
}
