// The PTZ panels' rules as tables, and the panel without its layout file, pictures or switch.
#include "common/TempDir.h"
#include "liveview/PtzPanelTable.h"
#include "liveview/TPtzControlDlg.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>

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
