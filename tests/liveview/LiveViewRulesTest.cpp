// The pure rules of the live view, as tables: grid layouts and hit test, the preview window's
// strip layout and state table, the context menu, and the small action rules.
#include "liveview/CVideoPViewDlg.h"
#include "liveview/GridLayout.h"
#include "liveview/PreviewActionRules.h"
#include "liveview/PreviewMenuModel.h"
#include "liveview/PreviewStateTable.h"
#include "liveview/PreviewWindowLayout.h"

#include <gtest/gtest.h>

#include <QtGui/QRegion>

#include <utility>
#include <vector>

namespace {

// One expected layout, its windows listed in index order. Cells are numbered row by row from 0 and
// both ends of a span are included: in a 3 x 3 cut {0, 4} is the top-left 2 x 2 block, and {5, 5}
// is the single cell 5.
struct LayoutCase {
    int count;
    int variant;
    int grid;                              // n of the n x n cells
    std::vector<std::pair<int, int>> spans;  // window i from cell a's top-left to cell b's bottom-right
};

// Every cell is a window of its own, so window k is cell k.
std::vector<std::pair<int, int>> AllCells(int n) {
    std::vector<std::pair<int, int>> spans;
    for (int k = 0; k < n * n; ++k) spans.push_back({k, k});
    return spans;
}

// One-cell windows for just the listed cells, to fill in around the larger blocks.
std::vector<std::pair<int, int>> Cells(std::initializer_list<int> cells) {
    std::vector<std::pair<int, int>> spans;
    for (int c : cells) spans.push_back({c, c});
    return spans;
}

// Joins two runs of windows. The left operand's windows take the lower indexes, so the order of
// the operands is part of the expected result; a is a copy and can be extended in place.
std::vector<std::pair<int, int>> operator+(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The layouts the tool bar and the tour ask for, written out as the operator sees them.
std::vector<LayoutCase> LayoutTable() {
    using S = std::vector<std::pair<int, int>>;
    // In each row the windows are ordered by their top-left cell, which is why the centre block
    // {5, 10} of the first 13-window layout is window 5 and not window 0. The two layouts of 13
    // differ only by the variant, and they use different cuts, 4 x 4 and 5 x 5.
    return {
        {1, 0, 1, AllCells(1)},
        {4, 0, 2, AllCells(2)},
        {6, 0, 3, S{{0, 4}} + Cells({2, 5, 6, 7, 8})},
        {7, 0, 4, S{{0, 5}, {2, 7}, {8, 13}} + Cells({10, 11, 14, 15})},
        {8, 0, 4, S{{0, 10}} + Cells({3, 7, 11, 12, 13, 14, 15})},
        {9, 0, 3, AllCells(3)},
        {13, 0, 4, Cells({0, 1, 2, 3, 4}) + S{{5, 10}} + Cells({7, 8, 11, 12, 13, 14, 15})},
        {13, 1, 5, S{{0, 6}, {2, 8}, {4, 4}, {9, 9}, {10, 16}, {12, 18}, {14, 14}, {19, 19}} +
                       Cells({20, 21, 22, 23, 24})},
        {16, 0, 4, AllCells(4)},
        {20, 0, 6, S{{0, 14}, {3, 17}} + Cells({18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35})},
        {25, 0, 5, AllCells(5)},
        {36, 0, 6, AllCells(6)},
        {49, 0, 7, AllCells(7)},
        {64, 0, 8, AllCells(8)},
    };
}

// Cell k of an n x n cut of the area; the last row and column take the remainder.
QRect Cell(const QRect& area, int n, int k) {
    const int w = area.width() / n, h = area.height() / n;
    const int c = k % n, r = k / n;
    // A width of 1013 cut in 5 gives columns of 202 and a last one of 202 + 3 = 205. Without the
    // remainder a strip at the right and bottom would belong to no cell.
    const int width = w + (c == n - 1 ? area.width() % n : 0);
    const int height = h + (r == n - 1 ? area.height() % n : 0);
    return QRect(area.left() + c * w, area.top() + r * h, width, height);
}

}  // namespace

// The second size, 1013 x 577, leaves a remainder in both directions for every cut from 2 to 8, so
// the handling of the last row and column is checked in each layout but the single window.
TEST(GridLayout, EveryOfferedLayoutAtTwoClientSizes) {
    for (const QRect client : {QRect(0, 0, 1280, 720), QRect(0, 0, 1013, 577)}) {
        for (const LayoutCase& c : LayoutTable()) {
            SCOPED_TRACE(testing::Message() << c.count << "/" << c.variant << " in " << client.width() << "x"
                                            << client.height());
            // Checks the table row itself: a miscounted span list would otherwise be indexed past
            // its end below.
            ASSERT_EQ(int(c.spans.size()), c.count);
            const std::vector<QRect> rects = GridWindowRects(client, c.count, c.variant);
            // Must stop the test on a wrong count, because the loops below index rects up to
            // c.count.
            ASSERT_EQ(int(rects.size()), c.count);
            for (int i = 0; i < c.count; ++i) {
                const QRect a = Cell(client, c.grid, c.spans[i].first), b = Cell(client, c.grid, c.spans[i].second);
                // Each window keeps 2 pixels free on all four sides, so neighbours are 4 apart.
                // For 4 windows in 1280 x 720, cell 0 covers x 0..639 and window 0 covers 2..637,
                // while window 1 starts at 642.
                const QRect expected = QRect(a.topLeft(), b.bottomRight()).adjusted(2, 2, -2, -2);
                EXPECT_EQ(rects[i], expected) << "window " << i;
            }
            // Compares each pair once; this holds even if the expected spans in the table were
            // written with an overlap.
            for (int i = 0; i < c.count; ++i)
                for (int j = i + 1; j < c.count; ++j) EXPECT_FALSE(rects[i].intersects(rects[j])) << i << "," << j;
        }
    }
    // Counts the grid does not offer lay out nothing, and a bad setting falls back to 4.
    EXPECT_TRUE(GridWindowRects(QRect(0, 0, 800, 600), 5, 0).empty());
    EXPECT_EQ(GridCountOrDefault(5), 4);
    EXPECT_EQ(GridCountOrDefault(0), 4);
    EXPECT_EQ(GridCountOrDefault(36), 36);
}

TEST(GridLayout, HitTestFindsWindowsAndNotTheMarginsBetweenThem) {
    const std::vector<QRect> rects = GridWindowRects(QRect(0, 0, 800, 600), 4, 0);
    // Window 0 spans 2..397 x 2..297; window 1 starts at 402.
    const struct {
        QPoint point;
        // -1 stands for a point in no window. The cases take the last pixel inside and the first
        // outside, such as 397 and 398, because an off-by-one error would show only there.
        int index;
    } cases[] = {
        {{2, 2}, 0},     {{397, 297}, 0}, {{398, 100}, -1}, {{401, 100}, -1}, {{402, 100}, 1},
        {{100, 299}, -1}, {{100, 302}, 2}, {{0, 0}, -1},     {{799, 599}, -1}, {{797, 597}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(GridHitTest(rects, c.point), c.index) << c.point.x() << "," << c.point.y();
    // Single mode keeps the same 2-pixel margin: 800 - 4 = 796 and 600 - 4 = 596.
    EXPECT_EQ(GridSingleRect(QRect(0, 0, 800, 600)), QRect(2, 2, 796, 596));
    // The selection frame covers the 2-pixel band around the window and nothing inside it.
    QRegion frame;
    // The strips are merged into one region, so the check depends on the pixels they cover and not
    // on their number, order or overlap.
    for (const QRect& strip : GridFrameStrips(QRect(10, 10, 20, 20))) frame += strip;
    EXPECT_EQ(frame, QRegion(QRect(8, 8, 24, 24)) - QRegion(QRect(10, 10, 20, 20)));
}

// The second argument turns the title strip on or off. With it the video starts at y = 16 and
// keeps a 1-pixel border at the left, right and bottom of the 300 x 200 window.
TEST(PreviewWindowLayout, StripButtonsAndTextsSitFromTheRight) {
    const PreviewWindowLayout with = LayOutPreviewWindow(QRect(0, 0, 300, 200), true);
    EXPECT_EQ(with.video, QRect(1, 16, 298, 183));
    EXPECT_EQ(with.strip, QRect(5, 0, 293, 18));
    // close, capture, record, sound, zoom-out, zoom-in: 16 wide at an 18-pixel pitch from x = 298.
    const int rights[6] = {298, 280, 262, 244, 226, 208};
    // The listed values are right edges, one past the last pixel: button 0 covers x 282..297 and
    // button 1 covers 264..279, which leaves 2 pixels between them.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(with.buttons[i], QRect(rights[i] - 16, 0, 16, 18)) << i;
    EXPECT_EQ(with.title, QRect(5, 0, 197, 16));
    // Both texts end at the same x, 5 + 197 = 122 + 80 = 202, so the bit rate lies over the last
    // 80 pixels of the title's rectangle.
    EXPECT_EQ(with.bitRate, QRect(122, 0, 80, 16));
    const PreviewWindowLayout without = LayOutPreviewWindow(QRect(0, 0, 300, 200), false);
    // Without the strip the video gets the full height less the border, 200 - 2 = 198, and the
    // close button has an empty rectangle.
    EXPECT_EQ(without.video, QRect(1, 1, 298, 198));
    EXPECT_TRUE(without.buttons[0].isEmpty());
}

// A row is one state code with its flag. -1 is what the text, button and record mark fields hold
// in the rows that change nothing. The flag matters for states 5 and 6: 5/1 selects button set 2
// while 5/0 selects 0 and the idle title, and 6 passes its flag on as the record mark.
TEST(PreviewStateTable, EachCodeDoesWhatTheWindowShows) {
    const struct {
        int state, flag;
        bool changes;
        int text, buttons;
        bool deviceTitle, idleTitle, stopRecording;
        int recordMark;
    } cases[] = {
        {2, 1, true, 10891, 1, true, false, false, -1},   {3, 0, true, 10892, 1, false, false, true, -1},
        {4, 0, true, 10893, 1, false, false, true, -1},   {5, 1, true, 0, 2, false, false, false, -1},
        {5, 0, true, -1, 0, false, true, false, -1},      {6, 1, true, -1, -1, false, false, false, 1},
        {6, 0, true, -1, -1, false, false, false, 0},     {7, 1, false, -1, -1, false, false, false, -1},
        {8, 0, false, -1, -1, false, false, false, -1},   {9, 0, true, 10894, -1, false, false, false, -1},
        {10, 0, true, 11098, -1, false, false, false, -1}, {1, 0, false, -1, -1, false, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << "/" << c.flag);
        const PreviewStateEffect e = PreviewStateFor(c.state, c.flag);
        EXPECT_EQ(e.changes, c.changes);
        EXPECT_EQ(e.stateText, c.text);
        EXPECT_EQ(e.buttons, c.buttons);
        EXPECT_EQ(e.deviceTitle, c.deviceTitle);
        EXPECT_EQ(e.idleTitle, c.idleTitle);
        EXPECT_EQ(e.stopShownRecording, c.stopRecording);
        EXPECT_EQ(e.recordMark, c.recordMark);
    }
}

TEST(PreviewActionRules, RestoreLevelsSnapshotPathsAndCaptions) {
    const int values[] = {0, 5, 15, 20, 25, 30, 35, -1, -1};
    // The levels are not evenly spaced: index 1 gives 5 but index 2 gives 15, so a plain
    // multiplication would fail. The last two indexes, 7 and -1, lie outside the list and give -1.
    const int indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(RestoreFrameValue(indexes[i]), values[i]) << indexes[i];

    // Month, day, hour, minute and second are all single digits, so the paths below also prove the
    // zero padding: 09:05:04 becomes 090504.
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 4));
    // A folder that already ends in a slash gets no second one; the next case has no separator at
    // its end and gets one, while its backslashes stay.
    EXPECT_EQ(SnapshotPath("/data/Capture/", "Gate cam", 3, at), "/data/Capture/Realtime/Gate cam/CH3/2026-03-07/090504.jpg");
    EXPECT_EQ(SnapshotPath("C:\\VOV\\Picture", "Gate", 12, at), "C:\\VOV\\Picture/Realtime/Gate/CH12/2026-03-07/090504.jpg");
    // A device name never leaves the capture folder.
    EXPECT_EQ(SnapshotPath("/c", "..", 1, at), "/c/Realtime/_../CH1/2026-03-07/090504.jpg");
    // Each slash in the name becomes an underscore, so the dots that remain are part of one folder
    // name and no longer a step upwards. A name that is only dots needs the leading underscore of
    // the case above.
    EXPECT_EQ(SnapshotPath("/c", "a/../../b", 1, at), "/c/Realtime/a_.._.._b/CH1/2026-03-07/090504.jpg");
    // An empty name still gives a folder, so the path keeps its device level.
    EXPECT_EQ(SafeFolderName(""), "_");

    EXPECT_EQ(DeviceDetailText("Snapshot", "Gate", "127.0.0.1", 554), "Snapshot Gate(127.0.0.1_554)");
    EXPECT_EQ(BitRateCaption(812), "812 Kbps");
    // A rate of 0 shows no caption at all rather than "0 Kbps".
    EXPECT_EQ(BitRateCaption(0), "");
    EXPECT_EQ(StreamTypeCommand(0), ID_MENU_STREAM_MAIN);
    EXPECT_EQ(StreamTypeCommand(1), ID_MENU_STREAM_SUB);
    EXPECT_EQ(StreamTypeCommand(7), ID_MENU_STREAM_THIRD);
}

namespace {
// Flattens the top level of a menu for comparison. An entry without a command, such as the head of
// a submenu, appears as its negated text code, so it can't be confused with a command.
std::vector<int> Commands(const std::vector<PreviewMenuItem>& items) {
    std::vector<int> out;
    for (const PreviewMenuItem& item : items) out.push_back(item.command ? item.command : -item.textCode);
    return out;
}
// Looks at the top level only and returns a reference into items, so the menu must outlive it. An
// unknown command gives a default item, which is static so that the reference stays valid after
// the return.
const PreviewMenuItem& ItemOf(const std::vector<PreviewMenuItem>& items, int command) {
    for (const PreviewMenuItem& item : items)
        if (item.command == command) return item;
    static PreviewMenuItem none;
    return none;
}
}  // namespace

// The playing facts are changed step by step and each part builds on the settings before it, so
// the order of the blocks matters.
TEST(PreviewMenuModel, ItemsFollowTheWindowAndTheTour) {
    PreviewMenuFacts idle;
    idle.fullScreen = true;
    PreviewMenu menu = BuildPreviewMenu(idle);
    EXPECT_EQ(Commands(menu.items), (std::vector<int>{ID_MENU_TITLE_BARS, ID_MENU_EXIT_FULL_SCREEN}));
    EXPECT_EQ(menu.itemHeight, 20);
    EXPECT_TRUE(menu.items[0].checked);

    PreviewMenuFacts playing;
    playing.playing = true;
    playing.streamType = 1;
    playing.recording = true;
    menu = BuildPreviewMenu(playing);
    EXPECT_EQ(menu.itemHeight, 21);
    EXPECT_EQ(Commands(menu.items),
              (std::vector<int>{-11082, ID_MENU_CAPTURE, ID_MENU_RECORD, ID_MENU_BIT_RATE, ID_MENU_SOUND, ID_MENU_TALK,
                                ID_MENU_VIDEO_COLOUR, ID_MENU_CLOSE, ID_MENU_CLOSE_ALL, ID_MENU_TITLE_BARS}));
    EXPECT_FALSE(menu.items[0].submenu[0].checked);
    EXPECT_TRUE(menu.items[0].submenu[1].checked);
    // The link is down: capture, record, bit rate, sound, talk and colours are greyed; record shows its state.
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_CAPTURE).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_SOUND).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_TALK).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_VIDEO_COLOUR).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_RECORD).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_RECORD).checked);
    // Closing must stay possible on a window whose link is down.
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_CLOSE).grayed);

    playing.linked = true;
    playing.talk = true;
    playing.tourMode = true;
    playing.tour.currentGroupId = 7;
    // A group is its id, name and number of channels. The three cover a group that can be chosen,
    // one without channels and the current one, id 7.
    playing.tour.groups = {{5, "Hall", 4}, {6, "Empty", 0}, {7, "Yard", 2}};
    menu = BuildPreviewMenu(playing);
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_CAPTURE).grayed);
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_VIDEO_COLOUR).grayed);
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_TALK).grayed);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_TALK).checked);  // the window talks
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_SOUND).checked);
    EXPECT_TRUE(ItemOf(menu.items, ID_MENU_TOUR_RESUME).grayed);
    EXPECT_FALSE(ItemOf(menu.items, ID_MENU_TOUR_PAUSE).grayed);
    // The playing menu above fills indexes 0 to 9, and the tour's entries follow, with the groups
    // at 11. An entry added ahead of them moves this index.
    const auto& groups = menu.items[11].submenu;
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].command, ID_MENU_TOUR_GROUP_FIRST);
    EXPECT_EQ(groups[0].text, "Hall");
    EXPECT_FALSE(groups[0].grayed);
    EXPECT_TRUE(groups[1].grayed);   // no channels
    EXPECT_TRUE(groups[2].grayed);   // the group shown now
    EXPECT_TRUE(groups[2].checked);
    playing.tour.paused = true;
    // Hall has channels and is not the current group, so only the pause can grey it here.
    EXPECT_TRUE(BuildPreviewMenu(playing).items[11].submenu[0].grayed);

    // A copy that still has the tour, link and talk set: the main-stream view must override them
    // all and offer capture alone.
    PreviewMenuFacts mainStream = playing;
    mainStream.mainStreamShown = true;
    mainStream.fullScreen = false;
    EXPECT_EQ(Commands(BuildPreviewMenu(mainStream).items), (std::vector<int>{ID_MENU_CAPTURE}));
}
