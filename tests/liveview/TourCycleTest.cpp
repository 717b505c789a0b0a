// The tour on an injected clock with the real tour-group panel, registry, grid and preview
// windows; the groups come from a real database and the channels connect at once.
#include "LiveViewTestSupport.h"

#include "foundation/DbAccess.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"

#include <gtest/gtest.h>

namespace {
// Group rows belong to a user. The fixture logs in as the first one, so rows stored under the
// second exist in the database but must not count for the panel under test.
constexpr int kUser = 3;
constexpr int kOtherUser = 4;
}  // namespace

// A test writes its group rows first, then calls LoadPanel and StartCycle, and from there moves
// time by hand with At. No real timer is waited for, so each tick happens at an exact millisecond.
class TourCycle : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        SetTreeVideoGrid(grid.get());
        GetTreeHooks().loggedInUser = [] { return TreeUser{kUser, 1, 0x7FFF}; };
        // IDs 1 to 24 exist as channels; an ID outside that range stands for a deleted one.
        for (int ch = 1; ch <= 24; ++ch) channels[ch] = AddChannel(ch);
    }
    void TearDown() override {
        // The panel goes first, while the grid, the hooks and the clock it was set up with are
        // still in place.
        panel.reset();
        SetTreeVideoGrid(nullptr);
        ResetTreeHooks();
        GridTest::TearDown();
    }
    // GroupInfo rows 1..8 come with the script; these set one up.
    void SetGroup(int id, int delay, int layout, int circle) {
        // Delay is in seconds while the clock runs in milliseconds: 10 here is a dwell of 10000. A
        // failed assertion leaves only this helper, and the test body goes on.
        ASSERT_TRUE(ExecuteSQL("update GroupInfo set Delay=?, Layout=?, Circle=? where ID=?", {delay, layout, circle, id}));
    }
    void AddRows(int groupId, std::vector<int> channelIds, int user = kUser) {
        // The order of the list becomes GroupSeq, and so the order in which the windows are
        // filled.
        int seq = 0;
        for (int id : channelIds)
            ASSERT_GT(ExecuteInsert("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) values (?,?,?,?,?)",
                                    {groupId, id, 1, seq++, user}),
                      0);
    }
    void LoadPanel() {
        panel = std::make_unique<CGroupTreeDlg>();
        // The lambda reads the member at each call, so a later change of the time reaches the
        // panel without setting the clock again.
        panel->SetClock([this] { return now; });
        panel->OnInitDialog();
    }
    // ChannelIDs shown in windows 0..n-1 (0 for an empty window).
    std::vector<int> Shown(int windows) {
        std::vector<int> ids;
        for (int i = 0; i < windows; ++i) {
            // The index may lie beyond the current layout; the twenty-channel test reads 21
            // windows on a layout of 4.
            CIDevice* channel = grid->GetWnd(i)->CurrentChannel();
            ids.push_back(channel ? channel->GetID() : 0);
        }
        return ids;
    }
    // One call is one tick, however far the time jumps, so a release and the switch after it need
    // two calls.
    void At(uint32_t ms) {
        now = ms;
        panel->DoCycle();
    }
    int Connected() {
        int count = 0;
        // Counts streams whether or not a window shows them, which tells a released channel from a
        // disconnected one.
        for (auto& [id, channel] : channels) count += channel->connected ? 1 : 0;
        return count;
    }

    std::map<int, FakeChannel*> channels;
    std::unique_ptr<CGroupTreeDlg> panel;
    uint32_t now = 1000;
};

TEST_F(TourCycle, TwoGroupsTakeTurnsForTheirDwellAndTheNextStartsOneTickLater) {
    SetGroup(1, 10, 4, 1);
    SetGroup(2, 20, 4, 1);
    AddRows(1, {1, 2});
    AddRows(2, {3, 4, 5});
    LoadPanel();
    ASSERT_EQ(panel->GetGroupCount(), 2);
    ASSERT_TRUE(panel->StartCycle());
    EXPECT_TRUE(panel->HasCycleTimer());
    struct Step {
        uint32_t at;
        std::vector<int> shown;
        int current;
    };
    // Each dwell counts from the tick that showed the group: B appears at 11050, so its 20 s end
    // at 31050, not at 31000. The current group stays the old one while the grid is empty.
    const Step steps[] = {
        {1000, {1, 2, 0, 0}, 1},
        {10999, {1, 2, 0, 0}, 1},   // 9.999 s: A stays
        {11000, {0, 0, 0, 0}, 1},   // 10 s: A released, switch pending
        {11050, {3, 4, 5, 0}, 2},   // next tick: B
        {31049, {3, 4, 5, 0}, 2},
        {31050, {0, 0, 0, 0}, 2},
        {31100, {1, 2, 0, 0}, 1},   // A again
    };
    for (const Step& step : steps) {
        // The first step is checked without a tick, because StartCycle itself already shows the
        // first group.
        if (step.at != 1000) At(step.at);
        EXPECT_EQ(Shown(4), step.shown) << "at " << step.at;
        EXPECT_EQ(panel->GetCurrentGroupId(), step.current) << "at " << step.at;
    }
    // Released groups keep streaming until the tour ends; then nothing stays connected.
    EXPECT_EQ(Connected(), 5);
    EXPECT_TRUE(panel->PreviewStop());
    EXPECT_EQ(Connected(), 0);
    EXPECT_FALSE(panel->HasCycleTimer());
    EXPECT_FALSE(panel->IsTourRunning());
}

