// What an operator does with the live tree: double click, drag onto the grid, the context menu,
// arming, and the icon states that follow link events.
#include "TreeTestSupport.h"

#include "devices/CChannel.h"
#include "devices/CIDevice.h"
#include "Style/CMyMenu.h"
#include "foundation/TextTable.h"
#include "trees/TVelTree.h"
#include "trees/TreeRules.h"

#include <QtGui/QAction>
#include <gtest/gtest.h>

namespace {
// A channel whose preview stream is open, without a device to talk to.
class ConnectedChannel : public OfflineStreamChannel {
public:
    explicit ConnectedChannel(const DeviceRecord& record) : OfflineStreamChannel(record) {}
    // The tree asks the channel these questions when it picks an icon or builds a menu. Each
    // answer comes from a plain field, so a test can change the state between two calls.
    int IsConnected() override { return connected; }
    int IsRecordStreamRecording() override { return recording; }
    int GetStreamType() override { return streamType; }
    int connected = 1;
    int recording = 0;
    int streamType = 0;
};

// One entry as the menu offered it. A separator has no commandId and shows up with command 0, so
// the expected lists have to name it too.
struct MenuEntry {
    int command;
    bool enabled;
    bool checked;
};

// Answers the context menu with a chosen command and keeps what it offered.
class MenuTree : public TVelTree {
public:
    int TrackMenu(CMyMenu& menu, const QPoint&) override {
        // shown keeps the last menu only, while menus goes on counting. When no menu opens, shown
        // still holds the previous one, so a test for "no menu" has to look at menus.
        shown.clear();
        for (QAction* action : menu.actions())
            shown.push_back({action->property("commandId").toInt(), action->isEnabled(), action->isChecked()});
        ++menus;
        // Returned as if the operator had picked this command. At 0 the menu is only recorded.
        return choose;
    }
    std::vector<MenuEntry> shown;
    int menus = 0;
    int choose = 0;
};

struct Site {
    int area = 0, subArea = 0, dvr = 0, camera = 0, subDvr = 0;
};

// Area "Hall" holds "Hall DVR" with two channels, "Hall camera" with one, and the sub-area "Store"
// with "Store DVR". The recorder in the sub-area lets the area commands show whether they reach
// below the area itself.
Site InsertSite() {
    Site s;
    s.area = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Hall", 0});
    s.subArea = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Store", s.area});
    s.dvr = InsertDevice(s.area, 1, "Hall DVR", "127.0.0.40", 2);
    InsertChannel(s.dvr, 1, "Hall 1");
    InsertChannel(s.dvr, 2, "Hall 2");
    s.camera = InsertDevice(s.area, 4, "Hall camera", "127.0.0.41", 1);
    InsertChannel(s.camera, 1, "Hall cam");
    s.subDvr = InsertDevice(s.subArea, 1, "Store DVR", "127.0.0.42", 1);
    InsertChannel(s.subDvr, 1, "Store 1");
    return s;
}

// Reads the stored row and not the object, so that a test can compare the two after a write that
// was refused.
int StoredDefence(int devId) { return GetFieldWhere("DevMng", "IsDefence", "DevID", devId).toInt(); }
}  // namespace

