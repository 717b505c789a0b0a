// The playback library calls the accessors by their position in the virtual table. These
// tests pin every position, and call the slots the library uses the way it does: through
// the raw table of an object.
#include "devices/CChannel.h"
#include "devices/CDVS.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte offset of
// its entry in the virtual table.
template <typename MemberFn>
long VirtualSlot(MemberFn fn) {
    // A member function pointer is two words here, the function word and the adjustment of this;
    // the copy below takes both, so any other size must stop the build.
    static_assert(sizeof(MemberFn) == 2 * sizeof(void*));
    uintptr_t words[2];
    std::memcpy(words, &fn, sizeof words);
    // Functions start at even addresses, so the low bit tells a plain address from a table offset.
    // -1 matches no expected position, which makes a function that is no longer virtual fail its
    // check.
    if ((words[0] & 1) == 0) return -1;  // not virtual
    // With 8-byte pointers the seventh entry lies at offset 48 and is held as 49; (49 - 1) / 8
    // gives slot 6.
    return long((words[0] - 1) / sizeof(void*));
}

// The name is kept as text for the failure message. The function must not be overloaded, as the
// template could not tell which one is meant.
#define VSLOT(cls, fn) {#fn, VirtualSlot(&cls::fn)}

struct Entry { const char* name; long slot; };

}  // namespace

TEST(VirtualSlots, AccessorsOfTDeviceBaseKeepSlots0To75) {
    // The position in this list is the expected slot: GetType 0, GetName 6, GetIP 12, GetPassword
    // 27. A virtual function added or moved among them shifts the ones behind it, so the list must
    // not be reordered to suit a changed class.
    const Entry entries[] = {
        VSLOT(TDeviceBase, GetType), VSLOT(TDeviceBase, SetType), VSLOT(TDeviceBase, GetID),
        VSLOT(TDeviceBase, SetID), VSLOT(TDeviceBase, GetUniqueID), VSLOT(TDeviceBase, GetParentID),
        VSLOT(TDeviceBase, GetName), VSLOT(TDeviceBase, SetName), VSLOT(TDeviceBase, GetSpare1),
        VSLOT(TDeviceBase, SetSpare1), VSLOT(TDeviceBase, GetAreaID), VSLOT(TDeviceBase, SetAreaID),
        VSLOT(TDeviceBase, GetIP), VSLOT(TDeviceBase, SetIP), VSLOT(TDeviceBase, GetBackPort),
        VSLOT(TDeviceBase, GetPort), VSLOT(TDeviceBase, SetPort), VSLOT(TDeviceBase, GetHttpPort),
        VSLOT(TDeviceBase, SetHttpPort), VSLOT(TDeviceBase, GetStreamType), VSLOT(TDeviceBase, SetStreamType),
        VSLOT(TDeviceBase, GetProtocolType), VSLOT(TDeviceBase, SetProtocolType), VSLOT(TDeviceBase, GetSpareText2),
        VSLOT(TDeviceBase, SetSpareText2), VSLOT(TDeviceBase, GetUserName), VSLOT(TDeviceBase, SetUserName),
        VSLOT(TDeviceBase, GetPassword), VSLOT(TDeviceBase, SetPassword), VSLOT(TDeviceBase, GetChannelNum),
        VSLOT(TDeviceBase, SetChannelNum), VSLOT(TDeviceBase, GetSpare6), VSLOT(TDeviceBase, SetSpare6),
        VSLOT(TDeviceBase, GetChannelNo), VSLOT(TDeviceBase, SetChannelNo), VSLOT(TDeviceBase, GetTriggerID),
        VSLOT(TDeviceBase, SetTriggerID), VSLOT(TDeviceBase, GetRecScheduleID), VSLOT(TDeviceBase, SetRecScheduleID),
        VSLOT(TDeviceBase, SetDefence), VSLOT(TDeviceBase, IsDefence), VSLOT(TDeviceBase, GetScheduleID),
        VSLOT(TDeviceBase, SetScheduleID), VSLOT(TDeviceBase, GetVtduID), VSLOT(TDeviceBase, SetVtduID),
        VSLOT(TDeviceBase, GetVtduAddrToggle), VSLOT(TDeviceBase, SetVtduAddrToggle), VSLOT(TDeviceBase, GetSpare4),
        VSLOT(TDeviceBase, SetSpare4), VSLOT(TDeviceBase, GetSpare5), VSLOT(TDeviceBase, SetSpare5),
        VSLOT(TDeviceBase, GetSpareText2B), VSLOT(TDeviceBase, SetSpareText2B), VSLOT(TDeviceBase, SetSpare3),
        VSLOT(TDeviceBase, GetSpare3), VSLOT(TDeviceBase, GetParam), VSLOT(TDeviceBase, CopyParam),
        VSLOT(TDeviceBase, GetTreeKey), VSLOT(TDeviceBase, SetTreeKey), VSLOT(TDeviceBase, SetTreeItem),
        VSLOT(TDeviceBase, GetTreeItem), VSLOT(TDeviceBase, SetPlayWndIndex), VSLOT(TDeviceBase, GetPlayWndIndex),
        VSLOT(TDeviceBase, SetMapVideoOpen), VSLOT(TDeviceBase, IsMapVideoOpen), VSLOT(TDeviceBase, SetMapVideoIndex),
        VSLOT(TDeviceBase, GetMapVideoIndex), VSLOT(TDeviceBase, SetPinID), VSLOT(TDeviceBase, GetPinID),
        VSLOT(TDeviceBase, GetLastCheckTick), VSLOT(TDeviceBase, SetLastCheckTick), VSLOT(TDeviceBase, IsOnline),
        VSLOT(TDeviceBase, SetOnline), VSLOT(TDeviceBase, GetChnLinkType), VSLOT(TDeviceBase, SetProcOffline),
        VSLOT(TDeviceBase, GetProcOffline)};
    // A dropped line would shift the later expectations, so a wrong length ends the test before
    // the loop; 76 entries end at slot 75.
    ASSERT_EQ(std::size(entries), 76u);
    for (long i = 0; i < long(std::size(entries)); ++i) EXPECT_EQ(entries[i].slot, i) << entries[i].name;
}

