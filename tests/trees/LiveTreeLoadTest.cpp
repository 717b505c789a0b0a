// Loading the live tree from the database: shape, keys, icons and what each user sees.
#include "TreeTestSupport.h"

#include "devices/CIDevice.h"
#include "trees/TVelTree.h"
#include "trees/TreeRules.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Two areas (Dock inside North), a DVR of 8 channels and a camera in North, a camera in Dock,
// a device of an unknown kind, pins on the DVR's first channel.
struct Site {
    // Holds the database ids of the inserted rows, so the expected keys are built from what the
    // database handed out and not from fixed numbers.
    int north = 0, dock = 0, dvr = 0, frontCam = 0, dockCam = 0, odd = 0;
    int dvrFirstChannel = 0;
};

// The insert order is part of the contract: the tests take channel ids to be consecutive. The
// DVR's eight channels come first, then Front at dvrFirstChannel + 8, Odd 1 at + 9 and Dock gate
// at + 10. A channel inserted in between would shift these offsets and break the expected keys.
Site InsertSite() {
    Site s;
    s.north = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"North", 0});
    s.dock = InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Dock", s.north});
    s.dvr = InsertDevice(s.north, 1, "Yard DVR", "127.0.0.20", 4);  // the row says 4; 8 are stored
    for (int ch = 1; ch <= 8; ++ch) {
        const int id = InsertChannel(s.dvr, ch, QStringLiteral("Yard %1").arg(ch));
        // Only the first id is kept, because the tests reach the other channels by an offset from
        // it.
        if (ch == 1) s.dvrFirstChannel = id;
    }
    s.frontCam = InsertDevice(s.north, 4, "Front camera", "127.0.0.21", 1);
    InsertChannel(s.frontCam, 1, "Front");
    // Kind 8 appears in none of the expected trees, yet its channel still uses up an id, which is
    // why Dock gate sits at + 10 and not at + 9.
    s.odd = InsertDevice(s.north, 8, "Odd box", "127.0.0.22", 1);
    InsertChannel(s.odd, 1, "Odd 1");
    s.dockCam = InsertDevice(s.dock, 4, "Dock camera", "127.0.0.23", 1);
    InsertChannel(s.dockCam, 1, "Dock gate");
    // Two pins on one channel: the lower PinID counts.
    InsertRow("insert into MapPinMng (PinID, MapID, ChannelID) values (?, ?, ?)", {7, 1, s.dvrFirstChannel});
    InsertRow("insert into MapPinMng (PinID, MapID, ChannelID) values (?, ?, ?)", {9, 1, s.dvrFirstChannel});
    return s;
}

// DevType is not the device's own kind: the tests assign areas with 32 and devices with 4, and 4
// also serves the DVR, whose kind is 1.
void Assign(int userId, int devType, int devId) {
    InsertRow("insert into DeviceAssignInfo (UserID, DevType, DevID, ParentID) values (?,?,?,?)",
              {userId, devType, devId, 0});
}

// One line per item: indentation, text, icon, key.
void Dump(const QTreeWidgetItem* item, int depth, QStringList& out) {
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        // An item without an object is written with "-" as its key, so it shows up as a difference
        // in the comparison and is not dereferenced.
        CIDevice* object = TBaseTree::ItemObject(child);
        out << QStringLiteral("%1%2 [%3] %4")
                   .arg(QString(depth * 2, u' '), child->text(0))
                   .arg(TBaseTree::ItemImage(child))
                   .arg(QLatin1String(object ? object->GetTreeKey() : "-"));
        // Going down right after the parent's line gives a pre-order list: the indentation and the
        // line order together fix the shape of the tree.
        Dump(child, depth + 1, out);
    }
}

// Starts at the invisible root, which gets no line of its own, so top-level items have depth 0 and
// no indentation.
QStringList Dump(TVelTree& tree) {
    QStringList out;
    Dump(tree.invisibleRootItem(), 0, out);
    return out;
}

// Builds the lines that Dump should give for a run of channels. The number in the text counts from
// 1 and the id from firstChannel: with prefix "Yard", device 3, first channel 20 and depth 2 the
// first line is "    Yard 1 [4] 2_3_20". It works only for channels whose ids follow each other.
QStringList Channels(const QString& devicePrefix, int devId, int firstChannel, int count, int depth) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1%2 %3 [4] 2_%4_%5")
                   .arg(QString(depth * 2, u' '), devicePrefix)
                   .arg(i + 1)
                   .arg(devId)
                   .arg(firstChannel + i);
    return out;
}
}  // namespace

class LiveTreeLoad : public TreeDbTest {};