class LiveTreeActions : public TreeDbTest {
protected:
    void SetUp() override {
        TreeDbTest::SetUp();
        site = InsertSite();
        window.resize(700, 500);
        // Parented to window, which owns and deletes it, and so is the grid. The two lie side by
        // side, the tree up to x = 250 and the grid from x = 300, so a point over the grid is
        // outside the tree.
        tree = new MenuTree;
        tree->setParent(&window);
        tree->setGeometry(0, 0, 250, 500);
        tree->InitTree();
        grid = new FakeGrid(&window);
        grid->setGeometry(300, 0, 400, 300);
        SetTreeVideoGrid(grid);
        window.show();
    }
    void TearDown() override {
        // The grid dies with window after this function, so the tree code must not keep a pointer
        // to it.
        SetTreeVideoGrid(nullptr);
        TreeDbTest::TearDown();
    }
    QTreeWidgetItem* ItemOf(const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A point a little inside the item's rectangle, so that a click lands on the item and not on
    // its edge.
    QPoint LabelPoint(QTreeWidgetItem* item) { return tree->visualItemRect(item).topLeft() + QPoint(12, 5); }
    // A channel item that shows a ConnectedChannel under the DVR.
    ConnectedChannel* AddConnectedChannel(const QString& name, int channelId) {
        DeviceRecord record;
        record.ID = channelId;
        record.Name = name;
        // Taken from the sequence so that the new object does not share its unique ID with one
        // already registered.
        record.UniqueID = uint32_t(NextSequenceId());
        auto* channel = new ConnectedChannel(record);
        CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
        channel->SetParent(dvr);
        m_cache->AddDevice(channel);
        tree->AppendItem(dvr->GetTreeItem(), name, ICON_CHANNEL, channel);
        // Opens the stream once, so a test that counts opens starts from 1.
        channel->HoldViewStream();
        return channel;
    }
    void DragAndRelease(QTreeWidgetItem* item, const QPoint& releaseInTree) {
        QWidget* view = tree->viewport();
        const QPoint start = LabelPoint(item);
        SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The first move goes 30 pixels sideways to start the drag, and the second carries it to
        // the target. Positions stay relative to the tree even when the pointer is elsewhere, as
        // they do while a button is held.
        SendMouse(view, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, releaseInTree, Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, releaseInTree, Qt::LeftButton, Qt::NoButton);
        // The drop is posted to the grid and not sent, so it arrives only once the posted events
        // are delivered.
        DeliverPosted();
    }
    // The same screen point in coordinates of the tree's viewport. The grid begins at x = 300, so
    // its point (100, 100) lies near x = 400, well past the tree's width of 250.
    QPoint OverGrid() { return tree->viewport()->mapFromGlobal(grid->mapToGlobal(QPoint(100, 100))); }

    Site site;
    QWidget window;
    MenuTree* tree = nullptr;
    FakeGrid* grid = nullptr;
};

TEST_F(LiveTreeActions, DoubleClickOnAChannelPlaysItInTheSelectedWindow) {
    struct Case {
        const char* item;
        unsigned rights;
        int mode;
        bool plays;
    };
    // 0x400 is the single right that playing needs, and 0x3FF is all the bits below it. Recorders
    // and areas do nothing here even with the right.
    const Case cases[] = {
        {"Hall 2", 0x400, PREVIEW_MODE_LIVE, true},
        {"Hall 2", 0x3FF, PREVIEW_MODE_LIVE, false},  // no live-view right: silent
        {"Hall 2", 0x400, PREVIEW_MODE_TOUR, false},  // during a tour: silent
        {"Hall DVR", 0x400, PREVIEW_MODE_LIVE, false},
        {"Hall", 0x400, PREVIEW_MODE_LIVE, false},
    };
    for (const Case& c : cases) {
        SetUser(1, 1, c.rights);
        previewMode = c.mode;
        grid->received.clear();
        QTreeWidgetItem* item = ItemOf(c.item);
        ASSERT_NE(item, nullptr);
        SendMouse(tree->viewport(), QEvent::MouseButtonDblClick, LabelPoint(item), Qt::LeftButton, Qt::LeftButton);
        if (!c.plays) {
            EXPECT_TRUE(grid->received.empty()) << c.item << " " << c.rights << " " << c.mode;
            continue;
        }
        ASSERT_EQ(grid->received.size(), 1u);
        EXPECT_EQ(grid->received[0].msg, WM_PLAY_IN_SELECTED_WINDOW);
        // The message carries the channel object itself as a pointer, so the receiver needs no
        // lookup.
        EXPECT_EQ(grid->received[0].wParam, WPARAM(TBaseTree::ItemObject(item)));
        EXPECT_EQ(grid->received[0].lParam, 0);
    }
}

TEST_F(LiveTreeActions, DroppingAChannelOnTheGridPostsItWithTheWindowIndex) {
    // The grid reports window 3 under the pointer, and the drop has to pass that number on in
    // lParam.
    grid->hitIndex = 3;
    SetUser(1, 1, 0);  // the drop does not test the right; the grid does
    QTreeWidgetItem* channel = ItemOf("Hall 1");
    DragAndRelease(channel, OverGrid());
    ASSERT_EQ(grid->received.size(), 1u);
    EXPECT_EQ(grid->received[0].msg, WM_TREE_ITEM_DROPPED);
    EXPECT_EQ(grid->received[0].wParam, WPARAM(TBaseTree::ItemObject(channel)));
    EXPECT_EQ(grid->received[0].lParam, 3);
    EXPECT_FALSE(tree->IsDragging());
}

TEST_F(LiveTreeActions, DropsThatAreNotAcceptedDoNothing) {
    QTreeWidgetItem* channel = ItemOf("Hall 1");
    DragAndRelease(channel, LabelPoint(ItemOf("Hall 2")));  // over the tree
    DragAndRelease(ItemOf("Hall DVR"), OverGrid());          // a device with channels is not dragged
    grid->hitIndex = -1;
    DragAndRelease(channel, OverGrid());                     // no grid window under the pointer
    // A valid window again, so that the last drop can only be refused because of the channel's
    // icon.
    grid->hitIndex = 0;
    tree->SetItemImage(channel, ICON_CHANNEL_RELINKING);
    DragAndRelease(channel, OverGrid());                     // a channel being re-linked
    EXPECT_TRUE(grid->received.empty());
    // These refusals are silent, unlike a drop during a tour, which shows a message.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LiveTreeActions, DropDuringATourIsRefusedWithAMessage) {
    previewMode = PREVIEW_MODE_TOUR;
    DragAndRelease(ItemOf("Hall 1"), OverGrid());
    EXPECT_TRUE(grid->received.empty());
    EXPECT_EQ(boxes, QStringList{GetLangText(11041)});
}

TEST_F(LiveTreeActions, DragWithinTenMillisecondsOfThePressIsIgnored) {
    // Press and moves all read 5000, so no time has passed between them and the drag never begins.
    TBaseTree::SetTickSource([] { return 5000u; });  // the clock does not move
    DragAndRelease(ItemOf("Hall 1"), OverGrid());
    EXPECT_TRUE(grid->received.empty());
}

TEST_F(LiveTreeActions, ContextMenuOffersWhatTheObjectAllows) {
    ConnectedChannel* live = AddConnectedChannel("Live", 7001);
    struct Case {
        QString item;
        int mode;
        unsigned rights;
        std::vector<MenuEntry> expected;  // empty: no menu
    };
    // Play and stop mirror each other. A channel with an open stream has play ticked but disabled
    // and stop enabled, and an idle one has it the other way round. An area gets its menu even
    // with no rights at all.
    const std::vector<Case> cases = {
        {"Live", PREVIEW_MODE_LIVE, 0x400, {{CMD_PLAY_CHANNEL, false, true}, {0, false, false}, {CMD_STOP_CHANNEL, true, false}}},
        {"Hall 1", PREVIEW_MODE_LIVE, 0x400, {{CMD_PLAY_CHANNEL, true, false}, {0, false, false}, {CMD_STOP_CHANNEL, false, false}}},
        {"Hall 1", PREVIEW_MODE_TOUR, 0x400, {}},
        {"Hall 1", PREVIEW_MODE_LIVE, 0x3FF, {}},
        {"Hall DVR", PREVIEW_MODE_LIVE, 0x400, {{CMD_ARM_DEVICE, true, false}, {CMD_DISARM_DEVICE, false, false}}},
        {"Hall", PREVIEW_MODE_LIVE, 0, {{CMD_EXPAND_AREA, true, false}, {CMD_ARM_AREA, true, false}, {CMD_DISARM_AREA, true, false}}},
    };
    for (const Case& c : cases) {
        previewMode = c.mode;
        SetUser(1, 1, c.rights);
        tree->menus = 0;
        SendMouse(tree->viewport(), QEvent::MouseButtonRelease, LabelPoint(ItemOf(c.item)), Qt::RightButton, Qt::NoButton);
        if (c.expected.empty()) {
            EXPECT_EQ(tree->menus, 0) << qPrintable(c.item);
            continue;
        }
        ASSERT_EQ(tree->shown.size(), c.expected.size()) << qPrintable(c.item);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(tree->shown[i].command, c.expected[i].command) << qPrintable(c.item) << " " << i;
            // For a separator only its position matters, so its flags are not compared.
            if (c.expected[i].command == 0) continue;
            EXPECT_EQ(tree->shown[i].enabled, c.expected[i].enabled) << qPrintable(c.item) << " " << i;
            EXPECT_EQ(tree->shown[i].checked, c.expected[i].checked) << qPrintable(c.item) << " " << i;
        }
    }
    // A channel played on another stream type may be played again.
    live->streamType = 1;
    SetUser(1, 1, 0x400);
    previewMode = PREVIEW_MODE_LIVE;
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, LabelPoint(ItemOf("Live")), Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(tree->shown[0].enabled);
}

