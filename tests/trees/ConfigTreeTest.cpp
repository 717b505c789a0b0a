// The configuration tree and the check-box tree on a real database with the real registry and
// live tree: their shape, the menus by right and level, the area and device edits with their
// log rows and notifications, and a refused write that must change nothing anywhere.
#include "TreeTestSupport.h"

#include "Style/CMyMenu.h"
#include "devices/CChannel.h"
#include "devices/CIDevice.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/EventTextTable.h"
#include "foundation/TextTable.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/GroupStore.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TConfigTree.h"
#include "trees/TVelTree.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <gtest/gtest.h>

namespace {

// Group rows belong to a user. The deletion test stores the same channel for both users and
// expects only the rows of kUser to go.
constexpr int kUser = 1;
constexpr int kOtherUser = 2;

// Counts what the tree asks of the dialog that holds it.
class Owner : public IConfigTreeOwner {
public:
    void ShowDevicePage(CIDevice* device, bool enabled) override { pages.push_back({"device", device, enabled}); }
    void ShowChannelPage(CIDevice* channel, bool enabled) override { pages.push_back({"channel", channel, enabled}); }
    void UpdateButtons() override { ++buttonUpdates; }
    struct Page {
        std::string kind;
        CIDevice* object;
        bool enabled;
    };
    std::vector<Page> pages;
    int buttonUpdates = 0;
};

// Flattens a menu depth first: the entries of a submenu take the place of the action that opens
// it. An action without a commandId, such as a separator, reads as 0 and is left out.
std::vector<int> Commands(QMenu& menu) {
    std::vector<int> commands;
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            for (int c : Commands(*action->menu())) commands.push_back(c);
            continue;
        }
        const int command = action->property("commandId").toInt();
        if (command) commands.push_back(command);
    }
    return commands;
}

// Stands in for the popup: TrackMenu records the commands offered and returns at once, so no test
// waits for a person to choose. menus tells an empty menu apart from no menu, which shown alone
// cannot.
class MenuConfigTree : public TConfigTree {
public:
    int TrackMenu(CMyMenu& menu, const QPoint&) override {
        ++menus;
        shown = Commands(menu);
        return choose;
    }
    std::vector<int> shown;
    int menus = 0;
    int choose = 0;
};

int Rows(const char* sql, const DbParams& params = {}) { return GetQueryRowCount(QLatin1String(sql), params); }

// Gives the text that log rows of this event begin with, which LogRows searches for. It depends on
// g_EventTextTable having been loaded in SetUp.
QString EventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}

}  // namespace

