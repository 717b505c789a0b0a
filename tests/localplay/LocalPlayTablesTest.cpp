// The tool bar's speed slider and state table, the manager's geometry, and where snapshots and
// clips go.
#include "localplay/LocalPlayLayout.h"
#include "localplay/LocalPlayPaths.h"
#include "localplay/LocalPlayToolTable.h"

#include <gtest/gtest.h>

using namespace localplay;

namespace {

// Checks the playback tool's lookups and calculations against literal values: slider position to
// speed code to speed, control values per state, window rectangles, and the paths of captures.
// Each test stands alone, passing fixed input to free functions and comparing what comes back.
// Lookups that can fail return an empty optional or an empty list, and the tests cover those cases
// beside the valid ones.
TEST(LocalPlayTool, SpeedSliderSnapsToTensAndPicksTheCode) {
    struct Case {
        int released, snapped, code, speed;
    };
    // Positions round to the nearest ten with halves going up: 24 gives 20, but 25 gives 30. The
    // codes follow no even step, as positions 20, 30 and 40 map to 4, 1 and 16.
    const Case cases[] = {
        {24, 20, 4, -1}, {25, 30, 1, 0}, {56, 60, 18, 3}, {0, 0, 6, -3}, {4, 0, 6, -3}, {5, 10, 5, -2},
        {44, 40, 16, 1}, {50, 50, 17, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        EXPECT_EQ(SnapSpeedPosition(c.released), c.snapped);
        EXPECT_EQ(SpeedCodeOfPosition(c.snapped), c.code);
        EXPECT_EQ(SpeedOfCode(c.code), c.speed);
    }
    // Codes 7 and 19 decode to speeds one step beyond the -3 to 3 of the slider cases.
    EXPECT_EQ(SpeedOfCode(7), -4);
    EXPECT_EQ(SpeedOfCode(19), 4);
    EXPECT_FALSE(SpeedOfCode(2).has_value());
    // The way back fits 30 + 10 * speed, so 2 lands on 50 and -1 on 20.
    EXPECT_EQ(PositionOfSpeed(2), 50);
    EXPECT_EQ(PositionOfSpeed(-1), 20);
}

TEST(LocalPlayTool, StateTable) {
    struct Case {
        int state;
        ToolState row;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 127}},
        {1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1}},
        {2, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1}},
        {3, {1, 0, 1, 1, 1, 1, 1, 1, 0, -1, 30, -1}},  // the sound slider keeps its position
        {4, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const auto row = ToolStateRow(c.state);
        // Stops the test on a missing row, before the optional is dereferenced below.
        ASSERT_TRUE(row.has_value());
        // Comparing raw bytes covers all fields at once, but holds only while ToolState has no
        // padding.
        EXPECT_EQ(std::memcmp(&*row, &c.row, sizeof(ToolState)), 0);
    }
    EXPECT_FALSE(ToolStateRow(5).has_value());
    EXPECT_FALSE(ToolStateRow(-1).has_value());
}

TEST(LocalPlayLayoutTest, HidingThePanelsWidensAndLowersThePlaybackArea) {
    const RECT client{0, 0, 1280, 800};
    const ManagerRects shown = LayoutManager(client, true);
    const ManagerRects hidden = LayoutManager(client, false);
    // The height left is 800 - 38 for the tool bar - 140 for the time bar = 622. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(shown.playbackArea, (RECT{0, 0, 1080, 622}));
    EXPECT_EQ(hidden.playbackArea.right - shown.playbackArea.right, 200);
    EXPECT_EQ(hidden.playbackArea.bottom - shown.playbackArea.bottom, 140);
    EXPECT_EQ(shown.toolBar, (RECT{0, 622, 1080, 660}));
    EXPECT_EQ(hidden.toolBar, (RECT{0, 762, 1280, 800}));  // the whole width at the bottom
    EXPECT_EQ(shown.timeBar, (RECT{0, 660, 1080, 800}));
    EXPECT_EQ(shown.sidePanel, (RECT{1080, 0, 1280, 800}));
}

