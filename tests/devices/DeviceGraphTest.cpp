// Loading the installation from a real configuration database into the registry, and
// refreshing single objects from their rows.
#include "DeviceDbFixture.h"

#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/DeviceGraphLoader.h"
#include "devices/TDeviceCache.h"
#include "devices/VtduMgr.h"

#include <set>

namespace {

// Checks how rows of a configuration database become the object graph in TDeviceCache, and how
// single objects are refreshed from their rows later. Each test starts with the installation
// already inserted and loaded; it then compares the graph with the inserted values, or changes
// rows by SQL and reloads. A changed row has no effect on a loaded object until ReloadDevice or
// ReloadChannel is called for it, which is what lets the tests tell reloaded columns from kept
// ones.
class DeviceGraphTest : public DbTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the inserts need its database, and the load comes
        // last because it reads the rows just inserted.
        DbTest::SetUp();
        ids = InsertInstallation();
        counts = DeviceGraphLoader(cache).Load();
    }

    CIDevice* Device(int devId) { return cache.FindDeviceByDevID(devId); }

    InstallationIds ids;
    TDeviceCache cache;
    DeviceGraphCounts counts;
    std::vector<CIDevice*> list;
};

}  // namespace

TEST_F(DeviceGraphTest, BuildsEveryObjectWithItsKindParentAndArea) {
    EXPECT_EQ(counts.areas, 2);
    EXPECT_EQ(counts.devices, 3);
    // 16 channels of the DVR, 4 of the NVR and 1 of the camera.
    EXPECT_EQ(counts.channels, 21);
    EXPECT_EQ(counts.skipped, 3);  // the unknown kind, its channel and the orphan channel
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    CIDevice* dvr = Device(ids.dvr);
    CIDevice* nvr = Device(ids.nvr);
    CIDevice* camera = Device(ids.camera);
    ASSERT_TRUE(dvr && nvr && camera);
    EXPECT_EQ(dynamic_cast<CDVS*>(dvr)->GetType(), DEV_DVS);
    // The NVR is built as a CDVS too, so only GetType tells it from the DVR; were it another
    // class, the cast would give null.
    EXPECT_EQ(dynamic_cast<CDVS*>(nvr)->GetType(), DEV_QMNVR);
    EXPECT_EQ(camera->GetType(), DEV_IPC);
    EXPECT_EQ(Device(ids.unknown), nullptr);
    EXPECT_EQ(dvr->GetChannelNum(), 16);
    EXPECT_EQ(dvr->GetParentID(), ids.lobby);
    EXPECT_EQ(nvr->GetAreaID(), ids.annex);
    EXPECT_EQ(camera->GetVtduID(), 1);
    EXPECT_EQ(camera->GetParam()->DevModel, MODEL_LORVANE);
    EXPECT_EQ(camera->GetParam()->RingTime, 12);

    int dvrChannels = 0;
    cache.GetAllDevices(4, list);
    for (CIDevice* object : list) {
        if (!object->IsChannel()) continue;
        CIDevice* parent = object->GetParent();
        ASSERT_NE(parent, nullptr) << object->GetName().toStdString();
        // A channel's area and address must match those of its device, and its parent ID is the
        // device's database ID, not its unique identifier.
        EXPECT_EQ(object->GetParentID(), parent->GetID());
        EXPECT_EQ(object->GetAreaID(), parent->GetAreaID());
        EXPECT_EQ(object->GetIP(), parent->GetIP());
        if (parent == dvr) ++dvrChannels;
    }
    EXPECT_EQ(dvrChannels, 16);

    CIDevice* first = cache.FindChannel(ids.firstDvrChannel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetChannelNo(), 1);
    EXPECT_EQ(first->GetStreamType(), 1);    // read from text
    EXPECT_EQ(first->GetProtocolType(), 2);
    // The fixture stores 5540 plus the channel number as the stream port, so channel 1 has 5541.
    // The record keeps that value, while GetPort gives the device's 8000.
    EXPECT_EQ(first->GetParam()->DevPort, 5541);  // its own stream port
    EXPECT_EQ(first->GetPort(), 8000);            // answered by the DVR
    EXPECT_EQ(first->GetTriggerID(TRIGGER_MOTION), 1);
}

