// Device objects: kinds, channels answering from their parent, tree keys, the channel table.
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CDevArea.h"
#include "devices/CIPCamera.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <type_traits>

namespace {
// The ports and the spare value all differ, so a getter that reads the wrong field gives a wrong
// number.
DeviceRecord DeviceRow(int id, int areaId) {
    DeviceRecord r;
    r.nType = DEV_DVS;
    r.ID = id;
    r.ParentID = areaId;
    r.AreaID = areaId;
    r.DevIP = "10.0.0.9";
    r.DevPort = 8000;
    r.HttpPort = 8080;
    r.BackPort = 9000;
    r.Spare1 = 77;
    r.LoginName = "admin";
    r.LoginPsw = "pw";
    return r;
}
}  // namespace

TEST(DeviceObject, EachClassSetsItsKind) {
    DeviceRecord r;
    // A kind that matches no class shows that the constructors overwrite what the row brought
    // along.
    r.nType = 99;
    EXPECT_EQ(CDVS(r).GetType(), DEV_DVS);
    EXPECT_EQ(CIPCamera(r).GetType(), DEV_IPC);
    EXPECT_EQ(CDevArea(r).GetType(), DEV_AREA);
    EXPECT_EQ(CChannel(r).GetType(), DEV_CHANNEL);
    EXPECT_EQ(CChannel().GetType(), DEV_CHANNEL);
    CDVS nvr(r);
    // The kind can change on a living object, and the Is... queries follow the stored kind, not
    // the C++ class.
    nvr.SetType(DEV_QMNVR);
    EXPECT_TRUE(nvr.IsQmNvr());
    EXPECT_FALSE(nvr.IsDVS());
}

TEST(DeviceObject, ChannelAnswersAddressPortsAndCredentialsFromItsParent) {
    CDVS device(DeviceRow(12, 3));
    DeviceRecord r;
    r.DevPort = 5544;  // the channel's own stream port
    r.HttpPort = 81;
    r.ChNo = 2;
    CChannel channel(r);
    // SetParent also writes the parent's ID into the channel's own record, as the check of
    // ParentID below shows. The device is declared before the channel because the channel keeps a
    // pointer to it.
    EXPECT_EQ(channel.SetParent(&device), 1);
    EXPECT_EQ(channel.GetParent(), &device);
    EXPECT_EQ(channel.GetParentID(), 12);
    EXPECT_EQ(channel.GetParam()->ParentID, 12);
    EXPECT_EQ(channel.GetIP(), "10.0.0.9");
    EXPECT_EQ(channel.GetPort(), 8000);
    EXPECT_EQ(channel.GetHttpPort(), 8080);
    EXPECT_EQ(channel.GetBackPort(), 9000);
    EXPECT_EQ(channel.GetUserName(), "admin");
    EXPECT_EQ(channel.GetPassword(), "pw");
    EXPECT_EQ(channel.GetAreaID(), 3);
    EXPECT_EQ(channel.GetSpare1(), 77);
    // The getters redirect to the parent when asked and copy nothing over: the channel's record
    // still holds 5544 while GetPort answers 8000.
    EXPECT_EQ(channel.GetParam()->DevPort, 5544);
    EXPECT_EQ(channel.GetChannelNo(), 2);
}

TEST(DeviceObject, ChannelWithoutParentFallsBackToItsOwnRecord) {
    DeviceRecord r;
    r.DevPort = 5544;
    r.ParentID = 4;
    CChannel channel(r);
    EXPECT_EQ(channel.GetParent(), nullptr);
    EXPECT_EQ(channel.GetPort(), 5544);
    EXPECT_EQ(channel.GetParentID(), 4);
    EXPECT_TRUE(channel.GetIP().isEmpty());
}

TEST(DeviceObject, SetTreeKeyClearsCopiesAndCuts) {
    CDevArea area{DeviceRecord()};
    area.SetTreeKey("32_1234567");
    // The second key is shorter, so leftovers of the first would remain after "32_1" if the field
    // were not cleared. The loop checks bytes 4 to 127 for that.
    area.SetTreeKey("32_1");
    EXPECT_STREQ(area.GetTreeKey(), "32_1");
    for (int i = 4; i < 128; ++i) EXPECT_EQ(area.GetTreeKey()[i], 0);

    // 127 characters is the longest key that fits beside its terminator in 128 bytes; a longer one
    // is cut to that length.
    const std::string full(127, 'k');
    area.SetTreeKey(full.c_str());
    EXPECT_EQ(std::string(area.GetTreeKey()), full);
    const std::string tooLong(300, 'x');
    area.SetTreeKey(tooLong.c_str());
    EXPECT_EQ(std::strlen(area.GetTreeKey()), 127u);
    EXPECT_EQ(area.GetTreeKey()[127], 0);
    area.SetTreeKey(nullptr);  // refused, key unchanged
    EXPECT_EQ(std::strlen(area.GetTreeKey()), 127u);
}