// No SetUser call here, so the fixture's own user is in force. The expected order puts an area's
// devices before its sub-areas: Dock follows both devices of North although its row was inserted
// before them.
TEST_F(LiveTreeLoad, AdministratorSeesTheWholeInstallationInLoadOrder) {
    const Site s = InsertSite();
    TVelTree tree;
    ASSERT_TRUE(tree.InitTree());
    QStringList expected;
    expected << QStringLiteral("North [0] 32_%1").arg(s.north) << QStringLiteral("  Yard DVR [1] 1_%1").arg(s.dvr);
    expected << Channels("Yard", s.dvr, s.dvrFirstChannel, 8, 2);
    expected << QStringLiteral("  Front camera [1] 4_%1").arg(s.frontCam)
             << QStringLiteral("    Front [4] 2_%1_%2").arg(s.frontCam).arg(s.dvrFirstChannel + 8)
             << QStringLiteral("  Dock [0] 32_%1").arg(s.dock)
             << QStringLiteral("    Dock camera [1] 4_%1").arg(s.dockCam)
             << QStringLiteral("      Dock gate [4] 2_%1_%2").arg(s.dockCam).arg(s.dvrFirstChannel + 10);
    // Comparing the whole list also proves what is absent: the odd box and its channel have no
    // line, even for an administrator.
    EXPECT_EQ(Dump(tree), expected);

    // Objects: registered, parented, counted from the stored channels, pin from the lowest row.
    QTreeWidgetItem* dvrItem = tree.FindItemByGuid(tree.invisibleRootItem(), qPrintable(QStringLiteral("1_%1").arg(s.dvr)));
    ASSERT_NE(dvrItem, nullptr);
    CIDevice* dvr = TBaseTree::ItemObject(dvrItem);
    EXPECT_EQ(dvr->GetChannelNum(), 8);
    EXPECT_EQ(dvr->GetTreeItem(), dvrItem);
    EXPECT_EQ(m_cache->FindDeviceByID(s.dvr), dvr);
    CIDevice* first = m_cache->FindChannel(s.dvrFirstChannel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), dvr);
    EXPECT_EQ(first->GetPinID(), 7);
    // A channel has no area of its own in the inserted data; it reports the one its device stands
    // in.
    EXPECT_EQ(first->GetAreaID(), s.north);
    // The second channel has no pin row, and 0 stands for that.
    EXPECT_EQ(m_cache->FindChannel(s.dvrFirstChannel + 1)->GetPinID(), 0);
    EXPECT_TRUE(dvrItem->isExpanded());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_F(LiveTreeLoad, UserSeesOnlyAssignedAreasAndDevices) {
    const Site s = InsertSite();
    Assign(2, 32, s.north);
    Assign(2, 32, s.dock);
    Assign(2, 4, s.dvr);
    Assign(2, 4, s.dockCam);
    Assign(3, 4, s.frontCam);  // another user's row
    Assign(2, 7, s.frontCam);  // a kind that assigns nothing
    // The user has to be set before InitTree, since the load decides by the current user what to
    // show.
    SetUser(2, 2, 0x400);
    TVelTree tree;
    tree.InitTree();
    QStringList expected;
    expected << QStringLiteral("North [0] 32_%1").arg(s.north) << QStringLiteral("  Yard DVR [1] 1_%1").arg(s.dvr);
    expected << Channels("Yard", s.dvr, s.dvrFirstChannel, 8, 2);
    expected << QStringLiteral("  Dock [0] 32_%1").arg(s.dock)
             << QStringLiteral("    Dock camera [1] 4_%1").arg(s.dockCam)
             << QStringLiteral("      Dock gate [4] 2_%1_%2").arg(s.dockCam).arg(s.dvrFirstChannel + 10);
    EXPECT_EQ(Dump(tree), expected);
    // Of user 2's five rows four count, two areas and two devices: the row of kind 7 is left out,
    // as is the row of user 3.
    EXPECT_EQ(tree.AssignedAreas().size(), 2u);
    EXPECT_EQ(tree.AssignedDevices().size(), 2u);
    // A device hidden from the user is missing from the registry too, not just from the tree.
    EXPECT_EQ(m_cache->FindDeviceByID(s.frontCam), nullptr);
}

TEST_F(LiveTreeLoad, WithoutAnAssignedAreaTheTreeStaysEmpty) {
    struct Case {
        const char* name;
        bool assignNorth, assignDock, assignDvr;
        QStringList expected;
    };
    // The cases share one site. What keeps them apart is a new user id for each, 11 to 13, so one
    // case's assignments do not count for the next.
    const Site s = InsertSite();
    const QString north = QStringLiteral("North [0] 32_%1").arg(s.north);
    const std::vector<Case> cases = {
        {"devices only", false, false, true, {}},
        {"areas without devices", true, true, false, {north, QStringLiteral("  Dock [0] 32_%1").arg(s.dock)}},
        // A sub-area is reached only through its assigned parent.
        {"sub-area only", false, true, true, {}},
    };
    int userId = 10;
    for (const Case& c : cases) {
        ++userId;
        if (c.assignNorth) Assign(userId, 32, s.north);
        if (c.assignDock) Assign(userId, 32, s.dock);
        if (c.assignDvr) Assign(userId, 4, s.dvr);
        SetUser(userId, 2, 0x400);
        TVelTree tree;
        tree.InitTree();
        EXPECT_EQ(Dump(tree), c.expected) << c.name;
    }
}