// Every test starts from the same site. Area "Site" holds area "Gate" and "Site DVR" with channels
// "Site 1" and "Site 2"; "Gate" holds "Gate camera" with the channel "Gate cam". The live tree is
// built from these rows, and the trees under test copy the live tree.
class ConfigTrees : public TreeDbTest {
protected:
    void SetUp() override {
        TreeDbTest::SetUp();
        // The text files have to lie in the program folder before the two tables load, since
        // menus, notes and log rows take their wording from them.
        for (const char* name : {"LanTable.xml", "Table.xml"})
            ASSERT_TRUE(QFile::copy(SourceDataFile(name), programDir.file(name)));
        g_UiTextTable.Load();
        g_EventTextTable.Load();
        ResetConfigTreeDialogs();
        // The hooks replace what would reach the rest of the program: notifications collect in
        // notes, and the channels whose alarm popups should close collect in closedPopups by ID.
        GetTreeHooks().notify = [this](int, const QString& text) { notes << text; };
        GetTreeHooks().closeAlarmPopupsOf = [this](CIDevice* channel) { closedPopups.push_back(channel->GetID()); };
        outer = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Site", 0});
        nested = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Gate", outer});
        dvr = InsertDevice(outer, 1, "Site DVR", "127.0.0.40", 2);
        dvrChannels = {InsertChannel(dvr, 1, "Site 1"), InsertChannel(dvr, 2, "Site 2")};
        camera = InsertDevice(nested, 4, "Gate camera", "127.0.0.41", 1);
        cameraChannel = InsertChannel(camera, 1, "Gate cam");
        // The live tree reads the database, so it is built after the rows are inserted. It has to
        // be in g_pDeviceTree before Create() runs, because the configuration tree is filled from
        // it.
        live.InitTree();
        g_pDeviceTree = &live;
        LogServer().StartLogSrvr();
    }
    // Undoes SetUp from the end: the log server, started last, stops first, and the base class
    // goes last. The global pointer is cleared because live is a member and dies with the fixture.
    void TearDown() override {
        LogServer().StopLogSrvr();
        groups.reset();
        g_pDeviceTree = nullptr;
        ResetConfigTreeDialogs();
        TreeDbTest::TearDown();
    }
    // Not part of SetUp, so that a test can first change the rows or empty the live tree. The
    // owner is set before the tree is built, so it is there for whatever the tree reports from
    // then on.
    void Create() {
        tree = std::make_unique<MenuConfigTree>();
        tree->SetOwner(&owner);
        tree->CreateTree(16000, nullptr);
    }
    // Finds the first item with exactly this text at any depth, or nullptr. "Site" therefore does
    // not match "Site 1", and the names in the test data are distinct so that the first match is
    // the right one.
    QTreeWidgetItem* Item(QTreeWidget& t, const QString& text) {
        const auto found = t.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    CIDevice* Object(const QString& text) { return TBaseTree::ItemObject(Item(live, text)); }
    // Stopping and restarting the log server gets the entries handed to it into the table before
    // they are counted. The trailing % allows for details after the event text, such as a name.
    int LogRows(int code) {
        LogServer().StopLogSrvr();
        LogServer().StartLogSrvr();
        return Rows("select * from Log where LogType=1 and LogSubType=10003 and DETAIL like ?",
                    {EventText(code) + "%"});
    }

    int outer = 0, nested = 0, dvr = 0, camera = 0, cameraChannel = 0;
    std::vector<int> dvrChannels;
    // The order of these members matters: they are destroyed from the last to the first, so tree
    // goes before the owner it points to and before the live tree whose objects it shows.
    TVelTree live;
    Owner owner;
    std::unique_ptr<MenuConfigTree> tree;
    std::unique_ptr<CGroupTreeDlg> groups;
    QStringList notes;
    std::vector<int> closedPopups;
};

TEST_F(ConfigTrees, BothTreesCopyTheLiveTreeWithItsObjects) {
    Create();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Site");
    EXPECT_EQ(TBaseTree::ItemImage(top), 0);
    struct Case {
        const char* text;
        int image;
        bool expanded;
    };
    // The recorder stays collapsed here while areas and the single camera are open. The check-box
    // tree further down opens the recorder too, since its channels are what a user ticks.
    const Case cases[] = {{"Gate", 0, true}, {"Site DVR", 1, false}, {"Gate camera", 1, true}, {"Site 1", 4, false}};
    for (const Case& c : cases) {
        QTreeWidgetItem* item = Item(*tree, c.text);
        ASSERT_TRUE(item) << c.text;
        EXPECT_EQ(TBaseTree::ItemImage(item), c.image) << c.text;
        EXPECT_EQ(item->isExpanded(), c.expanded) << c.text;
        // The same object as the live tree's, which keeps its own item.
        EXPECT_EQ(TBaseTree::ItemObject(item), Object(c.text)) << c.text;
        // An object remembers only one item. If building a copy overwrote it, later updates
        // through GetTreeItem() would change the copy and leave the live tree stale.
        EXPECT_EQ(Object(c.text)->GetTreeItem(), Item(live, c.text)) << c.text;
    }
    // Rebuilding a copy hands no object back to the registry.
    tree->InitTree();
    EXPECT_TRUE(m_cache->FindChannel(dvrChannels[0]));

    TCheckBoxTree checks;
    checks.CreateTree(16124, nullptr);
    EXPECT_EQ(Item(checks, "Site 2") != nullptr, true);
    EXPECT_TRUE(Item(checks, "Site DVR")->isExpanded());
    EXPECT_TRUE(m_cache->FindChannel(dvrChannels[1]));
}

TEST_F(ConfigTrees, MenusFollowTheRightAndTheLevel) {
    using namespace ConfigMenu;
    Create();
    struct Case {
        unsigned right;
        int level;
        const char* item;
        int menus;
        std::vector<int> shown;
    };
    // 0x7FFE has every one of the low fifteen bits except bit 0, and 0x1 has bit 0 alone, so the
    // pair shows that this one right opens the menus. Level 2 then loses the area menu and the
    // deletion of devices. For a recorder nothing is left, so its menu opens without commands:
    // menus is 1 while shown is empty.
    const std::vector<Case> cases = {
        {0x7FFE, 1, "Site", 0, {}},
        {0x1, 1, "Site", 1, {kAddArea, kDeleteArea, kModifyArea, kAddDevice, kLanSearch}},
        {0x1, 2, "Site", 0, {}},
        {0x1, 1, "Gate camera", 1, {kRemoteConfig, kDeleteDevice}},
        {0x1, 2, "Gate camera", 1, {kRemoteConfig}},
        {0x1, 1, "Site DVR", 1, {kDeleteDevice}},
        {0x1, 2, "Site DVR", 1, {}},
        {0x1, 1, "Site 1", 0, {}},
    };
    for (const Case& c : cases) {
        SetUser(kUser, c.level, c.right);
        // Both records are reset for each case, since TrackMenu does not run when no menu opens
        // and the values of the case before would remain.
        tree->menus = 0;
        tree->shown.clear();
        tree->OnRClickItem(TBaseTree::ItemObject(Item(*tree, c.item)));
        EXPECT_EQ(tree->menus, c.menus) << c.item << " right " << c.right << " level " << c.level;
        EXPECT_EQ(tree->shown, c.shown) << c.item << " right " << c.right << " level " << c.level;
    }
    // Empty space: only in a tree without items.
    SetUser(kUser, 1, 0x1);
    tree->menus = 0;
    tree->OnRClickItem(nullptr);
    EXPECT_EQ(tree->menus, 0);
    // Clearing the tree makes the same click on empty space offer the one command that makes sense
    // without a parent, adding an area.
    tree->Clear();
    tree->OnRClickItem(nullptr);
    EXPECT_EQ(tree->shown, std::vector<int>{kAddArea});
}

TEST_F(ConfigTrees, ClicksShowThePageOfTheObjectEnabledByTheRight) {
    Create();
    // 0x2 lacks bit 0, so the page still shows but is disabled; 0x1 further down enables it.
    SetUser(kUser, 2, 0x2);
    tree->OnClickItem(Object("Site 1"));
    // One click reports two pages, and the second is the one for the clicked object. That is why
    // the checks read pages[1], also after the list has been cleared.
    ASSERT_EQ(owner.pages.size(), 2u);
    EXPECT_EQ(owner.pages[1].kind, "channel");
    EXPECT_EQ(owner.pages[1].object, Object("Site 1"));
    EXPECT_FALSE(owner.pages[1].enabled);
    SetUser(kUser, 2, 0x1);
    owner.pages.clear();
    tree->OnClickItem(Object("Gate camera"));
    EXPECT_EQ(owner.pages[1].kind, "device");
    EXPECT_TRUE(owner.pages[1].enabled);
    // Two clicks were made, and each asks for one update of the buttons.
    EXPECT_EQ(owner.buttonUpdates, 2);
}

TEST_F(ConfigTrees, ATopLevelAreaJoinsBothTreesWithParentZeroAndALogRow) {
    Create();
    // Takes the place of the area dialog, which writes the row itself and hands back the name and
    // the new ID. The tree only adds the item, the object, the note and the log row.
    GetConfigTreeDialogs().runAreaDialog = [](const AreaDialogRequest& request) -> std::optional<AreaDialogResult> {
        EXPECT_EQ(request.parentId, 0);
        // The quotes and the SQL text in the name would break any statement that pasted it in. It
        // has to come back unchanged from the table, from both trees and in the note.
        const QString name = "North 'wing'; DROP TABLE AreaMng";
        const qint64 id = ExecuteInsert("insert into AreaMng(AreaName,ParentAreaID) values(?,?)", {name, request.parentId});
        return AreaDialogResult{name, int(id)};
    };
    // A null parent stands for the top level, so the dialog is asked for parent 0 and the items
    // have no parent item.
    tree->AddArea(nullptr);
    const QString name = "North 'wing'; DROP TABLE AreaMng";
    QTreeWidgetItem* item = Item(*tree, name);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->parent(), nullptr);
    QTreeWidgetItem* liveItem = Item(live, name);
    ASSERT_TRUE(liveItem);
    EXPECT_EQ(liveItem->parent(), nullptr);
    CIDevice* area = TBaseTree::ItemObject(liveItem);
    EXPECT_EQ(area, TBaseTree::ItemObject(item));
    EXPECT_EQ(area->GetParentID(), 0);
    // The key of an area is "32_" followed by its ID, so the area with ID 5 has the key "32_5".
    EXPECT_EQ(std::string(area->GetTreeKey()), "32_" + std::to_string(area->GetID()));
    EXPECT_EQ(m_cache->FindNode(area->GetUniqueID(), DEV_AREA), area);
    EXPECT_EQ(GetFieldWhere("AreaMng", "AreaName", "AreaID", area->GetID()), name);
    EXPECT_EQ(notes, QStringList(QStringLiteral("Area added: ") + name));
    EXPECT_EQ(LogRows(10105), 1);
}

