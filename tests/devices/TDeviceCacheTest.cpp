// The registry's maps, lookups and lists, on objects made in memory.
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CDevArea.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions so tests can tell what the registry deleted.
int g_deleted = 0;
class CountedChannel : public CChannel {
public:
    using CChannel::CChannel;
    ~CountedChannel() override { ++g_deleted; }
};

// UniqueID and ID are separate numbers: FindDevice looks up the first, FindChannel and
// FindDeviceByDevID the second, so two records may share an ID as long as their UniqueID differs.
DeviceRecord Record(uint32_t uniqueId, int id, const char* name) {
    DeviceRecord r;
    r.UniqueID = uniqueId;
    r.ID = id;
    r.Name = name;
    return r;
}

class TDeviceCacheTest : public ::testing::Test {
protected:
    // The objects come from new because a registry that accepts one (result 1) owns it from then
    // on and deletes it; the fixture therefore has no TearDown that frees them.
    void SetUp() override {
        // The channels of the previous test's registry were counted when that registry went away,
        // after its last check, so the count starts over here.
        g_deleted = 0;
        area = new CDevArea(Record(1, 7, "Main Building"));
        dvs = new CDVS(Record(2, 7, "Lobby NVR"));  // DevID 7, same number as the area and a channel
        camera = new CIPCamera(Record(3, 8, "Yard cam"));
        ch1 = new CountedChannel(Record(4, 7, "lobby door"));
        ch2 = new CountedChannel(Record(5, 11, "Lobby desk"));
        ch1->SetParent(dvs);
        ch2->SetParent(dvs);
        ASSERT_EQ(cache.AddArea(area), 1);
        for (CIDevice* d : {static_cast<CIDevice*>(dvs), static_cast<CIDevice*>(camera),
                            static_cast<CIDevice*>(ch1), static_cast<CIDevice*>(ch2)})
            ASSERT_EQ(cache.AddDevice(d), 1);
    }

    TDeviceCache cache;
    CDevArea* area = nullptr;
    CDVS* dvs = nullptr;
    CIPCamera* camera = nullptr;
    CountedChannel* ch1 = nullptr;
    CountedChannel* ch2 = nullptr;
    std::vector<CIDevice*> list;
};

}  // namespace

TEST_F(TDeviceCacheTest, FindsByUniqueIdChannelIdAndDevId) {
    EXPECT_EQ(cache.FindDevice(2), dvs);
    EXPECT_EQ(cache.FindDevice(1), nullptr);  // areas are not in the device map
    // The second argument limits the kinds that count: with DVS and IPC the area under identifier
    // 1 is missed, while 53 finds that area and channel 4 alike.
    EXPECT_EQ(cache.FindNode(1, DEV_DVS | DEV_IPC), nullptr);
    EXPECT_EQ(cache.FindNode(1, 53), area);
    EXPECT_EQ(cache.FindNode(4, 53), ch1);
    EXPECT_EQ(cache.FindChannel(7), ch1);  // the device with DevID 7 is skipped
    EXPECT_EQ(cache.FindChannel(8), nullptr);
    EXPECT_EQ(cache.FindDeviceByDevID(7), dvs);
    EXPECT_EQ(cache.FindDeviceByDevID(11), nullptr);
    // The pin is given after ch2 was added, so the lookup has to see the object's present value
    // and not one noted by AddDevice.
    ch2->SetPinID(31);
    EXPECT_EQ(cache.FindByPinID(31), ch2);
}

