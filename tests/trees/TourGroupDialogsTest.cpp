// The tour-group panel's menu and the group dialogs on a real database, the real registry and
// live tree: what an operator can do to a group and what is written.
#include "TreeTestSupport.h"

#include "common/XDesktop.h"
#include "common/OperatorActions.h"

#include "Style/CMyMenu.h"
#include "Style/ComboText.h"
#include "devices/CIDevice.h"
#include "foundation/DbAccess.h"
#include "foundation/TextTable.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/DialogSeams.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TGroupConfigDlg.h"
#include "trees/TVelTree.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Rows in GroupCHMng belong to a user. The dialogs work as kUser; rows of kOtherUser are there to
// prove that they are left alone.
constexpr int kUser = 1;
constexpr int kOtherUser = 2;

struct MenuEntry {
    int command;
    bool enabled;
    bool operator==(const MenuEntry& o) const { return command == o.command && enabled == o.enabled; }
};
// GoogleTest finds this function through the type's namespace, so it must stay next to MenuEntry.
// A failed comparison then prints, for instance, "5+" for an enabled command 5 and "5-" for a
// disabled one.
inline void PrintTo(const MenuEntry& e, std::ostream* os) { *os << e.command << (e.enabled ? "+" : "-"); }

// Reduces a menu to its commands and their enabled state. An action without the commandId
// property, such as a separator, reads as 0 and is skipped.
std::vector<MenuEntry> Entries(CMyMenu& menu) {
    std::vector<MenuEntry> entries;
    for (QAction* action : menu.actions()) {
        const int command = action->property("commandId").toInt();
        if (command) entries.push_back({command, action->isEnabled()});
    }
    return entries;
}

// Takes the place of the operator at the panel's menu: TrackMenu records what was offered and
// returns at once, where a real menu would wait for a click. PointerScreenPos gives a position set
// by the test.
class MenuPanel : public CGroupTreeDlg {
public:
    int TrackMenu(CMyMenu& menu, const QPoint&) override {
        shown = Entries(menu);
        ++menus;
        return choose;
    }
    QPoint PointerScreenPos() const override { return pointer; }
    std::vector<MenuEntry> shown;
    int menus = 0;
    // The command TrackMenu reports as chosen; 0 means the menu was left without a choice.
    int choose = 0;
    QPoint pointer;
};

// The same replacement for the configuration dialog. Its pointer decides where OnItemDropped takes
// the drop to have happened.
class TestConfigDlg : public TGroupConfigDlg {
public:
    int TrackMenu(CMyMenu& menu, const QPoint&) override {
        shown = Entries(menu);
        return choose;
    }
    QPoint PointerScreenPos() const override { return pointer; }
    std::vector<MenuEntry> shown;
    int choose = 0;
    QPoint pointer;
};

int Rows(const char* sql, const DbParams& params = {}) { return GetQueryRowCount(QLatin1String(sql), params); }
QString Circle(int groupId) { return GetFieldWhere("GroupInfo", "Circle", "ID", groupId); }

}  // namespace

