// The area scan's two directions read as a choice on the extended PTZ panel's dark background:
// each radio shows its indicator, and the chosen one looks unlike the other.
#include "common/TextAudit.h"
#include "liveview/TPtzControlExDlg.h"
#include "platform/ProgramDir.h"

#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <gtest/gtest.h>

namespace {

// The indicator of the radio as the panel shows it.
QImage IndicatorOf(QWidget& panel, QRadioButton* radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    return panel.grab(indicator.translated(radio->pos())).toImage();
}

// Pixels of the picture that stand out from the background colour at least 3:1, as a control's
// outline must.
int PixelsStandingOut(const QImage& picture, QRgb background) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (ContrastRatio(picture.pixel(x, y), background) >= 3.0) ++count;
    return count;
}

}  // namespace

TEST(PtzDirectionLook, BothDirectionsShowTheirIndicatorAndTheChosenOneDiffers) {
    SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR));  // the skin's panel background
    TPtzControlExDlg panel;
    panel.resize(220, 420);
    panel.OnInitDialog();
    QRadioButton* chosen = panel.Direction(TPtzControlExDlg::kFirstDirection);
    QRadioButton* other = panel.Direction(TPtzControlExDlg::kSecondDirection);
    ASSERT_TRUE(chosen->isChecked());
    ASSERT_FALSE(other->isChecked());
    // The panel's colour just left of the first radio.
    const QRgb background = panel.grab(QRect(chosen->x() - 4, chosen->y() + chosen->height() / 2, 1, 1)).toImage().pixel(0, 0);

    const QImage chosenLook = IndicatorOf(panel, chosen);
    const QImage otherLook = IndicatorOf(panel, other);
    EXPECT_GT(PixelsStandingOut(chosenLook, background), 8);
    EXPECT_GT(PixelsStandingOut(otherLook, background), 8);
    int differing = 0;
    for (int y = 0; y < qMin(chosenLook.height(), otherLook.height()); ++y)
        for (int x = 0; x < qMin(chosenLook.width(), otherLook.width()); ++x)
            if (chosenLook.pixel(x, y) != otherLook.pixel(x, y)) ++differing;
    EXPECT_GT(differing, 8);
    SetProgramDirOverride(QString());
}
