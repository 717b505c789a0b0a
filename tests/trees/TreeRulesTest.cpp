// The window-free rules of the trees, as tables.
#include "trees/TreeHooks.h"
#include "trees/TreeRules.h"
#include "trees/URID.h"

#include <gtest/gtest.h>

TEST(TreeRules, ChannelIconAfterEachState) {
    struct Case {
        int current, state, flag;
        bool connected, recording;
        int expected;
    };
    constexpr bool rec = true, idle = false;
    const Case cases[] = {
        {4, 2, 1, false, idle, 5}, {4, 3, 1, true, idle, 5}, {7, 5, 1, true, idle, 5},  // live video on
        {5, 2, 0, true, idle, 4},  {5, 5, 0, false, idle, 4},                           // live video off
        {5, 4, 1, true, idle, 12}, {5, 4, 0, true, idle, 12}, {7, 4, 1, true, rec, 12},  // re-linking, stream open
        {5, 4, 1, false, idle, 5}, {7, 4, 1, false, rec, 7},                            // already stopped
        {5, 6, 1, true, rec, 7},   {7, 6, 0, true, idle, 5}, {7, 6, 2, true, idle, 5},   // recording begins, ends
        {7, 0, 1, true, rec, 7},   {7, 1, 1, true, idle, 7}, {5, 7, 1, true, rec, 5}, {4, 99, 1, true, idle, 4},
        // The mark follows the recording, with a window or none.
        {4, 6, 1, false, rec, 7},   // recording with no window
        {4, 6, 0, false, rec, 7},   // the start's own report
        {7, 3, 1, true, rec, 7},    // a window opens on the recording channel
        {7, 5, 1, true, rec, 7},    // its link comes up
        {7, 5, 0, false, rec, 7},   // the window closes, the recording goes on
        {7, 6, 0, false, idle, 4},  // the recording ends with no window
        {5, 6, 1, false, idle, 4},  // a late begin report of a recording already ended
        {5, 6, 1, true, idle, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelIconAfterState(c.current, c.state, c.flag, c.connected, c.recording), c.expected)
            << "state " << c.state << " flag " << c.flag << " connected " << c.connected << " recording "
            << c.recording;
}

TEST(TreeRules, DropDecision) {
    const QRect tree(0, 0, 200, 400);
    const QRect grid(300, 0, 400, 300);
    struct Case {
        QPoint at;
        bool channel;
        int icon, index, mode;
        DropOutcome expected;
    };
    const Case cases[] = {
        {{400, 100}, true, 4, 2, 1, DropOutcome::PostToGrid},
        {{400, 290}, true, 5, 0, 1, DropOutcome::PostToGrid},  // over the tool strip: still accepted
        {{400, 100}, true, 4, 2, 2, DropOutcome::RefuseDuringTour},
        {{400, 100}, false, 1, 2, 1, DropOutcome::Nothing},
        {{400, 100}, true, 12, 2, 1, DropOutcome::Nothing},
        {{400, 100}, true, 4, -1, 1, DropOutcome::Nothing},
        {{100, 100}, true, 4, 2, 1, DropOutcome::Nothing},   // over the tree
        {{250, 100}, true, 4, 2, 1, DropOutcome::Nothing},   // between the two
        {{700, 100}, true, 4, 2, 1, DropOutcome::Nothing},   // the grid's right edge is outside
        {{400, 300}, true, 4, 2, 1, DropOutcome::Nothing},   // and its bottom edge
    };
    for (const Case& c : cases) {
        DropFacts facts{c.at, tree, grid, c.channel, c.icon, c.index, c.mode};
        EXPECT_EQ(DecideDrop(facts), c.expected) << c.at.x() << "," << c.at.y() << " icon " << c.icon;
    }
    EXPECT_EQ(DecideDrop(DropFacts{{400, 100}, tree, QRect(), true, 4, 2, 1}), DropOutcome::Nothing);
}

TEST(TreeRules, DragCursorShowsNoEntryOverTheToolStripAndForRelinkingChannels) {
    const QRect grid(300, 0, 400, 300);
    EXPECT_TRUE(DragCursorAllowed({400, 261}, grid, 4));
    EXPECT_FALSE(DragCursorAllowed({400, 262}, grid, 4));
    EXPECT_FALSE(DragCursorAllowed({400, 100}, grid, 12));
    EXPECT_FALSE(DragCursorAllowed({100, 100}, grid, 4));
}

TEST(TreeRules, MakerNvrAndUnknownKindsGetNoMenu) {
    for (int kind : {16, 8, 0}) {
        TreeMenuFacts facts;
        facts.kind = kind;
        facts.userRight = 0x7FFF;
        facts.previewMode = PREVIEW_MODE_LIVE;
        EXPECT_TRUE(LiveTreeMenu(facts).empty()) << kind;
    }
    TreeMenuFacts armedCamera;
    armedCamera.kind = 4;
    armedCamera.userRight = 0x400;
    armedCamera.previewMode = PREVIEW_MODE_LIVE;
    armedCamera.armed = true;
    const auto items = LiveTreeMenu(armedCamera);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].grayed);
    EXPECT_FALSE(items[1].grayed);
}

TEST(TreeRules, TreeKeysSplitAtTheirSeparators) {
    struct Case {
        const char* key;
        const char *first, *second, *third;
    };
    const Case cases[] = {
        {"2_12_31", "2", "12", "31"}, {"32_7", "32", "7", ""}, {"1_13", "1", "13", ""},
        {"loose", "loose", "", ""},   {"", "", "", ""},        {"2__5", "2", "", "5"},
        {"2_1_3_4", "2", "1", "3_4"},
    };
    for (const Case& c : cases) {
        const URID id(QString::fromLatin1(c.key), 9);
        EXPECT_EQ(id.first, QLatin1String(c.first)) << c.key;
        EXPECT_EQ(id.second, QLatin1String(c.second)) << c.key;
        EXPECT_EQ(id.third, QLatin1String(c.third)) << c.key;
        EXPECT_EQ(id.key, QLatin1String(c.key));
        EXPECT_EQ(id.kind, 9);
    }
}