TEST_F(LiveTreeActions, ArmingWritesTheRowBeforeTheObjectChanges) {
    CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
    tree->choose = CMD_ARM_DEVICE;
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, LabelPoint(dvr->GetTreeItem()), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(StoredDefence(site.dvr), 1);
    EXPECT_EQ(dvr->IsDefence(), 1);
    // Arming by hand also leaves the device without a schedule.
    EXPECT_EQ(dvr->GetScheduleID(), 0);

    // The database refuses the next write: neither the row nor the object changes.
    ASSERT_TRUE(ExecuteSQL("create trigger refuse before update on DevMng begin select raise(abort, 'refused'); end"));
    tree->DisarmDevice(dvr);
    EXPECT_EQ(StoredDefence(site.dvr), 1);
    EXPECT_EQ(dvr->IsDefence(), 1);
    EXPECT_EQ(errors.size(), 1);

    ASSERT_TRUE(ExecuteSQL("drop trigger refuse"));
    tree->DisarmDevice(dvr);
    EXPECT_EQ(StoredDefence(site.dvr), 0);
    EXPECT_EQ(dvr->IsDefence(), 0);
}

TEST_F(LiveTreeActions, AreaCommandsFollowTheAnswer) {
    struct Case {
        int answer;
        int hallDvr, hallCamera, storeDvr;
    };
    // Cancel arms nothing, No arms the devices directly in "Hall", and OK includes those in
    // "Store". OK has to stay last: only the rows are reset between cases, so the objects keep
    // what an earlier case set.
    const Case cases[] = {{IDCANCEL, 0, 0, 0}, {IDNO, 1, 1, 0}, {IDOK, 1, 1, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecuteSQL("update DevMng set IsDefence = 0"));
        boxAnswer = c.answer;
        tree->choose = CMD_ARM_AREA;
        SendMouse(tree->viewport(), QEvent::MouseButtonRelease, LabelPoint(ItemOf("Hall")), Qt::RightButton, Qt::NoButton);
        EXPECT_EQ(StoredDefence(site.dvr), c.hallDvr) << c.answer;
        EXPECT_EQ(StoredDefence(site.camera), c.hallCamera) << c.answer;
        EXPECT_EQ(StoredDefence(site.subDvr), c.storeDvr) << c.answer;
        EXPECT_EQ(m_cache->FindDeviceByID(site.subDvr)->IsDefence(), c.storeDvr) << c.answer;
    }
    EXPECT_EQ(boxes.last(), GetLangText(11118));
}