TEST_F(DeviceGraphTest, TreeKeysAndUniqueIdsFollowTheLoadOrder) {
    CIDevice* lobby = nullptr;
    // The area's unique identifier is not known here, so the low identifiers are tried in turn.
    // Both IsArea and GetID are tested because areas and devices are numbered by separate tables,
    // and an equal ID alone would not prove that the node is the lobby.
    for (uint32_t id = 1; id < 100 && !lobby; ++id) {
        CIDevice* node = cache.FindNode(id, DEV_AREA);
        if (node && node->IsArea() && node->GetID() == ids.lobby) lobby = node;
    }
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(std::string(lobby->GetTreeKey()), "32_" + std::to_string(ids.lobby));
    EXPECT_EQ(lobby->GetParentID(), 0);
    EXPECT_EQ(std::string(Device(ids.dvr)->GetTreeKey()), "1_" + std::to_string(ids.dvr));
    // The NVR was inserted with type 16, yet its key starts with 1 like the DVR's; the prefix is
    // not simply the type column.
    EXPECT_EQ(std::string(Device(ids.nvr)->GetTreeKey()), "1_" + std::to_string(ids.nvr));
    EXPECT_EQ(std::string(Device(ids.camera)->GetTreeKey()), "4_" + std::to_string(ids.camera));
    // A channel's key holds its device's ID before its own, so it has three parts where the others
    // have two.
    EXPECT_EQ(std::string(cache.FindChannel(ids.cameraChannel)->GetTreeKey()),
              "2_" + std::to_string(ids.camera) + "_" + std::to_string(ids.cameraChannel));

    // Each device comes right before its channels; identifiers never repeat.
    cache.GetAllDevices(4, list);
    // 3 devices and 21 channels; the two areas are not in this list.
    ASSERT_EQ(list.size(), 24u);
    std::set<uint32_t> unique;
    CIDevice* currentDevice = nullptr;
    for (CIDevice* object : list) {
        EXPECT_TRUE(unique.insert(object->GetUniqueID()).second);
        EXPECT_EQ(cache.FindDevice(object->GetUniqueID()), object);
        // The latest device seen must be the parent of every channel until the next device
        // appears, which proves the grouping as well as the parent links.
        if (!object->IsChannel()) currentDevice = object;
        else EXPECT_EQ(object->GetParent(), currentDevice);
    }
    // The areas receive their identifiers before the devices.
    EXPECT_GT(Device(ids.dvr)->GetUniqueID(), lobby->GetUniqueID());
}

TEST_F(DeviceGraphTest, ReloadDeviceRefreshesOnlyItsOwnColumnsOfThatObject) {
    // The last three values, 8 channels, type 4 and playback port 1, differ from the loaded ones
    // on purpose: the reload must leave them out. The quotes in the name show that bound text
    // arrives unchanged.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update DevMng set ServerName=?, DevIP=?, DevPort=?, HttpPort=?, LoginPsw=?,"
                                          " IsDefence=?, ScheduleID=?, VtduID=?, SoundFile=?, RingTime=?,"
                                          " ChannelNum=?, nType=?, BackPort=? where DevID=?"),
                           {"Renamed 'DVR'", "127.0.0.99", 8100, 8180, "new", 1, 4, 1, "alarm.wav", 40, 8, 4, 1,
                            ids.dvr}));
    CIDevice* dvr = Device(ids.dvr);
    CIDevice* nvr = Device(ids.nvr);
    // A copy of the record, not a pointer to it, so that a change made by the reload would show in
    // the comparison below.
    const DeviceRecord nvrBefore = *nvr->GetParam();
    dvr->SetPlayWndIndex(3);
    ASSERT_EQ(cache.ReloadDevice(dvr), 1);
    EXPECT_EQ(dvr->GetName(), "Renamed 'DVR'");
    EXPECT_EQ(dvr->GetIP(), "127.0.0.99");
    EXPECT_EQ(dvr->GetPort(), 8100);
    EXPECT_EQ(dvr->GetHttpPort(), 8180);
    EXPECT_EQ(dvr->GetPassword(), "new");
    EXPECT_EQ(dvr->IsDefence(), 1);
    EXPECT_EQ(dvr->GetScheduleID(), 4);
    EXPECT_EQ(dvr->GetSoundFile(), "alarm.wav");
    EXPECT_EQ(dvr->GetRingTime(), 40);
    // Not reloaded: kind, channel count, playback port, run-time state.
    EXPECT_EQ(dvr->GetType(), DEV_DVS);
    EXPECT_EQ(dvr->GetChannelNum(), 16);
    EXPECT_EQ(dvr->GetBackPort(), 9000);
    EXPECT_EQ(dvr->GetPlayWndIndex(), 3);
    // The channels see the new address through their parent; other devices are untouched.
    EXPECT_EQ(cache.FindChannel(ids.firstDvrChannel)->GetIP(), "127.0.0.99");
    EXPECT_EQ(nvr->GetName(), nvrBefore.Name);
    EXPECT_EQ(nvr->GetIP(), nvrBefore.DevIP);

    // With its row gone the reload reports 0, and the object keeps the values it last had instead
    // of being emptied.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from DevMng where DevID=?"), {ids.dvr}));
    EXPECT_EQ(cache.ReloadDevice(dvr), 0);
    EXPECT_EQ(dvr->GetName(), "Renamed 'DVR'");
}