// The device names area 5, but no area row exists. An object count of 0 shows that the device was
// not even created, not merely left out of the tree.
TEST_F(LiveTreeLoad, EmptyAreaTableLoadsNoDevice) {
    InsertDevice(5, 1, "Lost DVR", "127.0.0.30", 1);
    TVelTree tree;
    tree.InitTree();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(CIDevice::ObjectCount(), 0);
}

TEST_F(LiveTreeLoad, ClearHandsEveryObjectBackToTheRegistry) {
    InsertSite();
    TVelTree tree;
    tree.InitTree();
    // The administrator's tree has 15 objects: two areas, three devices and ten channels. The
    // check needs just enough of them to show that Clear has something to give back.
    EXPECT_GT(CIDevice::ObjectCount(), 10);
    tree.Clear();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(CIDevice::ObjectCount(), 0);
}

TEST_F(LiveTreeLoad, FindItemByGuidSearchesBelowTheStartItem) {
    const Site s = InsertSite();
    TVelTree tree;
    tree.InitTree();
    QTreeWidgetItem* root = tree.invisibleRootItem();
    // The key is kept in a named QByteArray because constData() points into it; with a temporary
    // the pointer would be dead after the statement.
    const QByteArray northKey = QStringLiteral("32_%1").arg(s.north).toLatin1();
    EXPECT_EQ(tree.FindItemByGuid(root, northKey.constData()), tree.topLevelItem(0));
    const QByteArray gateKey = QStringLiteral("2_%1_%2").arg(s.dockCam).arg(s.dvrFirstChannel + 10).toLatin1();
    QTreeWidgetItem* gate = tree.FindItemByGuid(root, gateKey.constData());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->text(0), "Dock gate");
    EXPECT_EQ(tree.FindItemByGuid(gate, gateKey.constData()), nullptr);  // the start item is not tested
    EXPECT_EQ(tree.FindItemByGuid(root, "1_99999"), nullptr);
}

TEST_F(LiveTreeLoad, InsertedDevicesAndChannelsJoinTreeAndRegistry) {
    const Site s = InsertSite();
    TVelTree tree;
    tree.InitTree();
    DeviceRecord record;
    record.ID = 500;
    record.Name = "Added NVR";
    record.UniqueID = uint32_t(NextSequenceId());
    // The key is formatted after ID and UniqueID are filled in, because the record is all this
    // call gets to work from.
    FormatDeviceTreeKey(record);
    QTreeWidgetItem* north = tree.topLevelItem(0);
    EXPECT_EQ(tree.InsertDev(north, 2, record), nullptr);  // a channel is not a device kind
    CIDevice* nvr = tree.InsertDev(north, 16, record);
    ASSERT_NE(nvr, nullptr);
    EXPECT_EQ(nvr->GetType(), 16);
    // The new device goes to the end of North's children, behind the Dock sub-area, unlike the
    // order of a fresh load.
    EXPECT_EQ(north->child(north->childCount() - 1), nvr->GetTreeItem());
    EXPECT_EQ(TBaseTree::ItemImage(nvr->GetTreeItem()), ICON_DEVICE);

    DeviceRecord channelRecord;
    channelRecord.ID = 900;
    channelRecord.Name = "Added 1";
    channelRecord.UniqueID = uint32_t(NextSequenceId());
    CIDevice* channel = tree.InsertAvChannel(nvr, channelRecord);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetParent(), nvr);
    EXPECT_EQ(channel->GetTreeItem()->parent(), nvr->GetTreeItem());
    EXPECT_EQ(TBaseTree::ItemImage(channel->GetTreeItem()), ICON_CHANNEL);
    EXPECT_EQ(m_cache->FindChannel(900), channel);
    (void)s;
}

namespace {
// Collects the objects of all items below the given one, leaving out the start item itself. An
// item without an object adds a null pointer, which makes the later comparison with the registry
// fail.
void CollectItemObjects(const QTreeWidgetItem* item, std::vector<CIDevice*>& out) {
    for (int i = 0; i < item->childCount(); ++i) {
        out.push_back(TBaseTree::ItemObject(item->child(i)));
        CollectItemObjects(item->child(i), out);
    }
}
}  // namespace

