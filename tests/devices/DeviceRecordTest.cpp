// The record's defaults, its field order (read by the playback library by position),
// copying and tree keys.
#include "devices/CDVS.h"
#include "devices/DeviceRecord.h"

#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <type_traits>

// Code that builds a record sets just the fields it needs and relies on these values for the rest;
// a channel row, for example, need not set its kind.
TEST(DeviceRecord, NewRecordHasTheDocumentedDefaults) {
    DeviceRecord r;
    EXPECT_EQ(r.nType, DEV_CHANNEL);
    EXPECT_EQ(r.HttpPort, 80);
    EXPECT_EQ(r.DevPort, 554);
    EXPECT_EQ(r.ProtocolType, 1);
    EXPECT_EQ(r.RingTime, 30);
    EXPECT_EQ(r.PlayWndIndex, -1);
    EXPECT_EQ(r.MapVideoIndex, -1);
    // -1 means no address was handed out yet, so the first transfer login starts with the server
    // address.
    EXPECT_EQ(r.VtduAddrToggle, -1);
    EXPECT_EQ(r.Spare5, -1);
    // Every other number is 0.
    const int zeros[] = {r.ID, r.ParentID, r.ChNo, r.ChannelNum, r.AreaID, r.Spare1, r.StreamType, r.Spare2,
                         r.Spare3, r.RecScheduleID, r.Spare4, r.VtduID, r.Spare6, r.Spare7, r.PinID,
                         r.MapVideoOpen, int(r.UniqueID), r.IsDefence, r.ScheduleID, int(r.LastCheckTick),
                         r.Online, r.ProcOffline, r.ChnLinkType, r.DevModel, r.BackPort};
    // A failure here prints the value but not the field, so the position in the list has to be
    // found by hand.
    for (int value : zeros) EXPECT_EQ(value, 0);
    for (int trigger : r.TriggerID) EXPECT_EQ(trigger, 0);
    EXPECT_EQ(r.TreeItem, nullptr);
    for (char c : r.TreeKey) EXPECT_EQ(c, 0);
    EXPECT_TRUE(r.Name.isEmpty() && r.DevIP.isEmpty() && r.SoundFile.isEmpty());
}