// The icon depends on the event and on what the channel answers at that moment, so recording and
// connected are set before the call they are meant for. The steps build on each other: each starts
// from the icon the one before it left.
TEST_F(LiveTreeActions, ChannelIconsFollowLinkEvents) {
    ConnectedChannel* live = AddConnectedChannel("Live", 7002);
    QTreeWidgetItem* item = live->GetTreeItem();
    auto icon = [&] { return TBaseTree::ItemImage(item); };
    tree->ChangeChIcon(live, 5, 1);
    EXPECT_EQ(icon(), ICON_CHANNEL_LIVE);
    tree->ChangeChIcon(live, 4, 1);  // link being re-established
    EXPECT_EQ(icon(), ICON_CHANNEL_RELINKING);
    live->recording = 1;
    tree->ChangeChIcon(live, 6, 1);  // record begins
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    tree->ChangeChIcon(live, 7, 1);  // the alarm stream's events leave it
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    tree->ChangeChIcon(live, 5, 1);  // the link is back: the mark stays
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    // The channel still says that it is recording, and that decides, not the 0 in the event.
    tree->ChangeChIcon(live, 6, 0);  // a file finished, the next one goes on
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    live->recording = 0;
    tree->ChangeChIcon(live, 6, 0);  // the recording ends
    EXPECT_EQ(icon(), ICON_CHANNEL_LIVE);
    // The link event that gave the re-linking icon earlier is ignored once the channel is no
    // longer connected.
    live->connected = 0;
    tree->ChangeChIcon(live, 4, 1);  // a late report of a stopped channel
    EXPECT_EQ(icon(), ICON_CHANNEL_LIVE);
    tree->ChangeChIcon(live, 5, 0);  // the tour stops it
    EXPECT_EQ(icon(), ICON_CHANNEL);

    // With no window: the recording alone marks the channel, until it ends.
    live->recording = 1;
    // The same event and value that ended the recording above now set the mark, because recording
    // is 1 this time.
    tree->ChangeChIcon(live, 6, 0);  // the recording starts
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    tree->ChangeChIcon(live, 5, 0);  // a window or the tour lets the channel go
    EXPECT_EQ(icon(), ICON_CHANNEL_RECORDING);
    live->recording = 0;
    tree->ChangeChIcon(live, 6, 0);
    EXPECT_EQ(icon(), ICON_CHANNEL);

    CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
    tree->ChangeChIcon(dvr, 5, 1);  // not a channel
    EXPECT_EQ(TBaseTree::ItemImage(dvr->GetTreeItem()), ICON_DEVICE);
}