// Gives each test one area with a DVR of 70 channels, a loaded live tree and a group 11. A test
// first writes its group rows and then calls Open, which builds the panel and the dialog from
// them.
class TourGroupDialogs : public TreeDbTest {
protected:
    // The order matters: the base class sets up first, the text table is copied before it is
    // loaded, the user is set before the live tree is loaded for that user, and the device rows
    // exist before InitTree reads them.
    void SetUp() override {
        TreeDbTest::SetUp();
        ASSERT_TRUE(QFile::copy(SourceDataFile("LanTable.xml"), programDir.file("LanTable.xml")));
        g_UiTextTable.Load();
        SetUser(kUser, 1, 0x7FFF);
        area = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Hall", 0});
        // 70 channels go past the limit of 64 per group, so a 65th can be tried. Channel "C1" is
        // channelIds[0], "C70" is channelIds[69].
        dvr = InsertDevice(area, 1, "Hall DVR", "127.0.0.40", 70);
        for (int ch = 1; ch <= 70; ++ch) channelIds.push_back(InsertChannel(dvr, ch, QStringLiteral("C%1").arg(ch)));
        // A group outside the drop range 1..10.
        InsertRow("insert into GroupInfo (ID, GroupName, Layout, Circle, Delay) values (?,?,?,?,?)",
                  {11, "Group 11", 4, 0, 10});
        liveTree.InitTree();
        g_pDeviceTree = &liveTree;
    }
    // Takes things down in the reverse order of Open: the dialog before the panel it reports to,
    // then the global tree pointer and the dialog runner, and the base class last.
    void TearDown() override {
        dialog.reset();
        if (panel) panel.reset();
        g_pDeviceTree = nullptr;
        SetTreeDialogRunner({});
        TreeDbTest::TearDown();
    }
    // Stores channels at positions 0, 1, 2 and so on, taken from channelIds starting at index
    // first: AddRows(2, 2, 1) puts C3 at position 0 of group 2. It writes straight to the
    // database, so it belongs before Open; trees already built do not learn of it.
    void AddRows(int groupId, int first, int count, int user = kUser) {
        for (int i = 0; i < count; ++i)
            InsertRow("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) values (?,?,?,?,?)",
                      {groupId, channelIds[size_t(first + i)], dvr, i, user});
    }
    // The panel is made global before the dialog exists, because the dialog's changes are expected
    // to reach the panel as well.
    void Open() {
        panel = std::make_unique<MenuPanel>();
        panel->OnInitDialog();
        SetGlobalGroupTree(panel.get());
        dialog = std::make_unique<TestConfigDlg>();
        dialog->RebuildTrees();
    }
    // Looks a group up by the id kept in the item's user data, not by its text, so it still works
    // after a group is renamed. Gives null if the group has no item.
    QTreeWidgetItem* GroupItem(int groupId) {
        QTreeWidget* tree = dialog->GroupTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == groupId) return tree->topLevelItem(i);
        return nullptr;
    }
    // The match is exact, so "Hall" finds the area and not "Hall DVR". Gives null when nothing
    // matches.
    QTreeWidgetItem* DeviceItem(const QString& text) {
        const auto found = dialog->DeviceTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void AddByButton(int groupId, const QString& device) {
        dialog->OnGroupTreeClick(GroupItem(groupId));
        dialog->OnDeviceTreeClick(DeviceItem(device));
        dialog->OnAdd();
    }
    // A null item gives an empty list, so a group that was not found fails the comparison and does
    // not crash the test.
    QStringList ChildTexts(QTreeWidgetItem* item) {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
    // Reads the order back from the database and not from the tree, for kUser alone, so a test can
    // tell a move that was stored from one that was just shown.
    std::vector<int> StoredOrder(int groupId) {
        std::vector<int> ids;
        Recordset rows = OpenRecordset("select ChannelID from GroupCHMng where GroupID=? and UserID=? order by GroupSeq",
                                       {groupId, kUser});
        for (; !rows.IsEOF(); rows.MoveNext()) ids.push_back(rows.Field("ChannelID").toInt());
        return ids;
    }

    int area = 0, dvr = 0;
    std::vector<int> channelIds;
    TVelTree liveTree;
    std::unique_ptr<MenuPanel> panel;
    std::unique_ptr<TestConfigDlg> dialog;
};

TEST_F(TourGroupDialogs, AddingByButtonChecksTheChoiceThenWritesAndShowsTheChannel) {
    Open();
    // The two refusals have different messages: 10864 with nothing chosen, 10865 when a group is
    // chosen but the device side is a whole DVR and not a channel.
    dialog->OnAdd();  // nothing chosen
    dialog->OnGroupTreeClick(GroupItem(1));
    dialog->OnDeviceTreeClick(DeviceItem("Hall DVR"));
    dialog->OnAdd();
    EXPECT_EQ(boxes, QStringList({GetLangText(10864), GetLangText(10865)}));
    boxes.clear();

    AddByButton(1, "C1");
    AddByButton(1, "C2");
    AddByButton(1, "C1");
    // Three additions, one message: C1 and C2 go in silently, and the second C1 is refused as a
    // duplicate with 10867.
    EXPECT_EQ(boxes, QStringList({GetLangText(10867)}));
    EXPECT_EQ(ChildTexts(GroupItem(1)), QStringList({"Hall DVR_C1", "Hall DVR_C2"}));
    EXPECT_EQ(StoredOrder(1), (std::vector<int>{channelIds[0], channelIds[1]}));
    EXPECT_EQ(Circle(1), "1");
    // The panel follows, and the group, which had no channel, joins the tour.
    DEV_GROUP group;
    ASSERT_TRUE(panel->GetGroup(1, group));
    EXPECT_EQ(group.ChannelList.size(), 2u);
    // GetGroupCount counts the groups in the tour, not all groups: it is 1 here, although the
    // dialog shows further groups.
    EXPECT_EQ(panel->GetGroupCount(), 1);
    EXPECT_EQ(ChildTexts(group.hTreeItem), QStringList({"Hall DVR_C1", "Hall DVR_C2"}));
}

// The rows the arrow keys reach are the ones the ==> button acts on, in both trees.
TEST_F(TourGroupDialogs, ArrowKeysChooseTheGroupAndTheChannelTheAddButtonTakes) {
    Open();
    dialog->show();
    // Real clicks and key presses need a window that is on the screen, so the test waits for it
    // before sending any.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTreeWidget* groups = dialog->GroupTree();
    ASSERT_TRUE(Operator::ClickItem(groups, GroupItem(1)));
    ASSERT_TRUE(Operator::PressKey(groups, Qt::Key_Down));
    QTreeWidget* devices = dialog->DeviceTree();
    // C1 is visible only when its DVR is expanded; a row that is folded away could not be clicked.
    ASSERT_TRUE(Operator::ExpandItem(devices, DeviceItem("C1")->parent()));
    ASSERT_TRUE(Operator::ClickItem(devices, DeviceItem("C1")));
    ASSERT_TRUE(Operator::PressKey(devices, Qt::Key_Down));
    ASSERT_TRUE(Operator::Click(dialog->Button(GroupConfig::kAdd)));
    // The clicks chose group 1 and C1, and one press of Down in each tree moved on to group 2 and
    // C2. Group 1 staying empty shows that the button followed the keys and not the last click.
    EXPECT_TRUE(ChildTexts(GroupItem(1)).isEmpty());
    EXPECT_EQ(ChildTexts(GroupItem(2)), QStringList({"Hall DVR_C2"}));
}

TEST_F(TourGroupDialogs, TheSixtyFourthChannelIsAcceptedTheSixtyFifthRefusedADuplicateFirst) {
    // C1 to C63 are stored beforehand, so C64 fills the group exactly to the limit.
    AddRows(1, 0, 63);
    Open();
    AddByButton(1, "C64");
    EXPECT_TRUE(boxes.isEmpty());
    AddByButton(1, "C65");
    AddByButton(1, "C3");
    // C65 gets the message for a full group, 10866. C3 is already in that full group and gets
    // 10867, which shows that the duplicate check comes before the limit.
    EXPECT_EQ(boxes, QStringList({GetLangText(10866), GetLangText(10867)}));
    EXPECT_EQ(Rows("select * from GroupCHMng where GroupID=1"), 64);
    EXPECT_EQ(GroupItem(1)->childCount(), 64);
}

TEST_F(TourGroupDialogs, DropsCountOnlyOnGroupsOneToTen) {
    AddRows(2, 0, 1);
    Open();
    dialog->resize(800, 600);
    dialog->show();
    QTreeWidget* groups = dialog->GroupTree();
    groups->expandAll();
    // Gives the screen position of the middle of a row. It needs the dialog shown and the groups
    // expanded, otherwise a channel row has no rectangle to aim at.
    auto pointAt = [&](QTreeWidgetItem* item) {
        return groups->viewport()->mapToGlobal(groups->visualItemRect(item).center());
    };
    struct Case {
        const char* dragged;
        QPoint pointer;
        QString box;
        int rowsOfGroup;
        int group;
    };
    // The cases share one database and run in this order. The first four are dropped on group 11,
    // on a channel row, on the space below the rows and outside the window: no message, no new
    // row. Next a DVR and an area are refused with 10865. The one drop that writes comes last, so
    // the positions worked out beforehand still fit.
    const Case cases[] = {
        {"C5", pointAt(GroupItem(11)), "", 0, 11},
        {"C5", pointAt(GroupItem(2)->child(0)), "", 1, 2},
        {"C5", groups->viewport()->mapToGlobal(QPoint(5, groups->viewport()->height() - 3)), "", 1, 2},
        {"C5", QPoint(-500, -500), "", 1, 2},
        {"Hall DVR", pointAt(GroupItem(3)), GetLangText(10865), 0, 3},
        {"Hall", pointAt(GroupItem(3)), GetLangText(10865), 0, 3},
        {"C5", pointAt(GroupItem(3)), "", 1, 3},
    };
    for (const Case& c : cases) {
        boxes.clear();
        dialog->pointer = c.pointer;
        dialog->OnItemDropped(DeviceItem(c.dragged));
        // Joining the messages turns "no box" into an empty string, so one comparison covers both
        // the silent and the refused drops.
        EXPECT_EQ(boxes.join(""), c.box) << c.dragged << " on group " << c.group;
        EXPECT_EQ(Rows("select * from GroupCHMng where GroupID=?", {c.group}), c.rowsOfGroup) << c.group;
    }
}

TEST_F(TourGroupDialogs, RemovingTheLastChannelTakesTheGroupOutOfTheTourAndSelectsAsTheOperatorExpects) {
    AddRows(1, 0, 3);
    // The other user has the same three channels in the same group, so a delete that forgot the
    // user would show in the count below.
    AddRows(1, 0, 3, kOtherUser);
    ASSERT_TRUE(ExecuteSQL("update GroupInfo set Circle=1 where ID=1"));
    Open();
    QTreeWidgetItem* group = GroupItem(1);
    // The middle one: its previous sibling is chosen next.
    dialog->OnGroupTreeClick(group->child(1));
    dialog->OnRemove();
    // Removing C2 leaves C1 chosen, and the next command acts on that choice without a new click:
    // it removes C1 and leaves C3.
    EXPECT_EQ(dialog->CurrentGroupItem(), group->child(0));
    // The first of two: the group is chosen next; the last: nothing.
    dialog->OnCommand(GroupConfig::kCmdRemoveChannel);
    EXPECT_EQ(dialog->CurrentGroupItem(), group);
    dialog->OnGroupTreeClick(group->child(0));
    dialog->OnCommand(GroupConfig::kCmdRemoveChannel);
    EXPECT_EQ(dialog->CurrentGroupItem(), nullptr);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kUser}), 0);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kOtherUser}), 3);
    // The group leaves the tour when this user's last channel goes, even though the other user
    // still has three rows in it.
    EXPECT_EQ(Circle(1), "0");
    EXPECT_EQ(panel->GetGroupCount(), 0);
}