// CIDevice brings the first 40 entries, slots 78 to 117, and CDVS the last 4, slots 118 to 121. A
// virtual function added at the end of CIDevice would therefore move those of CDVS.
TEST(VirtualSlots, CIDeviceAndCDVSContinueTheTableInOrder) {
    // The virtual destructor follows slot 75; this ABI gives it two entries.
    const long first = 78;
    const Entry entries[] = {
        VSLOT(CIDevice, GetChannel), VSLOT(CIDevice, AddChannel), VSLOT(CIDevice, GetParent),
        VSLOT(CIDevice, SetParent), VSLOT(CIDevice, StartLiveView), VSLOT(CIDevice, StopLiveView),
        VSLOT(CIDevice, ShowVideo), VSLOT(CIDevice, StartRecord), VSLOT(CIDevice, StopRecord),
        VSLOT(CIDevice, StartAlarmRecord), VSLOT(CIDevice, StopAlarmRecord), VSLOT(CIDevice, Snapshot),
        VSLOT(CIDevice, OpenAudio), VSLOT(CIDevice, OpenTalk), VSLOT(CIDevice, GetBitStreamInfo),
        VSLOT(CIDevice, SetRestoreFrame), VSLOT(CIDevice, GetBitStreamInfoAlt), VSLOT(CIDevice, PTZCommand),
        VSLOT(CIDevice, SetShowParam), VSLOT(CIDevice, GetShowParam), VSLOT(CIDevice, CommitShowRect),
        VSLOT(CIDevice, EmptyHook), VSLOT(CIDevice, Disconnect), VSLOT(CIDevice, DisconnectRecordStream),
        VSLOT(CIDevice, VideoEnhanceMode), VSLOT(CIDevice, UseOverlay), VSLOT(CIDevice, ShowRect),
        VSLOT(CIDevice, GetBitStreamInfoEx), VSLOT(CIDevice, GetLinkState), VSLOT(CIDevice, GetRecordLinkState),
        VSLOT(CIDevice, IsRecording), VSLOT(CIDevice, GetRecordFileName), VSLOT(CIDevice, IsLiveViewOn),
        VSLOT(CIDevice, IsConnected), VSLOT(CIDevice, IsRecordStreamRecording), VSLOT(CIDevice, IsAlarmRecording),
        VSLOT(CIDevice, IsAudioOn), VSLOT(CIDevice, IsTalkOn), VSLOT(CIDevice, SetRecording),
        VSLOT(CIDevice, ConnectDevice), VSLOT(CDVS, OpenChannel), VSLOT(CDVS, CheckHttp),
        VSLOT(CDVS, GetChannelCount), VSLOT(CDVS, GetChannelDeviceIP)};
    ASSERT_EQ(std::size(entries), 44u);
    for (long i = 0; i < long(std::size(entries)); ++i) EXPECT_EQ(entries[i].slot, first + i) << entries[i].name;
}

namespace {
using IntSlot = int (*)(void*);
using TextSlot = const QString& (*)(void*);

// What the playback library does: take the table from the object and call by position.
template <typename Fn>
Fn RawSlot(void* object, int slot) {
    // The object starts with the pointer to its table, and that pointer aims at slot 0, so the
    // positions counted above can be used as indexes directly.
    void** table = *static_cast<void***>(object);
    // The compiler cannot check Fn: it has to match the slot's real result, and its single void*
    // parameter stands where the member function receives this.
    return reinterpret_cast<Fn>(table[slot]);
}
}  // namespace

TEST(VirtualSlots, PlaybackLibrarySlotsAnswerThroughTheRawTable) {
    // The address, ports and login are set on the recorder alone, so the channel can answer with
    // them only through its parent. The name is set on both, and "Door" shows that the channel's
    // own wins.
    DeviceRecord dvr;
    dvr.ID = 5;
    dvr.Name = "Hall NVR";
    dvr.DevIP = "127.0.0.1";
    dvr.DevPort = 8000;
    dvr.BackPort = 9000;
    dvr.LoginName = "admin";
    dvr.LoginPsw = "secret";
    // Declared before the channel, the recorder is destroyed after it, so the parent pointer stays
    // valid for the channel's whole life.
    CDVS device(dvr);
    DeviceRecord ch;
    ch.ChNo = 3;
    ch.Name = "Door";
    CChannel channel(ch);
    channel.SetParent(&device);

    void* object = &channel;  // the library holds a plain pointer
    EXPECT_EQ(RawSlot<IntSlot>(object, 0)(object), DEV_CHANNEL);
    EXPECT_EQ(RawSlot<TextSlot>(object, 6)(object), "Door");
    EXPECT_EQ(RawSlot<TextSlot>(object, 12)(object), "127.0.0.1");
    // The two ports differ so that a swap of the neighbouring slots 14 and 15 would show.
    EXPECT_EQ(RawSlot<IntSlot>(object, 14)(object), 9000);
    EXPECT_EQ(RawSlot<IntSlot>(object, 15)(object), 8000);
    EXPECT_EQ(RawSlot<TextSlot>(object, 25)(object), "admin");
    EXPECT_EQ(RawSlot<TextSlot>(object, 27)(object), "secret");
    EXPECT_EQ(RawSlot<IntSlot>(object, 33)(object), 3);
}