TEST_F(LiveTreeActions, CameraIconFollowsReachability) {
    CIDevice* camera = m_cache->FindDeviceByID(site.camera);
    tree->UpdateCameraState(camera, CAMERA_UNREACHABLE);
    EXPECT_EQ(TBaseTree::ItemImage(camera->GetTreeItem()), ICON_CAMERA_OFFLINE);
    EXPECT_EQ(camera->IsOnline(), 0);
    tree->UpdateCameraState(camera, CAMERA_REACHABLE);
    EXPECT_EQ(TBaseTree::ItemImage(camera->GetTreeItem()), ICON_DEVICE);
    EXPECT_EQ(camera->IsOnline(), 1);
    CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
    // Reachability changes the icon of a camera only; a recorder keeps its icon.
    tree->UpdateCameraState(dvr, CAMERA_UNREACHABLE);
    EXPECT_EQ(TBaseTree::ItemImage(dvr->GetTreeItem()), ICON_DEVICE);
}

TEST_F(LiveTreeActions, StopAndSelectActOnlyOnTheWindowThatShowsTheChannel) {
    ConnectedChannel* live = AddConnectedChannel("Live", 7003);
    // The channel remembers its window and the window remembers its channel. The tree acts only if
    // both agree, so the test sets both sides.
    live->SetPlayWndIndex(2);
    grid->windows[2].channel = live;
    SendMouse(tree->viewport(), QEvent::MouseButtonPress, LabelPoint(live->GetTreeItem()), Qt::LeftButton, Qt::LeftButton);
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, LabelPoint(live->GetTreeItem()), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->selected, 2);

    grid->windows[2].channel = nullptr;  // the window shows something else now
    // The channel still holds index 2, but that window no longer shows it. Stopping by the index
    // alone would close somebody else's picture.
    tree->OnCommand(CMD_STOP_CHANNEL, live);
    EXPECT_EQ(grid->windows[2].stops, 0);
    grid->windows[2].channel = live;
    tree->OnCommand(CMD_STOP_CHANNEL, live);
    EXPECT_EQ(grid->windows[2].stops, 1);
}