TEST_F(TourCycle, OneGroupStaysAndASwitchLeavesTheGridEmpty) {
    SetGroup(1, 10, 4, 1);
    AddRows(1, {1, 2});
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    // Far past the 10 s dwell, but with no other group to change to the channels stay; pausing and
    // resuming must not release them either.
    At(500000);
    panel->TogglePause();
    panel->TogglePause();
    At(600000);
    EXPECT_EQ(Shown(2), (std::vector<int>{1, 2}));
    // Asking for the only group still stops it, and no later tick brings it back.
    panel->SwitchToGroup(1);
    At(600050);
    At(900000);
    EXPECT_EQ(Shown(2), (std::vector<int>{0, 0}));
    EXPECT_EQ(Connected(), 0);
}

TEST_F(TourCycle, NoGroupTakingPartStartsNothing) {
    SetGroup(1, 10, 4, 1);  // in the tour by its row, but without this user's channels
    AddRows(1, {1}, kOtherUser);
    LoadPanel();
    EXPECT_EQ(panel->GetGroupCount(), 0);
    EXPECT_FALSE(panel->StartCycle());
    EXPECT_FALSE(panel->HasCycleTimer());
    // Kept out of this user's tour in memory only: the shared row still takes part.
    EXPECT_EQ(GetFieldWhere("GroupInfo", "Circle", "ID", 1), "1");
}

TEST_F(TourCycle, APauseLongerThanTheDwellSwitchesAtTheFirstTickAfterResuming) {
    SetGroup(1, 10, 4, 1);
    SetGroup(2, 10, 4, 1);
    AddRows(1, {1});
    AddRows(2, {2});
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    panel->TogglePause();
    At(60000);
    // 59 s have passed on a 10 s dwell, yet a paused tour holds its picture. The paused time still
    // counts, so the first tick after resuming releases the group and the one after shows the
    // next.
    EXPECT_EQ(Shown(1), std::vector<int>{1});
    panel->TogglePause();
    At(60050);
    EXPECT_EQ(Shown(1), std::vector<int>{0});
    At(60100);
    EXPECT_EQ(Shown(1), std::vector<int>{2});
}

TEST_F(TourCycle, TwentyChannelsOnLayoutFourFillWindowsZeroToNineteen) {
    SetGroup(1, 10, 4, 1);
    std::vector<int> ids;
    for (int ch = 1; ch <= 20; ++ch) ids.push_back(ch);
    AddRows(1, ids);
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    EXPECT_EQ(grid->WindowCount(), 4);
    // The layout does not limit the group: channels 5 to 20 sit in windows beyond the four of the
    // layout, and window 20 stays empty.
    EXPECT_EQ(Shown(21), [] {
        std::vector<int> expected;
        for (int ch = 1; ch <= 20; ++ch) expected.push_back(ch);
        expected.push_back(0);
        return expected;
    }());
}

TEST_F(TourCycle, AChannelOfTwoGroupsMovesOnAndADeletedChannelIsSkipped) {
    SetGroup(1, 10, 9, 1);
    SetGroup(2, 10, 4, 1);
    AddRows(1, {1, 2});
    AddRows(2, {999, 2, 3});  // 999 is in no registry
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    EXPECT_EQ(grid->WindowCount(), 9);
    At(11000);
    At(11050);
    EXPECT_EQ(grid->WindowCount(), 4);
    // The missing channel leaves no gap: channel 2 moves from window 1 to window 0 and channel 3
    // follows it.
    EXPECT_EQ(Shown(3), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(channels[2]->GetPlayWndIndex(), 0);
    EXPECT_EQ(channels[2]->starts, 1);  // taken over without reconnecting
}

TEST_F(TourCycle, SwitchingToAGroupOutsideTheTourGoesOnWithTheCurrentDwell) {
    SetGroup(1, 10, 4, 1);
    SetGroup(2, 10, 4, 1);
    SetGroup(3, 10, 4, 0);
    AddRows(1, {1});
    AddRows(2, {2});
    AddRows(3, {3});
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    // Unlike a normal release, this disconnects the shown channel. The dwell begun at 1000 is not
    // restarted, so group 2 still comes at 11050.
    panel->SwitchToGroup(3);
    At(2000);
    EXPECT_EQ(Shown(1), std::vector<int>{0});  // stopped, not replaced
    EXPECT_EQ(channels[1]->connected, false);
    At(11000);
    At(11050);
    EXPECT_EQ(Shown(1), std::vector<int>{2});
    // A listed group is taken at the next tick.
    panel->SwitchToGroup(1);
    At(11100);
    EXPECT_EQ(Shown(1), std::vector<int>{1});
    EXPECT_EQ(panel->GetCurrentGroupId(), 1);
}

TEST_F(TourCycle, TheClockWrappingDuringADwellDoesNoHarm) {
    SetGroup(1, 10, 4, 1);
    SetGroup(2, 10, 4, 1);
    AddRows(1, {1});
    AddRows(2, {2});
    // Set before the start, 4096 ms short of the 32-bit wrap. At 0x1000 the elapsed time is 4096 +
    // 4096 = 8192 ms, under the dwell; at 0x2000 it is 12288 ms, over it. Only a difference taken
    // modulo 2^32 gives these values.
    now = 0xFFFFF000u;
    LoadPanel();
    ASSERT_TRUE(panel->StartCycle());
    At(0x00001000u);  // 8.2 s later
    EXPECT_EQ(Shown(1), std::vector<int>{1});
    At(0x00002000u);  // 12.3 s
    EXPECT_EQ(Shown(1), std::vector<int>{0});
}