TEST_F(TourGroupDialogs, EmptyingAsksThenClearsOnlyThisUsersRows) {
    AddRows(1, 0, 2);
    AddRows(1, 0, 2, kOtherUser);
    Open();
    // The right click also makes the group the current one; the command that follows relies on
    // that choice.
    dialog->OnGroupTreeRClick(GroupItem(1), QPoint());
    EXPECT_EQ(dialog->shown, (std::vector<MenuEntry>{{GroupConfig::kCmdModifyGroup, true}, {GroupConfig::kCmdEmptyGroup, true}}));
    boxAnswer = IDCANCEL;
    dialog->OnCommand(GroupConfig::kCmdEmptyGroup);
    EXPECT_EQ(GroupItem(1)->childCount(), 2);
    boxAnswer = IDOK;
    // With a group chosen, and not a channel, the remove button empties the whole group. It asks
    // the same question as the menu command, hence 10863 twice.
    dialog->OnRemove();
    EXPECT_EQ(boxes, QStringList({GetLangText(10863), GetLangText(10863)}));
    EXPECT_EQ(GroupItem(1)->childCount(), 0);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kOtherUser}), 2);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kUser}), 0);
    dialog->OnGroupTreeRClick(GroupItem(1), QPoint());
    // With no channel left the menu still offers the empty command, but disabled.
    EXPECT_EQ(dialog->shown, (std::vector<MenuEntry>{{GroupConfig::kCmdModifyGroup, true}, {GroupConfig::kCmdEmptyGroup, false}}));
    // A right click beside the rows arrives as a null item and clears the choice.
    dialog->OnGroupTreeRClick(nullptr, QPoint());
    EXPECT_EQ(dialog->CurrentGroupItem(), nullptr);
}