TEST_F(LiveTreeActions, TransferServerChangeReconnectsConnectedChannels) {
    ConnectedChannel* shown = AddConnectedChannel("Shown", 7004);
    ConnectedChannel* hidden = AddConnectedChannel("Hidden", 7005);
    ConnectedChannel* closed = AddConnectedChannel("Closed", 7006);
    // Gives up the stream that AddConnectedChannel opened, so this channel's count has to stay at
    // 1 through the change of server.
    closed->Disconnect();
    shown->SetPlayWndIndex(1);
    grid->windows[1].channel = shown;
    CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
    // An unchanged server counts as success but must not interrupt any picture, so both counts
    // stay at 1.
    EXPECT_TRUE(tree->ChangeDeviceVtdu(site.dvr, dvr->GetVtduID()));  // same server: nothing restarts
    EXPECT_EQ(shown->opens, 1);
    EXPECT_EQ(hidden->opens, 1);

    // Every open stream opens anew by the new path, under the window that keeps showing it, and
    // for whoever holds it without a window; a closed one stays closed.
    EXPECT_TRUE(tree->ChangeDeviceVtdu(site.dvr, 9));
    EXPECT_EQ(dvr->GetVtduID(), 9);
    EXPECT_EQ(shown->opens, 2);
    // The window itself is never stopped; the stream is replaced beneath it, and it keeps its
    // channel.
    EXPECT_EQ(grid->windows[1].stops, 0);
    EXPECT_EQ(grid->windows[1].channel, shown);
    EXPECT_EQ(hidden->opens, 2);
    EXPECT_EQ(closed->opens, 1);
    EXPECT_FALSE(closed->HoldsAnyStream());
    // A device that is not known gives false.
    EXPECT_FALSE(tree->ChangeDeviceVtdu(424242, 1));
}

TEST_F(LiveTreeActions, UpdatesAfterConfigurationEdits) {
    CIDevice* dvr = m_cache->FindDeviceByID(site.dvr);
    CIDevice* channel = TBaseTree::ItemObject(dvr->GetTreeItem()->child(0));
    channel->SetPlayWndIndex(4);
    grid->windows[4].channel = channel;
    // The row changes first and the tree is told afterwards: UpdateChannel takes the new name from
    // the database, not from its caller.
    ASSERT_TRUE(ExecuteSQL("update ChannelMng set ChName = ? where ChannelID = ?", {"Renamed", channel->GetID()}));
    EXPECT_EQ(tree->UpdateChannel(channel), channel);
    EXPECT_EQ(channel->GetTreeItem()->text(0), "Renamed");
    EXPECT_EQ(grid->windows[4].titles, 1);

    ASSERT_TRUE(ExecuteSQL("update DevMng set ServerName = ? where DevID = ?", {"Renamed DVR", site.dvr}));
    EXPECT_TRUE(tree->UpdateDevice(dvr));
    EXPECT_EQ(dvr->GetTreeItem()->text(0), "Renamed DVR");
    // The window showing the channel renews its title after a change to the recorder as well, so
    // the count goes from 1 to 2.
    EXPECT_EQ(grid->windows[4].titles, 2);

    EXPECT_EQ(tree->SetChannelRecSchedule(987654, 1), nullptr);
    // This call only stores the plan in the object. ApplyChannelRecSchedule below also asks for
    // the recording to be switched.
    EXPECT_EQ(tree->SetChannelRecSchedule(channel->GetID(), 3), channel);
    EXPECT_EQ(channel->GetRecScheduleID(), 3);

    std::vector<CIDevice*> toggled;
    GetTreeHooks().toggleChannelRecord = [&](CIDevice* c) { toggled.push_back(c); };
    EXPECT_EQ(tree->ApplyChannelRecSchedule(nullptr, 2), nullptr);
    tree->ApplyChannelRecSchedule(channel, 0);  // out of every plan: nothing starts
    EXPECT_TRUE(toggled.empty());
    // Moving from no plan to plan 2 asks for the switch exactly once.
    tree->ApplyChannelRecSchedule(channel, 2);
    EXPECT_EQ(toggled, std::vector<CIDevice*>{channel});
    EXPECT_EQ(channel->GetRecScheduleID(), 2);
}