// Every part of the program finds its device objects in the registry, so the registry must hold
// exactly the tree's objects: one per row the user sees, none for a row hidden from the user.
TEST_F(LiveTreeLoad, TheRegistryHoldsExactlyTheTreesObjects) {
    const Site s = InsertSite();
    Assign(2, 32, s.north);
    Assign(2, 4, s.dvr);
    struct Case {
        const char* name;
        int userId, level;
        bool seesFrontCamera;
    };
    for (const Case& c : {Case{"administrator", 1, 1, true}, Case{"assigned user", 2, 2, false}}) {
        // A new registry for each round, made before the tree is loaded, so objects from the
        // administrator's round cannot be counted for the assigned user.
        m_cache = CreateDeviceRegistry();
        SetUser(c.userId, c.level, 0x400);
        TVelTree tree;
        tree.InitTree();
        std::vector<CIDevice*> shown;
        CollectItemObjects(tree.invisibleRootItem(), shown);
        std::vector<CIDevice*> registered;
        m_cache->QueryDevice("", registered);  // devices, channels and areas
        // Tree and registry list their objects in different orders, so both are sorted by address.
        // Comparing the vectors then also catches an object that appears twice on one side.
        std::sort(shown.begin(), shown.end());
        std::sort(registered.begin(), registered.end());
        EXPECT_EQ(registered, shown) << c.name;

        for (int i = 0; i < 8; ++i) {
            CIDevice* channel = m_cache->FindChannel(s.dvrFirstChannel + i);
            ASSERT_NE(channel, nullptr) << c.name;
            // The link must hold both ways: the channel names its item, and that item names the
            // same channel.
            EXPECT_EQ(TBaseTree::ItemObject(channel->GetTreeItem()), channel) << c.name;
            EXPECT_EQ(channel->GetParent(), m_cache->FindDeviceByID(s.dvr)) << c.name;
        }
        // Offset 8 is the front camera's channel, which the assigned user must not find, since
        // only the DVR was assigned.
        EXPECT_EQ(m_cache->FindChannel(s.dvrFirstChannel + 8) != nullptr, c.seesFrontCamera) << c.name;
        EXPECT_EQ(m_cache->FindDeviceByID(s.frontCam) != nullptr, c.seesFrontCamera) << c.name;
    }
}

// Areas nested far deeper than any import takes (a database changed by hand) fill the tree without
// recursion: the innermost area and its device are there, and nothing overflows the stack.
TEST_F(LiveTreeLoad, AreasNestedFourteenThousandDeepAreAllLoaded) {
    constexpr int kDepth = 14000;
    // One statement makes the whole chain: area i has parent i - 1, so area 1 has parent 0 and
    // stands at the top, and area 14000 is the innermost.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                          "insert into AreaMng (AreaID, AreaName, ParentAreaID) "
                                          "select i, 'level ' || i, i - 1 from n"),
                           {kDepth}));
    const int camera = InsertDevice(kDepth, 4, "Deep camera", "127.0.0.24", 1);
    InsertChannel(camera, 1, "Deep");
    TVelTree tree;
    ASSERT_TRUE(tree.InitTree());
    int depth = 0;
    const QTreeWidgetItem* item = tree.invisibleRootItem();
    // Walks down in a loop, because the recursive Dump would itself go 14000 calls deep. The last
    // child is taken since sub-areas come after devices; at the innermost area that child is the
    // camera, whose text ends the loop.
    while (item->childCount() > 0 && item->child(item->childCount() - 1)->text(0).startsWith(QLatin1String("level"))) {
        item = item->child(item->childCount() - 1);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(item->text(0), QStringLiteral("level %1").arg(kDepth));
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), "Deep camera");
}

// A row that names itself as its parent at the top (a database changed by hand) is shown nowhere,
// and the rest loads: walked as its own sub-area it would be met again for as long as memory lasts.
TEST_F(LiveTreeLoad, AnAreaThatIsItsOwnParentAtTheTopLoadsOnce) {
    const Site s = InsertSite();
    // Parent 0 marks a top-level area, so a row with id 0 and parent 0 would be both a top-level
    // area and its own child.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into AreaMng (AreaID, AreaName, ParentAreaID) values (0, 'Loop', 0)")));
    TVelTree tree;
    ASSERT_TRUE(tree.InitTree());
    const QStringList shown = Dump(tree);
    EXPECT_FALSE(shown.filter(QStringLiteral("Loop")).size()) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("North [0] 32_%1").arg(s.north));
    // The rest of the site must appear exactly once: a second Dock camera would mean that the
    // areas were walked again.
    EXPECT_EQ(shown.filter(QStringLiteral("Dock camera")).size(), 1);
}
