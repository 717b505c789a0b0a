// The PTZ panels' rules as tables, and the panel without its layout file, pictures or switch.
#include "Style/CPngButton.h"
#include "common/TempDir.h"
#include "foundation/TextTable.h"
#include "liveview/PtzPanelTable.h"
#include "liveview/TPtzControlDlg.h"
#include "liveview/TPtzControlExDlg.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>

TEST(PtzPanelTable, ButtonNamesSpeedsAndTheAreaScanWord) {
    const std::pair<const char*, int> names[] = {{"BTN_YT_UP", 1},          {"BTN_YT_LEFT_DOWN", 6},
                                                 {"BTN_YT_RIGHT_UP", 7},    {"BTN_REDUCE_ZOOM", 9},
                                                 {"BTN_ADD_ZOOM", 10},      {"BTN_REDUCE_FOCUS", 11},
                                                 {"BTN_ADD_APERTURE", 14},  {"BTN_YT_AUTO", 0},
                                                 {"", 0},                   {"btn_yt_up", 0}};
    for (const auto& [name, command] : names) EXPECT_EQ(PtzCommandOfButton(QString::fromLatin1(name)), command) << name;
    EXPECT_EQ(PtzSpeedOfIndex(0), 10);
    EXPECT_EQ(PtzSpeedOfIndex(5), 60);

    struct {
        int dwell, speed;
        bool first;
        int word;
    } words[] = {{5, 2, false, 85}, {5, 2, true, 21}, {0, 0, false, 64}, {7, 7, true, 63}, {7, 7, false, 127}};
    for (const auto& w : words) EXPECT_EQ(PtzAreaScanWord(w.dwell, w.speed, w.first), w.word);
}

TEST(PtzPanelTable, CaptionSizeIsTheLargestThatFits) {
    // A caption of ten characters, each half as wide as the pixel size.
    const auto width = [](int size) { return 10 * size / 2; };
    struct {
        int largest, smallest, room, size;
    } cases[] = {
        {12, 8, 60, 12},   // fits as it is
        {12, 8, 59, 11},   // one size smaller
        {12, 8, 45, 9},    // several smaller
        {12, 8, 40, 8},    // exactly the smallest
        {12, 8, 20, 8},    // nothing fits: never below the smallest
        {12, 12, 20, 12},  // no range to shrink in
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittingCaptionSize(c.largest, c.smallest, [&](int size) { return width(size) <= c.room; }), c.size)
            << c.room;
}

// The extended panel's narrow buttons and radios in every language: each caption fits its control
// at the size it was given (a button whose caption is cut even at the smallest size carries it as
// its tip), and the labels fit too. English and Bulgarian (long captions) are kept as pictures.
TEST(PtzPanelTable, ExtendedPanelCaptionsFitTheirControlsInEveryLanguage) {
    SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR "/"));
    g_UiTextTable.Load();
    const int saved = GetUiLanguage();
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    for (int language = 0; language < 15; ++language) {
        SetUiLanguage(language);
        TPtzControlExDlg panel;
        panel.OnInitDialog();
        panel.resize(217, 360);
        const QString start = GetLangText(11079), forward = GetLangText(11131);
        EXPECT_EQ(panel.Button(TPtzControlExDlg::kAreaStart)->text(), start);
        for (CPngButton* button : panel.findChildren<CPngButton*>())
            if (button->toolTip().isEmpty() == false) ADD_FAILURE() << language << " cut: " << button->text().toStdString();
        for (int id : {TPtzControlExDlg::kFirstDirection, TPtzControlExDlg::kSecondDirection}) {
            QRadioButton* radio = panel.Direction(id);
            const int room = radio->width() - radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) -
                             radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
            EXPECT_LE(QFontMetrics(radio->font()).horizontalAdvance(radio->text()), room)
                << language << " " << radio->text().toStdString();
        }
        for (QLabel* label : panel.findChildren<QLabel*>()) {
            const QRect used = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1000),
                                                                        Qt::TextWordWrap, label->text());
            EXPECT_LE(used.width(), label->width()) << language << " " << label->text().toStdString();
            EXPECT_LE(used.height(), label->height()) << language << " " << label->text().toStdString();
        }
        if (language == 1 || language == 10)
            panel.grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/ptz_extended_%1.png")
                                  .arg(language == 1 ? "en" : "bg"));
    }
    SetUiLanguage(saved);
}

TEST(PtzPanelTable, LayoutFileAndItsMissingKeys) {
    TempDir dir;
    QFile file(dir.file("PTZ8_config.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[WND_POSTION]\nCOMBO_STEP=56,44,116,66\n[SCREEN]\nMaxWindow_Size=220,320\nPTZAdvanced_size=220,400\n");
    file.close();
    const PtzPanelLayout layout = ReadPtzPanelLayout(dir.file("PTZ8_config.ini"));
    EXPECT_EQ(layout.speedList, QRect(56, 44, 60, 22));
    EXPECT_EQ(layout.expandedHeight, 320);
    EXPECT_EQ(layout.advancedHeight, 400);

    const PtzPanelLayout none = ReadPtzPanelLayout(dir.file("missing.ini"));
    EXPECT_EQ(none.speedList.width(), 0);
    EXPECT_EQ(none.expandedHeight, 0);
}

TEST(PtzPanelTable, PanelWithoutItsFilesStaysHiddenAndDrawsWhatItCan) {
    TempProgramDir programDir;  // no "Lan.ini", no skin
    TPtzControlDlg panel;
    EXPECT_EQ(panel.ShowFlag(), 0);
    panel.OnInitDialog();
    EXPECT_EQ(panel.SpeedList()->geometry(), QRect(0, 0, 0, 80));
    EXPECT_EQ(panel.SpeedList()->currentText(), QStringLiteral("2"));
    panel.resize(220, 320);
    EXPECT_FALSE(panel.grab().toImage().isNull());  // no background, no button pictures: no crash
    panel.ShowExtendedPanel();
    EXPECT_EQ(panel.ExpandedHeight(), 0);  // no height to show it at: nothing to draw, no crash
    EXPECT_TRUE(panel.ExtendedPanel().size().isEmpty());
    panel.ExtendedPanel().grab();
}