TEST_F(TourGroupDialogs, MovingSwapsPositionsAndTheRunningTourKeepsTheGroupInItsNewOrder) {
    AddRows(1, 0, 3);
    ASSERT_TRUE(ExecuteSQL("update GroupInfo set Circle=1 where ID=1"));
    Open();
    const int a = channelIds[0], b = channelIds[1], c = channelIds[2];
    QTreeWidgetItem* group = GroupItem(1);
    dialog->OnGroupTreeClick(group->child(0));
    EXPECT_FALSE(dialog->Button(GroupConfig::kUp)->isEnabled());
    // OnUp is called although the button is disabled: the handler has to refuse by itself and not
    // rely on the button.
    dialog->OnUp();  // the first cannot move up
    EXPECT_EQ(StoredOrder(1), (std::vector<int>{a, b, c}));
    dialog->OnDown();
    EXPECT_EQ(StoredOrder(1), (std::vector<int>{b, a, c}));
    // The choice moves along with the channel, so pressing the button again would move the same
    // one further.
    EXPECT_EQ(dialog->CurrentGroupItem(), group->child(1));
    EXPECT_TRUE(dialog->Button(GroupConfig::kUp)->isEnabled());
    dialog->OnGroupTreeClick(group->child(2));
    EXPECT_FALSE(dialog->Button(GroupConfig::kDown)->isEnabled());
    dialog->OnUp();
    // C3, at the last place of b, a, c, changes places with a, which gives b, c, a.
    EXPECT_EQ(StoredOrder(1), (std::vector<int>{b, c, a}));
    EXPECT_EQ(ChildTexts(group), QStringList({"Hall DVR_C2", "Hall DVR_C3", "Hall DVR_C1"}));
    EXPECT_EQ(panel->GetGroupCount(), 1);
    DEV_GROUP toured;
    // Takes the group from the running tour itself, to show that it holds the new order and not
    // the one it was loaded with.
    ASSERT_TRUE(panel->Cycle().TakeNext(toured));
    ASSERT_EQ(toured.ChannelList.size(), 3u);
    EXPECT_EQ(toured.ChannelList[0].ChannelID, b);
    EXPECT_EQ(toured.ChannelList[2].ChannelID, a);

    // The neighbour's row gone: nothing is written and nothing moves.
    ASSERT_TRUE(ExecuteSQL("delete from GroupCHMng where ChannelID=?", {b}));
    dialog->OnGroupTreeClick(group->child(1));
    // C3 is chosen and would swap with C2, whose row was deleted behind the dialog's back. C2
    // stays visible because the tree was not rebuilt, while the database holds just c and a.
    dialog->OnUp();
    EXPECT_EQ(ChildTexts(group), QStringList({"Hall DVR_C2", "Hall DVR_C3", "Hall DVR_C1"}));
    EXPECT_EQ(StoredOrder(1), (std::vector<int>{c, a}));
}