TEST(LocalPlayLayoutTest, CellsEnlargedAreaAndFrame) {
    const RECT client{0, 0, 1281, 801};
    const auto four = WindowCells(client, 4, true, false);
    ASSERT_EQ(four.size(), 4u);
    // Area (0, 2, 1079, 623): remainders go to the right column and the bottom row.
    EXPECT_EQ(four[0], (RECT{0, 2, 539, 312}));
    // The area is 1079 by 621, so the left column gets 539 and the right 540, the top row 310 and
    // the bottom 311.
    EXPECT_EQ(four[3], (RECT{539, 312, 1079, 623}));
    const auto one = WindowCells(client, 1, false, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (RECT{2, 2, 1279, 763}));  // the full-screen flag moves the left edge
    EXPECT_TRUE(WindowCells(client, 9, true, false).empty());
    // This is the four-cell area above drawn in by 2 on each side.
    EXPECT_EQ(EnlargedArea(client, true, false), (RECT{2, 4, 1077, 621}));
    EXPECT_EQ(EnlargedArea(client, true, true), (RECT{4, 4, 1077, 621}));
    EXPECT_EQ(EnlargedArea(client, false, true), (RECT{2, 4, 1277, 761}));
    EXPECT_EQ(EnlargedFrame(client, true), (RECT{4, 4, 1077, 621}));
}

TEST(LocalPlayPathsTest, DeviceTextFromADiskNameStaysOneFolderLevel) {
    // Separators and control bytes vanish, and so do leading dots, while dots inside an address
    // stay. The limit is 19 bytes, not characters: 17 letters and one two-byte letter fill it
    // exactly.
    const std::pair<std::string, std::string> cases[] = {
        {"192.168.1.10_8000", "192.168.1.10_8000"},
        {"../../etc", "etc"},
        {"a/b\\c", "abc"},
        {"x\x01y\x7fz", "xyz"},
        {"..", ""},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},
        {"abcdefghijklmnopq\xc3\xa9\xc3\xa9", "abcdefghijklmnopq\xc3\xa9"},  // no half character
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanDeviceText(in), out) << in;
}

TEST(LocalPlayPathsTest, SnapshotAndClipNames) {
    // The trailing slash of the root must not be doubled in the result.
    const SnapshotTarget withDevice =
        SnapshotPath("/cap/", "Gate(10.0.0.1_80)", 3, QDate(2026, 12, 14), QTime(9, 8, 7));
    EXPECT_EQ(withDevice.folder, "/cap/PlayBack/Gate(10.0.0.1_80)/CH03/2026-12-14");
    EXPECT_EQ(withDevice.file, "/cap/PlayBack/Gate(10.0.0.1_80)/CH03/2026-12-14/090807.jpg");
    const SnapshotTarget noDevice = SnapshotPath("/cap", "", 0, QDate(1899, 12, 30), QTime(0, 0, 1));
    EXPECT_EQ(noDevice.file, "/cap/1899-12-30/000001.jpg");  // no PlayBack level

    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(ClipPath("/clip", 3, "2026-12-14 10:00:00", "dev", 1, now), QString("/clip/Local/2026-1-2_3_4_5.avi"));
    // A "%1" in the device text must survive literally; chained QString::arg calls could replace
    // it.
    EXPECT_EQ(ClipPath("/clip", 1, "2026-12-14 10:20:30", "dev%1", 2, now),
              QString("/clip/Local/2026_12_14/dev%1_CH02_10_20_30.avi"));
    // Parts missing from the start text become zeros, whereas text without a date gives no path.
    EXPECT_EQ(ClipPath("/clip", 1, "2026-12", "d", 2, now), QString("/clip/Local/2026_12_00/d_CH02_00_00_00.avi"));
    EXPECT_FALSE(ClipPath("/clip", 1, "no time", "d", 2, now).has_value());
}

}  // namespace