TEST_F(ConfigTrees, DeletingAnAreaRemovesTheWholeSubtreeInOneGo) {
    // The same channel is put into a group of each user, to show that deleting the device clears
    // the group rows of the current user and leaves the other's row.
    InsertRow("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) values (?,?,?,?,?)",
              {1, cameraChannel, camera, 0, kUser});
    InsertRow("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) values (?,?,?,?,?)",
              {1, cameraChannel, camera, 0, kOtherUser});
    groups = std::make_unique<CGroupTreeDlg>();
    groups->OnInitDialog();
    SetGlobalGroupTree(groups.get());
    Create();
    CIDevice* gate = Object("Gate");
    tree->setCurrentItem(Item(*tree, "Gate"));
    // Cancelling has to leave the area in place, which also keeps the gate pointer valid for the
    // second call.
    boxAnswer = IDCANCEL;
    tree->DeleteArea(gate);
    EXPECT_TRUE(Item(*tree, "Gate"));
    boxAnswer = IDOK;
    owner.pages.clear();
    tree->DeleteArea(gate);
    EXPECT_FALSE(Item(*tree, "Gate"));
    // The row the view highlights now is the one whose page shows, as if it had been clicked.
    CIDevice* highlighted = TBaseTree::ItemObject(tree->currentItem());
    ASSERT_TRUE(highlighted);
    if (!highlighted->IsArea()) {
        ASSERT_FALSE(owner.pages.empty());
        EXPECT_EQ(owner.pages.back().object, highlighted) << "the highlighted " << highlighted->GetName().toStdString()
                                                          << " shows no page";
    }
    EXPECT_FALSE(Item(live, "Gate"));
    EXPECT_FALSE(Item(live, "Gate cam"));
    EXPECT_FALSE(m_cache->FindChannel(cameraChannel));
    EXPECT_FALSE(m_cache->FindDeviceByDevID(camera));
    EXPECT_EQ(Rows("select * from AreaMng where AreaID=?", {nested}), 0);
    EXPECT_EQ(Rows("select * from DevMng where DevID=?", {camera}), 0);
    EXPECT_EQ(Rows("select * from ChannelMng where DevID=?", {camera}), 0);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kOtherUser}), 1);
    EXPECT_EQ(Rows("select * from GroupCHMng where UserID=?", {kUser}), 0);
    EXPECT_FALSE(groups->IsChannelInGroups(cameraChannel));
    EXPECT_EQ(closedPopups, std::vector<int>{cameraChannel});
    // One note for each kind of thing deleted, areas first, however many rows went.
    EXPECT_EQ(notes, QStringList({QStringLiteral("Area deleted"), QStringLiteral("Device deleted")}));
    // From here on no group tree is registered, so the deletion of the outer area also covers
    // running without one.
    SetGlobalGroupTree(nullptr);

    // The outer area: area rows, then the DVR's; three rows of the log in all.
    notes.clear();
    tree->DeleteArea(Object("Site"));
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(live.topLevelItemCount(), 0);
    EXPECT_EQ(Rows("select * from AreaMng"), 0);
    EXPECT_EQ(Rows("select * from ChannelMng"), 0);
    EXPECT_EQ(notes, QStringList({QStringLiteral("Area deleted"), QStringLiteral("Device deleted")}));
    // Both deletions count here: "Gate" logged one area and one device, and "Site" logged one area
    // and its recorder, which makes 2 + 2 = 4.
    EXPECT_EQ(LogRows(10107) + LogRows(10102), 4);
}