TEST_F(DeviceGraphTest, ReloadChannelRefreshesItsColumnsAndKeepsTheRest) {
    // ChNo becomes 9 and ChnHttpport 81 in the row, and neither may reach the object. The two
    // stream settings are written as text, as the fixture does.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update ChannelMng set ChName=?, StreamType=?, ProtocolType=?, ChnLinkType=?,"
                                          " ChnRtspport=?, RecScheduleID=?, TriggerID_md=?, TriggerID_input=?,"
                                          " TriggerID_vlost=?, TriggerID_shelter=?, ChNo=?, ChnHttpport=?"
                                          " where ChannelID=?"),
                           {"Gate north", "0", "3", 2, 6554, 7, 11, 12, 13, 14, 9, 81, ids.cameraChannel}));
    CIDevice* channel = cache.FindChannel(ids.cameraChannel);
    CIDevice* other = cache.FindChannel(ids.firstDvrChannel);
    const QString otherName = other->GetName();
    // Success returns the same object, so pointers held elsewhere remain good; null means that the
    // row was not found.
    ASSERT_EQ(cache.ReloadChannel(channel), channel);
    EXPECT_EQ(channel->GetName(), "Gate north");
    EXPECT_EQ(channel->GetStreamType(), 0);
    EXPECT_EQ(channel->GetProtocolType(), 3);
    EXPECT_EQ(channel->GetChnLinkType(), 2);
    EXPECT_EQ(channel->GetParam()->DevPort, 6554);
    EXPECT_EQ(channel->GetRecScheduleID(), 7);
    // The trigger kinds 0 to 3 follow the order motion, input, video loss, shelter, so the row's
    // 11 to 14 must come back as 11 + kind.
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(channel->GetTriggerID(kind), 11 + kind);
    EXPECT_EQ(channel->GetChannelNo(), 1);               // not reloaded
    EXPECT_EQ(channel->GetParam()->HttpPort, 80);        // not reloaded
    EXPECT_EQ(other->GetName(), otherName);

    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from ChannelMng where ChannelID=?"), {ids.cameraChannel}));
    EXPECT_EQ(cache.ReloadChannel(channel), nullptr);
    EXPECT_EQ(channel->GetName(), "Gate north");
}

TEST_F(DeviceGraphTest, TransferServersLoadIntoTheCacheByIdentifier) {
    EXPECT_EQ(LoadStreamServers(), 1);
    VtduInfo relay;
    // Find returns 0 on success, unlike the loader above, which returns the number of servers.
    ASSERT_EQ(g_VtduMgr.Find(Device(ids.camera)->GetVtduID(), &relay), 0);
    EXPECT_EQ(relay.SvrName, "Relay");
    EXPECT_EQ(relay.SvrIP, "127.0.0.2");
    EXPECT_EQ(relay.SvrPublicNetworkIP, "127.0.0.3");
    EXPECT_EQ(relay.svrPort, 7000);
    EXPECT_EQ(relay.svrWebPort, 7080);
    EXPECT_EQ(relay.Channels, 64);
    EXPECT_EQ(cache.GetDevicesByVtdu(1, list), 1);
    // Of the inserted devices only the camera names server 1; the others were stored with 0.
    EXPECT_EQ(list, std::vector<CIDevice*>{Device(ids.camera)});
}

TEST_F(DeviceGraphTest, EmptyTransferServerTableLoadsNothing) {
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from StreamSvrMng")));
    EXPECT_EQ(LoadStreamServers(), 0);
}

// A row edited outside the program may hold a path or a query where the address belongs: such
// a device loads without an address, so it never reaches a connection string or a record path.
TEST_F(DeviceGraphTest, AddressesThatAreNotPlainHostsAreRefusedOnLoadAndReload) {
    // The text begins with a valid address, so a check of its beginning alone would accept it.
    const char* escape = "127.0.0.1/ch1/0?x=/../../../../ESCAPED";
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update DevMng set DevIP=? where DevID=?"), {escape, ids.dvr}));
    // The fixture's own cache was filled before the update, so a second one is needed to see the
    // bad row during a full load.
    TDeviceCache fresh;
    DeviceGraphLoader(fresh).Load();
    ASSERT_NE(fresh.FindDeviceByDevID(ids.dvr), nullptr);
    EXPECT_EQ(fresh.FindDeviceByDevID(ids.dvr)->GetIP(), "");
    EXPECT_EQ(fresh.FindDeviceByDevID(ids.nvr)->GetIP(), Device(ids.nvr)->GetIP());

    // A refused address does not fail the reload: it returns 1 and clears the address loaded
    // earlier, whereas a missing row returns 0 and changes nothing.
    ASSERT_EQ(cache.ReloadDevice(Device(ids.dvr)), 1);
    EXPECT_EQ(Device(ids.dvr)->GetIP(), "");
}