TEST_F(TDeviceCacheTest, ListsEmptyTheVectorAndFilterInKeyOrder) {
    // Stale entries go in first, so a listing that appended would return seven pointers instead of
    // four.
    list = {area, area, area};
    // The result says whether anything was found and is no count: four entries still give 1. They
    // come in the order of UniqueID, 2 to 5, and the area is left out.
    EXPECT_EQ(cache.GetAllDevices(4, list), 1);
    EXPECT_EQ(list, (std::vector<CIDevice*>{dvs, camera, ch1, ch2}));

    EXPECT_EQ(cache.GetRecordPlanChannels(list), 0);
    EXPECT_TRUE(list.empty());
    ch2->SetRecScheduleID(3);
    EXPECT_EQ(cache.GetRecordPlanChannels(list), 1);
    EXPECT_EQ(list, std::vector<CIDevice*>{ch2});

    camera->SetVtduID(5);
    EXPECT_EQ(cache.GetDevicesByVtdu(5, list), 1);
    EXPECT_EQ(list, std::vector<CIDevice*>{camera});

    dvs->SetDefence(1);
    dvs->SetScheduleID(2);
    camera->SetScheduleID(2);  // not armed
    EXPECT_EQ(cache.GetDefenceDevices(2, list), 1);
    EXPECT_EQ(list, std::vector<CIDevice*>{dvs});

    EXPECT_EQ(cache.GetConnectedChannels(list), 0);
    EXPECT_EQ(cache.GetRecordingChannels(list), 0);
}

TEST_F(TDeviceCacheTest, QueryDeviceMatchesAPieceCaseSensitively) {
    struct Case { const char* text; std::vector<CIDevice*> expected; };
    const Case cases[] = {
        {"Lobby", {dvs, ch2}},
        {"lobby", {ch1}},
        {"Building", {area}},  // areas come after devices and channels
        {"cam", {camera}},
        {"door", {ch1}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cache.QueryDevice(c.text, list), c.expected.empty() ? 0 : 1) << c.text;
        EXPECT_EQ(list, c.expected) << c.text;
    }
    EXPECT_EQ(cache.QueryDevice("", list), 1);
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(TDeviceCacheTest, RemoveDeletesOnlyRegisteredObjectsAndLeavesChannels) {
    // dvs is no CountedChannel, so its own deletion does not show in the count; 0 means that
    // neither of its two channels went with it.
    cache.RemoveDevice(dvs);
    EXPECT_EQ(cache.FindDevice(2), nullptr);
    EXPECT_EQ(cache.FindDevice(4), ch1);  // the caller removes each channel itself
    EXPECT_EQ(g_deleted, 0);

    // Never added, or merely carrying a registered identifier: nothing is deleted.
    CountedChannel stranger(Record(99, 1, "stranger"));
    // twin has the UniqueID of ch2 but is another object, on the stack, so a match of the number
    // alone must not be enough: acting on it would delete either ch2 or twin.
    CountedChannel twin(Record(5, 1, "twin"));
    cache.RemoveDevice(&stranger);
    cache.RemoveDevice(&twin);
    cache.RemoveDevice(nullptr);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(cache.FindDevice(5), ch2);

    cache.RemoveDevice(ch1);
    EXPECT_EQ(g_deleted, 1);
    cache.RemoveDevice(area);
    EXPECT_EQ(cache.FindNode(1, DEV_AREA), nullptr);
}

TEST_F(TDeviceCacheTest, AddRefusesNullAndARepeatedIdentifier) {
    EXPECT_EQ(cache.AddDevice(nullptr), 0);
    EXPECT_EQ(cache.AddArea(nullptr), 0);
    CountedChannel repeat(Record(4, 1, "repeat"));
    EXPECT_EQ(cache.AddDevice(&repeat), 0);  // the caller keeps it
    EXPECT_EQ(cache.FindDevice(4), ch1);
    EXPECT_EQ(cache.RenameDevice(nullptr, "x"), 0);
    EXPECT_EQ(cache.RenameDevice(area, "Annex"), 1);
    EXPECT_EQ(area->GetName(), "Annex");
}

TEST(TDeviceCache, EmptyRegistryListsNothingAndDestructionDeletesEverything) {
    std::vector<CIDevice*> list{nullptr};
    {
        TDeviceCache cache;
        EXPECT_EQ(cache.GetAllDevices(4, list), 0);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(cache.FindChannel(1), nullptr);
        // No SetUp runs for a plain TEST, so the count left by earlier tests is cleared here,
        // before the end of the block destroys the registry.
        g_deleted = 0;
        cache.AddDevice(new CountedChannel(Record(10, 1, "a")));
        cache.AddDevice(new CountedChannel(Record(11, 2, "b")));
    }
    EXPECT_EQ(g_deleted, 2);
}