TEST_F(ConfigTrees, ARefusedStatementChangesNothingAnywhere) {
    Create();
    ASSERT_TRUE(ExecuteSQL("create trigger refuse_pins before delete on MapPinMng begin select raise(abort, 'no'); end"));
    // The trigger runs for each row deleted, so without this pin nothing would be refused and the
    // device would go.
    InsertRow("insert into MapPinMng (MapID, ChannelID, DevID) values (?,?,?)", {1, dvrChannels[0], dvr});
    CIDevice* device = Object("Site DVR");
    tree->setCurrentItem(Item(*tree, "Site DVR"));
    tree->DeleteDevice(device);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(Item(*tree, "Site DVR"));
    EXPECT_TRUE(Item(live, "Site 1"));
    EXPECT_EQ(m_cache->FindDeviceByDevID(dvr), device);
    EXPECT_EQ(Rows("select * from DevMng where DevID=?", {dvr}), 1);
    EXPECT_EQ(Rows("select * from ChannelMng where DevID=?", {dvr}), 2);
    // Notes and log rows must wait until the database has accepted the whole deletion. Sent any
    // earlier, they would report a device that is still there.
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(LogRows(10102), 0);
}

// An area of 100 recorders with 16 channels each goes in one transaction: a refusal at its last
// recorder keeps every row and object, and the deletion then takes all of them.
TEST_F(ConfigTrees, AnAreaOf1600ChannelsIsDeletedWhollyOrNotAtAll) {
    const int wing = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Wing", outer});
    // The recursive query counts from 1 to 100 and inserts a recorder for each number, "Wing DVR
    // 1" to "Wing DVR 100". One statement replaces a hundred inserts.
    ASSERT_TRUE(ExecuteSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                           "insert into DevMng (AreaID, nType, ServerName, DevIP, ChannelNum) "
                           "select ?, 1, 'Wing DVR ' || i, '127.1.0.' || i, 16 from n",
                           {wing}));
    // Joins each recorder of the wing with the numbers 1 to 16, giving 100 * 16 = 1600 channels
    // with names such as "Wing DVR 100 16".
    ASSERT_TRUE(ExecuteSQL("with recursive c(n) as (select 1 union all select n + 1 from c where n < 16) "
                           "insert into ChannelMng (DevID, ChNo, ChName) select d.DevID, c.n, d.ServerName || ' ' || c.n "
                           "from DevMng d, c where d.AreaID = ?",
                           {wing}));
    // These rows were added after SetUp built the live tree, so it has to read the database again
    // before it can be copied.
    live.Reload();
    Create();
    auto objects = [] {
        std::vector<CIDevice*> all;
        g_pDeviceCache->GetAllDevices(0, all);
        return int(all.size());
    };
    const int before = objects();
    // Refuses one recorder by name and lets the other 99 through, so deletes that already
    // succeeded have to be rolled back for the counts below to hold.
    ASSERT_TRUE(ExecuteSQL("create trigger refuse_last before delete on DevMng when old.ServerName = 'Wing DVR 100' "
                           "begin select raise(abort, 'no'); end"));
    tree->DeleteArea(Object("Wing"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(Item(*tree, "Wing DVR 1"));
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(Rows("select * from ChannelMng c join DevMng d on d.DevID = c.DevID where d.AreaID = ?", {wing}), 1600);
    EXPECT_EQ(LogRows(10102), 0);

    ASSERT_TRUE(ExecuteSQL("drop trigger refuse_last"));
    tree->DeleteArea(Object("Wing"));
    EXPECT_FALSE(Item(*tree, "Wing"));
    EXPECT_FALSE(Item(live, "Wing DVR 100 16"));
    // 1700 is 100 recorders plus 1600 channels; the area object itself does not enter this count.
    EXPECT_EQ(objects(), before - 1700);
    EXPECT_EQ(Rows("select * from DevMng where AreaID = ?", {wing}), 0);
    EXPECT_EQ(Rows("select * from ChannelMng"), 3);  // the site's own three channels
    EXPECT_EQ(LogRows(10102), 100);
    EXPECT_EQ(LogRows(10107), 1);
}

TEST_F(ConfigTrees, CheckBoxesFollowTheClickRules) {
    Object("Site 2")->SetRecScheduleID(7);  // the others keep plans 1 and 2
    TCheckBoxTree checks;
    // The plan source is set before the tree is created, because the boxes ticked at the start are
    // those of the channels on plan 7.
    checks.SetRecordPlanSource([] { return 7; });
    checks.CreateTree(16124, nullptr);
    checks.resize(300, 400);  // created with no size
    checks.show();
    auto state = [&](const char* text) { return TCheckBoxTree::CheckState(Item(checks, text)); };
    auto bold = [&](const char* text) { return Item(checks, text)->font(0).bold(); };
    // Names are compared in the order GetCheckedChannels returns them, so the expectations below
    // fix the order as well as the set.
    auto checked = [&] {
        std::vector<CIDevice*> out;
        checks.GetCheckedChannels(out);
        QStringList names;
        for (CIDevice* c : out) names << c->GetName();
        return names;
    };
    // The plan's channel starts checked, not bold, with nothing above it checked.
    EXPECT_EQ(state("Site 2"), TCheckBoxTree::kChecked);
    EXPECT_FALSE(bold("Site 2"));
    EXPECT_EQ(state("Site DVR"), TCheckBoxTree::kUnchecked);
    EXPECT_EQ(checked(), QStringList({"Site 2"}));

    // A real click on the check box of "Gate cam": it and everything above it.
    QTreeWidgetItem* gateCam = Item(checks, "Gate cam");
    // The click has to land on the box itself, and its position exists only once the tree has a
    // size and is shown.
    const QPoint box = checks.StateIconRect(gateCam).center();
    SendMouse(checks.viewport(), QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton);
    SendMouse(checks.viewport(), QEvent::MouseButtonRelease, box, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(state("Gate cam"), TCheckBoxTree::kChecked);
    EXPECT_TRUE(bold("Gate cam"));
    EXPECT_EQ(state("Gate camera"), TCheckBoxTree::kChecked);
    EXPECT_EQ(state("Gate"), TCheckBoxTree::kChecked);
    EXPECT_EQ(state("Site"), TCheckBoxTree::kChecked);
    EXPECT_EQ(state("Site DVR"), TCheckBoxTree::kUnchecked);
    EXPECT_EQ(checked(), QStringList({"Site 2", "Gate cam"}));
    // Unchecked again: the top item stays checked, so the ones above it stay.
    checks.OnStateIconClick(gateCam);
    EXPECT_EQ(state("Gate camera"), TCheckBoxTree::kChecked);
    // A DVR checks all its channels; the top item clears the whole tree.
    checks.OnStateIconClick(Item(checks, "Site DVR"));
    EXPECT_EQ(checked(), QStringList({"Site 1", "Site 2"}));
    // "Site" has been checked since the click on "Gate cam", so clicking it now unchecks it and
    // everything below it.
    checks.OnStateIconClick(Item(checks, "Site"));
    EXPECT_TRUE(checked().isEmpty());
    EXPECT_EQ(state("Gate camera"), TCheckBoxTree::kUnchecked);
}

TEST_F(ConfigTrees, AnEmptyLiveTreeLeavesBothCopiesEmpty) {
    live.Clear();
    Create();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    TCheckBoxTree checks;
    // CreateTree returns false when there is nothing to copy, and the tree must still answer
    // GetCheckedChannels with an empty list.
    EXPECT_FALSE(checks.CreateTree(16124, nullptr));
    std::vector<CIDevice*> out;
    checks.GetCheckedChannels(out);
    EXPECT_TRUE(out.empty());
}

// Both trees side by side in a host window, with the drawn skin, written into
// <build>/screenshots for a person to look at.
TEST_F(ConfigTrees, ScreenshotOfBothTreesInAHostWindow) {
    ASSERT_TRUE(QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin")));
    Object("Site 2")->SetRecScheduleID(7);
    QWidget host;
    host.resize(520, 320);
    auto* layout = new QHBoxLayout(&host);
    // host owns both trees, one through the layout and one through its parent. It is local to the
    // test, so they are destroyed before the owner they report to, which belongs to the fixture.
    auto* config = new MenuConfigTree;
    config->SetOwner(&owner);
    ASSERT_TRUE(config->CreateTree(16000, &host));
    auto* checks = new TCheckBoxTree(&host);
    checks->SetRecordPlanSource([] { return 7; });
    ASSERT_TRUE(checks->CreateTree(16124, &host));
    layout->addWidget(config);
    layout->addWidget(checks);
    host.show();
    checks->OnStateIconClick(Item(*checks, "Gate cam"));
    config->setCurrentItem(Item(*config, "Site DVR"));
    // Lets the pending layout and paint events run, so that the picture shows the tick and the
    // selection made just above.
    QApplication::processEvents();
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    // Saving does not create folders, so without this the picture would fail on a fresh build
    // tree.
    QDir().mkpath(folder);
    EXPECT_TRUE(host.grab().save(folder + "config_and_check_box_trees.png"));
}