TEST(DeviceRecord, FieldsKeepTheirOrderAndWidths) {
    // offsetof is only dependable for standard-layout types, so a virtual method or a mix of
    // access levels in the record must stop the build.
    static_assert(std::is_standard_layout_v<DeviceRecord>);
    const size_t offsets[] = {
        offsetof(DeviceRecord, nType), offsetof(DeviceRecord, ID), offsetof(DeviceRecord, ParentID),
        offsetof(DeviceRecord, ChNo), offsetof(DeviceRecord, ChannelNum), offsetof(DeviceRecord, AreaID),
        offsetof(DeviceRecord, Spare1), offsetof(DeviceRecord, DevIP), offsetof(DeviceRecord, SpareText1),
        offsetof(DeviceRecord, ProtocolType), offsetof(DeviceRecord, HttpPort), offsetof(DeviceRecord, DevPort),
        offsetof(DeviceRecord, Name), offsetof(DeviceRecord, SpareText2), offsetof(DeviceRecord, LoginName),
        offsetof(DeviceRecord, LoginPsw), offsetof(DeviceRecord, StreamType), offsetof(DeviceRecord, Spare2),
        offsetof(DeviceRecord, Spare3), offsetof(DeviceRecord, RecScheduleID), offsetof(DeviceRecord, TriggerID),
        offsetof(DeviceRecord, Spare4), offsetof(DeviceRecord, Spare5), offsetof(DeviceRecord, VtduID),
        offsetof(DeviceRecord, VtduAddrToggle), offsetof(DeviceRecord, Spare6), offsetof(DeviceRecord, TreeItem),
        offsetof(DeviceRecord, Spare7), offsetof(DeviceRecord, PlayWndIndex), offsetof(DeviceRecord, PinID),
        offsetof(DeviceRecord, MapVideoOpen), offsetof(DeviceRecord, MapVideoIndex),
        offsetof(DeviceRecord, TreeKey), offsetof(DeviceRecord, UniqueID), offsetof(DeviceRecord, IsDefence),
        offsetof(DeviceRecord, ScheduleID), offsetof(DeviceRecord, LastCheckTick), offsetof(DeviceRecord, Online),
        offsetof(DeviceRecord, ProcOffline), offsetof(DeviceRecord, SoundFile), offsetof(DeviceRecord, RingTime),
        offsetof(DeviceRecord, ChnLinkType), offsetof(DeviceRecord, DevModel), offsetof(DeviceRecord, BackPort)};
    // This counts the entries of the list above, not the members of the struct. Whoever adds a
    // field has to add its offset to the list and raise the number.
    static_assert(std::size(offsets) == 44);
    EXPECT_EQ(offsets[0], 0u);
    // Offsets must rise strictly, so two swapped fields fail. The message counts from 1: i = 1
    // reports field 2.
    for (size_t i = 1; i < std::size(offsets); ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i + 1;
    EXPECT_EQ(sizeof(DeviceRecord::nType), 4u);
    // Rising offsets prove the order but not the sizes, so some widths are pinned separately. Here
    // it is six triggers of 4 bytes.
    EXPECT_EQ(sizeof(DeviceRecord::TriggerID), 24u);
    EXPECT_EQ(sizeof(DeviceRecord::TreeKey), 128u);
    // A long would take 8 bytes on 64-bit Linux and move the fields behind it.
    EXPECT_EQ(sizeof(DeviceRecord::UniqueID), 4u);
}

TEST(DeviceRecord, RecordFollowsTheTablePointerOfEveryObject) {
    CDVS dvs{DeviceRecord()};
    // The record must be the first data member, right behind the virtual table pointer. A member
    // placed before it would shift what an outside reader finds at this distance.
    EXPECT_EQ(reinterpret_cast<char*>(dvs.GetParam()) - reinterpret_cast<char*>(&dvs),
              std::ptrdiff_t(sizeof(void*)));
    // The playback library reads the kind, channel count and model straight from there.
    dvs.SetChannelNum(16);
    dvs.GetParam()->DevModel = MODEL_PRIVATE_IPC;
    // Values written through the object's methods are read back through the raw address, which
    // proves that this is the live record and not a copy.
    const auto* raw = reinterpret_cast<const DeviceRecord*>(reinterpret_cast<const char*>(&dvs) + sizeof(void*));
    EXPECT_EQ(raw->nType, DEV_DVS);
    EXPECT_EQ(raw->ChannelNum, 16);
    EXPECT_EQ(raw->DevModel, MODEL_PRIVATE_IPC);
}

TEST(DeviceRecord, CopyIsIndependentAndComplete) {
    DeviceRecord a;
    a.Name = "Gate";
    a.TriggerID[3] = 9;
    CopyTreeKey(a.TreeKey, "1_7");
    a.UniqueID = 44;
    DeviceRecord b(a);
    // The original changes after the copy was made: the string must detach and the key array must
    // have been copied by value, or b would show "Yard" or a key starting with 9.
    a.Name = "Yard";
    a.TreeKey[0] = '9';
    EXPECT_EQ(b.Name, "Gate");
    EXPECT_STREQ(b.TreeKey, "1_7");
    EXPECT_EQ(b.TriggerID[3], 9);
    EXPECT_EQ(b.UniqueID, 44u);
    DeviceRecord c;
    c = b;
    // Comparing the full array includes the bytes behind the terminator, which a text comparison
    // would skip.
    EXPECT_EQ(std::memcmp(c.TreeKey, b.TreeKey, sizeof c.TreeKey), 0);
}

TEST(DeviceRecord, TreeKeysOfEachKind) {
    struct Case { int type; int id; const char* key; };
    // DEV_DVS and DEV_QMNVR share the prefix 1, so their keys differ by ID alone.
    const Case devices[] = {{DEV_DVS, 7, "1_7"}, {DEV_QMNVR, 8, "1_8"}, {DEV_IPC, 9, "4_9"}};
    for (const Case& c : devices) {
        DeviceRecord r;
        r.nType = c.type;
        r.ID = c.id;
        FormatDeviceTreeKey(r);
        EXPECT_STREQ(r.TreeKey, c.key);
    }
    DeviceRecord area;
    area.ID = 3;
    // The area formatter does not look at the kind: this record still has the default channel kind
    // and gets the area prefix 32.
    FormatAreaTreeKey(area);
    EXPECT_STREQ(area.TreeKey, "32_3");
    DeviceRecord channel;
    channel.ID = 120;
    // The middle number is the argument 7, not the record's ParentID, which is still 0 here; the
    // channel's own ID comes last.
    FormatChannelTreeKey(channel, 7);
    EXPECT_STREQ(channel.TreeKey, "2_7_120");
}