TEST_F(TourGroupDialogs, ARefusedWriteChangesNothingAnywhere) {
    AddRows(1, 0, 1);
    Open();
    // The trigger makes any update of GroupInfo fail. Adding and emptying both touch that table as
    // well as GroupCHMng, so each one fails partway and its other change must be undone.
    ASSERT_TRUE(ExecuteSQL("create trigger refuse_circle before update on GroupInfo "
                           "begin select raise(abort, 'refused'); end"));
    AddByButton(1, "C2");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(Rows("select * from GroupCHMng"), 1);  // the insert was rolled back
    EXPECT_EQ(GroupItem(1)->childCount(), 1);
    DEV_GROUP group;
    // The panel must not run ahead of the database: it still has the one channel from before.
    ASSERT_TRUE(panel->GetGroup(1, group));
    EXPECT_EQ(group.ChannelList.size(), 1u);
    // Emptying too.
    boxAnswer = IDOK;
    dialog->OnGroupTreeClick(GroupItem(1));
    dialog->OnRemove();
    EXPECT_EQ(GroupItem(1)->childCount(), 1);
    EXPECT_EQ(Rows("select * from GroupCHMng"), 1);
    // One error for the refused addition and one for the refused emptying.
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(TourGroupDialogs, ModifyingAGroupStoresWhatTheDialogReturns) {
    AddRows(1, 0, 1);
    Open();
    // The runner stands in for running the dialog: the lambda fills it in like an operator and
    // hands back its result. The cast holds because the modify command used below opens a
    // TAddGroupDlg.
    SetTreeDialogRunner([](QDialog& d) {
        auto& edit = static_cast<TAddGroupDlg&>(d);
        // Called by hand, as the runner receives the dialog before its controls have been filled.
        edit.OnInitDialog();
        EXPECT_EQ(edit.m_mode, TAddGroupDlg::kModifyMode);
        EXPECT_TRUE(edit.CircleCheck()->isEnabled());
        edit.NameEdit()->setText("Gate \"north\" 1");
        // Too large for a 32-bit int; the checks below expect the largest such value, 2147483647,
        // both in the database and in the panel.
        edit.DwellEdit()->setText("99999999999");
        edit.LayoutCombo()->setCurrentIndex(edit.LayoutCombo()->findText("9"));
        edit.CircleCheck()->setChecked(true);
        edit.OnOK();
        return d.result();
    });
    dialog->OnGroupTreeClick(GroupItem(1));
    dialog->OnCommand(GroupConfig::kCmdModifyGroup);
    EXPECT_EQ(GroupItem(1)->text(0), "Gate \"north\" 1");
    // The quotation marks in the name must reach the database unchanged.
    EXPECT_EQ(GetFieldWhere("GroupInfo", "GroupName", "ID", 1), "Gate \"north\" 1");
    EXPECT_EQ(GetFieldWhere("GroupInfo", "Delay", "ID", 1), "2147483647");
    EXPECT_EQ(GetFieldWhere("GroupInfo", "Layout", "ID", 1), "9");
    // Read back as this user's next start does.
    panel->ReloadGroups();
    DEV_GROUP group;
    ASSERT_TRUE(panel->GetGroup(1, group));
    EXPECT_EQ(group.GroupName, "Gate \"north\" 1");
    EXPECT_EQ(group.Delay, 2147483647);
    EXPECT_EQ(group.Layout, 9);
    // The group was outside the tour before; the ticked box puts it in, and that survives the
    // reload.
    EXPECT_EQ(panel->GetGroupCount(), 1);
}

TEST_F(TourGroupDialogs, ThePanelMenuFollowsModePauseAndChannels) {
    AddRows(1, 0, 2);  // Circle 1 below
    AddRows(2, 2, 1);  // Circle 0
    ASSERT_TRUE(ExecuteSQL("update GroupInfo set Circle=1 where ID=1"));
    Open();
    using namespace GroupMenu;
    // Right-clicks the middle of a group's row and returns the menu this brought up. The old
    // record is cleared first, so a click that opens no menu gives an empty list and not the
    // previous one.
    auto menuOf = [&](int groupId) {
        DEV_GROUP group;
        panel->GetGroup(groupId, group);
        panel->shown.clear();
        panel->OnRClickTree(panel->Tree().visualItemRect(group.hTreeItem).center());
        return panel->shown;
    };
    panel->resize(223, 408);
    panel->show();
    struct Case {
        int mode;
        bool paused;
        int group;
        std::vector<MenuEntry> menu;
    };
    // Opening needs live mode and channels, and the properties need channels. Switching the tour
    // to a group needs tour mode, a running tour and a group that takes part in it: group 2 has a
    // channel but Circle 0, so it is not offered there.
    const std::vector<Case> cases = {
        {PREVIEW_MODE_LIVE, false, 1, {{kOpenGroup, true}, {kGroupProperties, true}, {kSwitchTourGroup, false}}},
        {PREVIEW_MODE_LIVE, false, 3, {{kOpenGroup, false}, {kGroupProperties, false}, {kSwitchTourGroup, false}}},
        {PREVIEW_MODE_TOUR, false, 1, {{kOpenGroup, false}, {kGroupProperties, true}, {kSwitchTourGroup, true}}},
        {PREVIEW_MODE_TOUR, false, 2, {{kOpenGroup, false}, {kGroupProperties, true}, {kSwitchTourGroup, false}}},
        {PREVIEW_MODE_TOUR, true, 1, {{kOpenGroup, false}, {kGroupProperties, true}, {kSwitchTourGroup, false}}},
    };
    for (const Case& c : cases) {
        previewMode = c.mode;
        // The paused case has to start the tour before it can pause it.
        if (c.paused) {
            panel->StartCycle();
            panel->TogglePause();
            DEV_GROUP shown;
            panel->GetGroup(1, shown);
            panel->ChangeScheme(shown);  // off the grid again, so its menu is the normal one
        }
        EXPECT_EQ(menuOf(c.group), c.menu) << "group " << c.group << " mode " << c.mode;
    }
    // Ends the tour begun by the paused case, so the checks below start from a stopped panel.
    panel->PreviewStop();
    // A channel item offers nothing; a group on the grid offers only closing it.
    DEV_GROUP group;
    panel->GetGroup(1, group);
    // The channel's row has a place on the screen only while its group is expanded.
    group.hTreeItem->setExpanded(true);
    panel->shown.clear();
    panel->OnRClickTree(panel->Tree().visualItemRect(group.hTreeItem->child(0)).center());
    EXPECT_TRUE(panel->shown.empty());
    previewMode = PREVIEW_MODE_LIVE;
    FakeGrid grid;
    SetTreeVideoGrid(&grid);
    // From here the menu answers with a command, so the next menuOf really opens group 1. That
    // stops the running video once and sets the group's layout of 4.
    panel->choose = kOpenGroup;
    menuOf(1);
    EXPECT_EQ(grid.stopAlls, 1);
    EXPECT_EQ(grid.layouts, (std::vector<std::pair<int, int>>{{4, 0}}));
    // Back to choosing nothing, so the last menu is looked at without closing the group.
    panel->choose = 0;
    EXPECT_EQ(menuOf(1), (std::vector<MenuEntry>{{kCloseGroup, true}}));
}

TEST_F(TourGroupDialogs, AGroupDroppedOnAWindowStartsThereInLiveViewOnly) {
    AddRows(1, 0, 2);
    Open();
    FakeGrid grid;
    // Naming an index creates its entry in the map, which gives the grid the windows 0 to 15.
    for (int i = 0; i < 16; ++i) grid.windows[i];
    SetTreeVideoGrid(&grid);
    DEV_GROUP group;
    panel->GetGroup(1, group);
    // hitIndex is the window reported under the drop. The group's two channels start there and in
    // the next one, 5 and 6; window 0 stays untouched.
    grid.hitIndex = 5;
    panel->QueryDrayInWnd(group.hTreeItem);
    EXPECT_EQ(grid.windows[5].plays, 1);
    EXPECT_EQ(grid.windows[6].plays, 1);
    EXPECT_EQ(grid.windows[0].plays, 0);
    panel->QueryDrayInWnd(group.hTreeItem->child(0));  // a channel item
    // -1 means that the drop hit no window. Neither this drop nor the channel item before it may
    // bring up a message.
    grid.hitIndex = -1;
    panel->QueryDrayInWnd(group.hTreeItem);
    EXPECT_TRUE(boxes.isEmpty());
    grid.hitIndex = 3;
    previewMode = PREVIEW_MODE_TOUR;
    panel->QueryDrayInWnd(group.hTreeItem);
    // In tour mode the drop is refused with 11041, and window 3, under the drop, does not play.
    EXPECT_EQ(boxes, QStringList({GetLangText(11041)}));
    EXPECT_EQ(grid.windows[3].plays, 0);
}

// Dragged with the desktop's own pointer out of the shown panel: a group opens at the window under
// the drop; one of its channels does nothing, although its id is also the number of a group.
TEST_F(TourGroupDialogs, OnTheDesktopOnlyAGroupDraggedOutOpens) {
    // Without a usable desktop the test is skipped with the reason and does not fail.
    if (const QString missing = XDesktop::WhyUnavailable(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    AddRows(1, 0, 2);
    const int twin = channelIds[0];  // the first channel's id, as a group's number
    if (Rows("select ID from GroupInfo where ID=?", {twin}) == 0)
        InsertRow("insert into GroupInfo (ID, GroupName, Layout, Circle, Delay) values (?,?,?,?,?)",
                  {twin, "Twin", 4, 0, 10});
    // The twin group needs channels of its own: if the drop took the channel's id for a group
    // number, video would start and give the mistake away.
    AddRows(twin, 2, 2);
    // The real panel and not MenuPanel, because here the position has to come from the desktop's
    // pointer.
    CGroupTreeDlg shown;
    shown.OnInitDialog();
    SetGlobalGroupTree(&shown);
    FakeGrid grid;
    for (int i = 0; i < 16; ++i) grid.windows[i];
    grid.hitIndex = 5;
    SetTreeVideoGrid(&grid);
    shown.move(100, 100);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    TDragTreeCtrl& tree = shown.Tree();
    DEV_GROUP group;
    ASSERT_TRUE(shown.GetGroup(1, group));
    ASSERT_TRUE(shown.GetGroup(twin, group));
    QTreeWidgetItem* groupItem = tree.topLevelItem(0);
    ASSERT_EQ(groupItem->data(0, Qt::UserRole).toInt(), 1);
    tree.expandItem(groupItem);
    QTreeWidgetItem* channelItem = groupItem->child(0);
    ASSERT_TRUE(channelItem);
    // Checks the trap itself: the dragged channel item must carry the same number as the twin
    // group, otherwise the test would prove nothing.
    ASSERT_EQ(channelItem->data(0, Qt::UserRole).toInt(), twin);
    // Lets the expansion take effect before the positions of the rows are read.
    QApplication::processEvents();
    const auto onScreen = [&](QTreeWidgetItem* item) {
        return tree.viewport()->mapToGlobal(tree.visualItemRect(item).center());
    };
    // A point 200 pixels to the right of the panel, so the drop ends outside it.
    const QPoint beside = shown.mapToGlobal(QPoint(shown.width() + 200, 120));

    // The channel goes first, while nothing has been stopped or played, so any count above 0 can
    // only come from this drop.
    ASSERT_TRUE(XDesktop::Drag(onScreen(channelItem), beside));
    EXPECT_EQ(grid.stopAlls, 0) << "the channel's drop stopped the live video";
    for (auto& [index, window] : grid.windows) EXPECT_EQ(window.plays, 0) << "window " << index;

    ASSERT_TRUE(XDesktop::Drag(onScreen(groupItem), beside));
    EXPECT_EQ(grid.stopAlls, 1);
    EXPECT_EQ(grid.windows[5].plays, 1);
    EXPECT_EQ(grid.windows[6].plays, 1);
    // The grid is a local object, so the pointer to it is taken back before the grid goes away.
    SetTreeVideoGrid(nullptr);
}

// Each refused case has a single fault. A dwell of 9 is too short and 10 is enough; "abc" gets the
// same message as 9, while "10s" passes in spite of its unit. A name of 32 characters is accepted.
TEST_F(TourGroupDialogs, AddGroupDialogRunsTheChecksOfOkInOrder) {
    struct Case {
        QString name;
        QString dwell;
        int messageText;  // 0: accepted
        // A second text that is joined to the first in the same box; 0 when there is none.
        int messageText2;
    };
    const Case cases[] = {
        {"", "10", 10816, 0},
        {"Gate/1", "10", 10774, 10701},
        {"Gate", "", 10817, 0},
        {"Gate", "9", 10818, 0},
        {"Gate", "abc", 10818, 0},
        {"Gate", "10", 0, 0},
        {QString(32, 'x'), "10s", 0, 0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        TAddGroupDlg dialog;
        dialog.m_mode = TAddGroupDlg::kModifyMode;
        dialog.m_layout = 9;
        // Runs before the texts are set, because it fills the controls from the members and would
        // overwrite them.
        dialog.OnInitDialog();
        dialog.NameEdit()->setText(c.name);
        dialog.DwellEdit()->setText(c.dwell);
        dialog.OnOK();
        if (c.messageText) {
            EXPECT_EQ(boxes, QStringList(GetLangText(c.messageText) + (c.messageText2 ? GetLangText(c.messageText2) : "")))
                << c.name.toStdString() << "/" << c.dwell.toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The layout set beforehand must come back unchanged when the operator does not touch
            // it.
            EXPECT_EQ(dialog.m_layout, 9);
        }
    }
}

TEST_F(TourGroupDialogs, AddGroupDialogModesAndLayoutsAsTheCallerSetThem) {
    // The mode is left at its default, in which all four controls are disabled.
    TAddGroupDlg view;
    view.m_layout = 12;  // not offered
    view.m_name = QString(40, 'n');
    view.OnInitDialog();
    EXPECT_FALSE(view.NameEdit()->isEnabled());
    EXPECT_FALSE(view.DwellEdit()->isEnabled());
    EXPECT_FALSE(view.LayoutCombo()->isEnabled());
    EXPECT_FALSE(view.CircleCheck()->isEnabled());
    // A layout missing from the list leaves the box without a choice; it does not fall back to the
    // first entry.
    EXPECT_EQ(view.LayoutCombo()->currentIndex(), -1);
    // A name of 40 characters is cut to 32 when it is put into the edit field.
    EXPECT_EQ(view.NameEdit()->text().size(), 32);

    TAddGroupDlg modify;
    modify.m_mode = TAddGroupDlg::kModifyMode;
    modify.m_channelCount = 0;
    modify.m_name = "Gate";
    modify.m_dwellText = "10";
    modify.m_layout = 12;
    modify.OnInitDialog();
    EXPECT_FALSE(modify.CircleCheck()->isEnabled());  // a group without channels cannot join the tour here
    modify.OnOK();
    // With no layout chosen, OK is still accepted and the former 12 is replaced by 0.
    EXPECT_EQ(modify.m_layout, 0);
}

// The next position is the highest stored one plus 1, or 0 for an empty group. With positions 1
// and 2 the number of channels would give 2, which is taken; the highest gives 3. The list need
// not be sorted.
TEST(NextGroupSeq, GoesPastTheHighestStoredPositionSoTheOrderStaysTheShownOne) {
    const struct {
        const char* what;
        std::vector<int> positions;
        int next;
    } cases[] = {
        {"an empty group", {}, 0},
        {"positions without gaps", {0, 1, 2}, 3},
        {"the first removed: the count would repeat the last", {1, 2}, 3},
        {"moved up and down", {2, 0, 1}, 3},
    };
    for (const auto& c : cases) {
        DEV_GROUP group;
        for (int position : c.positions) {
            _tagGROUPCH channel;
            channel.GroupSeq = position;
            group.ChannelList.push_back(channel);
        }
        EXPECT_EQ(NextGroupSeq(group), c.next) << c.what;
    }
}

// Empty pieces count too: a comma at the end adds an empty entry, and an empty text gives one
// empty entry and not none.
TEST(ComboText, FillsOneEntryPerCommaSeparatedPiece) {
    struct Case {
        QString text;
        QStringList entries;
    };
    const Case cases[] = {
        {"1,4", {"1", "4"}},
        {"5s,", {"5s", ""}},
        {"", {""}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        QComboBox combo;
        FillComboFromText(&combo, c.text);
        QStringList entries;
        for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
        EXPECT_EQ(entries, c.entries) << c.text.toStdString();
    }
    QComboBox combo;
    FillComboFromText(&combo, "1,4,16s,x");
    // Entries are compared by the number they start with, so 16 finds "16s" at index 2.
    EXPECT_EQ(SelectComboByValue(&combo, 16), 2);
    EXPECT_EQ(SelectComboByValue(&combo, 0), 3);  // "x" reads 0
    EXPECT_EQ(SelectComboByValue(&combo, 7), -1);
    // A value that is not found also clears the former choice; the box does not stay on "x".
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Written into <build>/screenshots for a person to look at.
TEST_F(TourGroupDialogs, ScreenshotsOfThePanelAndTheDialogs) {
    AddRows(1, 0, 4);
    AddRows(2, 4, 3);
    ASSERT_TRUE(ExecuteSQL("update GroupInfo set Circle=1, GroupName=? where ID=2", {"Gate side"}));
    Open();
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    // The folder has to exist, because saving a picture does not create it.
    QDir().mkpath(folder);
    panel->resize(223, 408);
    DEV_GROUP group;
    panel->GetGroup(1, group);
    group.hTreeItem->setExpanded(true);
    panel->show();
    // Lets the window lay out and paint itself before the picture is taken.
    QApplication::processEvents();
    // The test checks that the picture could be written, not what it shows.
    EXPECT_TRUE(panel->grab().save(folder + "tour_group_panel.png"));
    dialog->show();
    GroupItem(1)->setExpanded(true);
    GroupItem(2)->setExpanded(true);
    // Chooses the second of four channels, which has a neighbour on both sides, so it can move up
    // as well as down.
    dialog->OnGroupTreeClick(GroupItem(1)->child(1));
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(folder + "tour_group_config.png"));
    // One picture for each mode; the mode's number in the file name keeps the second from
    // overwriting the first.
    for (int mode : {TAddGroupDlg::kViewMode, TAddGroupDlg::kModifyMode}) {
        TAddGroupDlg edit;
        edit.m_mode = mode;
        edit.m_name = "Gate side";
        edit.m_dwellText = "20";
        edit.m_layout = 4;
        edit.m_circle = 1;
        edit.m_channelCount = 3;
        edit.show();
        QApplication::processEvents();
        EXPECT_TRUE(edit.grab().save(folder + QStringLiteral("tour_add_group_mode%1.png").arg(mode)));
    }
}