TEST(DeviceObject, TriggerIdsAreBoundedByAlarmKind) {
    CChannel channel;
    EXPECT_EQ(channel.SetTriggerID(TRIGGER_VIDEO_LOST, 8), 1);
    EXPECT_EQ(channel.GetTriggerID(TRIGGER_VIDEO_LOST), 8);
    // There are six slots, 0 to 5, so 6 is the first index past the end. SetTriggerID returns 1
    // for a refused index too, so its result does not tell whether the value was stored.
    for (int bad : {-1, 6, 1000}) {
        EXPECT_EQ(channel.SetTriggerID(bad, 5), 1);
        EXPECT_EQ(channel.GetTriggerID(bad), 0);
    }
}

TEST(DeviceObject, DvsChannelTableIsBoundedToSixteen) {
    CDVS dvs{DeviceRecord()};
    // Sixteen channels fill the table and the seventeenth tests overflow and replacement. They are
    // array elements on the stack, so the table must not delete what it holds.
    CChannel channels[17];
    EXPECT_EQ(dvs.AddChannel(&channels[0], 16), -1);
    // -1 asks for the next free place; any other negative index, like -2, is refused.
    EXPECT_EQ(dvs.AddChannel(&channels[0], -2), -1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dvs.AddChannel(&channels[i], -1), 0);
    EXPECT_EQ(dvs.ChannelCount(), 16);
    EXPECT_EQ(dvs.AddChannel(&channels[16], -1), -1);  // full: nothing changes
    EXPECT_EQ(dvs.GetChannel(15), &channels[15]);
    // Storing at an explicit index replaces; the count never passes the table size.
    EXPECT_EQ(dvs.AddChannel(&channels[16], 3), 0);
    EXPECT_EQ(dvs.GetChannel(3), &channels[16]);
    EXPECT_EQ(dvs.ChannelCount(), 16);
    for (int bad : {-1, 16, 1 << 30}) EXPECT_EQ(dvs.GetChannel(bad), nullptr);
    EXPECT_EQ(dvs.OpenChannel(16), -1);
    EXPECT_EQ(dvs.OpenChannel(-1), -1);  // full table
}

TEST(DeviceObject, NewObjectHasClosedStreamsAndTakesTheRecordStreamType) {
    CIDevice::SetRecordStreamType(1);
    CChannel channel;
    // The channel took its stream type when it was constructed, so resetting the shared setting
    // does not change it. The reset also keeps the value 1 from reaching later tests.
    CIDevice::SetRecordStreamType(0);
    EXPECT_EQ(channel.OwnRecordStreamType(), 1);
    EXPECT_EQ(channel.PreviewState().owner, &channel);
    EXPECT_EQ(channel.PreviewHandle(), 0);
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_EQ(channel.IsLiveViewOn(), 0);
    EXPECT_EQ(channel.GetRecordFileName(), QString());
    EXPECT_EQ(channel.VideoEnhanceMode(1), 0);
    int error = 0;
    // Calls on closed streams have to be harmless: a start without its first argument and a stop
    // with nothing running both return 0.
    EXPECT_EQ(channel.StartLiveView(nullptr, &error), 0);
    EXPECT_EQ(channel.StopLiveView(), 0);

    // A copied object would be a second owner of the channel's streams.
    static_assert(!std::is_copy_assignable_v<CChannel> && !std::is_copy_constructible_v<CChannel>);
}

// An alarm recording ends by the clock: its planned seconds count from its first picture, or
// from its start while no picture came; a stream with no alarm recording is never overdue.
TEST(DeviceObject, AlarmRecordingIsOverdueAfterItsPlannedSecondsByTheClock) {
    // A state whose stream closed is cleared, its alarm recording with it.
    struct Case {
        const char* name;
        int recording;
        int64_t sinceMs;
        int64_t nowMs;
        bool overdue;
    };
    // Ten planned seconds from 1000 ms end at 11000 ms. At 10999 ms only 9999 ms have passed, so
    // it is not overdue; at exactly 11000 ms it is.
    const Case cases[] = {
        {"just started", 1, 1000, 1000, false},
        {"one ms before its ten seconds", 1, 1000, 10999, false},
        {"at its ten seconds", 1, 1000, 11000, true},
        {"long past", 1, 1000, 100000, true},
        {"no alarm recording", 0, 1000, 100000, false},
    };
    for (const Case& c : cases) {
        StreamState state;
        state.alarmRecording = c.recording;
        state.alarmSeconds = 10;
        state.alarmSinceMs = c.sinceMs;
        // The time is passed in as an argument, so the limit can be tested to the millisecond
        // without waiting.
        EXPECT_EQ(state.AlarmOverdue(c.nowMs), c.overdue) << c.name;
    }
}
