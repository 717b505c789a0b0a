// The connection records each road fills, compared byte for byte with the record the
// device libraries expect.
#include "common/TestDevices.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceLoginRoad.h"
#include "devices/DeviceRecord.h"
#include "devices/VtduInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// HttpPort gets 8081, which no test row uses as a device port, so an 8081 in the portB of a built
// record shows that it was taken from the HTTP port.
DeviceRecord ParentRow(int kind, int model, int port) {
    DeviceRecord r;
    r.nType = kind;
    r.DevModel = model;
    r.DevIP = QStringLiteral("127.0.0.9");
    r.DevPort = port;
    r.HttpPort = 8081;
    r.LoginName = QStringLiteral("admin");
    r.LoginPsw = QStringLiteral("pw");
    return r;
}

// The channel's port 5554 and protocol 2 differ from what the parent row holds (its protocol stays
// at the default 1), so a value read from the wrong record shows up in the comparison.
DeviceRecord ChannelRow(int chNo, int linkType) {
    DeviceRecord r;
    r.ChNo = chNo;
    r.ChnLinkType = linkType;
    r.ProtocolType = 2;
    r.DevPort = 5554;
    return r;
}

media::DeviceLoginInfo Expected(const char* address, int port, int channelCode, const char* user, const char* password,
                                int protocol, int flagA, int flagB, int portB, uint32_t userValue, bool callback) {
    // The record starts zeroed because the whole of it is compared later, including the bytes
    // behind the end of each text.
    media::DeviceLoginInfo info{};
    media::SetLoginField(info.address, address);
    info.port = port;
    info.channelCode = channelCode;
    media::SetLoginField(info.user, user);
    media::SetLoginField(info.password, password);
    info.protocol = static_cast<uint8_t>(protocol);
    info.flagA = static_cast<uint8_t>(flagA);
    info.flagB = static_cast<uint8_t>(flagB);
    info.portB = static_cast<uint16_t>(portB);
    info.userValue = userValue;
    info.callback = callback ? &ForwardDeviceMessage : nullptr;
    return info;
}

void ExpectSameBytes(const media::DeviceLoginInfo& actual, const media::DeviceLoginInfo& expected) {
    // Comparing raw bytes also checks text tails and any field the message leaves out. If the
    // printed values look right and this still fails, the difference lies in the user, password,
    // userValue, callback or unused bytes.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
        << "address " << actual.address << " port " << actual.port << " code " << actual.channelCode << " portB "
        << actual.portB << " flags " << int(actual.flagA) << int(actual.flagB) << " protocol " << int(actual.protocol);
}

struct RoadCase {
    const char* name;
    int kind, model, port, chNo, linkType, streamType;
    StreamRoad road;
    media::DeviceLoginInfo expected;
    bool lorvane;
};

}  // namespace

TEST(DeviceLoginRoad, FillsTheRecordOfEachDirectRoad) {
    const uint32_t uv = 0x1234;
    // The channel codes here fit (channel number - 1) * 10 + stream type: channel 3 gives 20 for
    // main and 21 for sub, and channel 2 sub gives 11. On the QmLogin road a recorder's port 0
    // becomes 8670 and a camera's 554 becomes 80, while 9000 and 8554 stay. Parvox through the nvr
    // repeats the device port 8000 in portB, where the other rows carry 8081.
    const RoadCase cases[] = {
        {"nvr channel 3 main through the nvr", DEV_DVS, 0, 8000, 3, 1, 0, StreamRoad::Parvox,
         Expected("127.0.0.9", 8000, 20, "admin", "pw", 2, 0, 0, 8000, uv, true), false},
        {"nvr channel 3 sub through the nvr", DEV_DVS, 0, 8000, 3, 1, 1, StreamRoad::Parvox,
         Expected("127.0.0.9", 8000, 21, "admin", "pw", 2, 0, 0, 8000, uv, true), false},
        {"recorder model 3 port 0", DEV_DVS, 3, 0, 2, 1, 1, StreamRoad::QmLogin,
         Expected("127.0.0.9", 8670, 11, "admin", "pw", 2, 1, 1, 8081, uv, true), false},
        {"kind 16 keeps its port", DEV_QMNVR, 0, 9000, 1, 0, 0, StreamRoad::QmLogin,
         Expected("127.0.0.9", 9000, 0, "admin", "pw", 2, 1, 1, 8081, uv, true), false},
        {"camera model 3 port 554", DEV_IPC, 3, 554, 1, 0, 1, StreamRoad::QmLogin,
         Expected("127.0.0.9", 80, 1, "admin", "pw", 2, 1, 0, 8081, uv, true), false},
        {"camera model 3 other port", DEV_IPC, 3, 8554, 1, 0, 0, StreamRoad::QmLogin,
         Expected("127.0.0.9", 8554, 0, "admin", "pw", 2, 1, 0, 8081, uv, true), false},
        {"camera model 0", DEV_IPC, 0, 554, 1, 0, 1, StreamRoad::Parvox,
         Expected("127.0.0.9", 554, 1, "admin", "pw", 2, 0, 0, 8081, uv, true), false},
        {"camera of the lorvane model", DEV_IPC, 1, 554, 1, 0, 0, StreamRoad::Parvox,
         Expected("127.0.0.9", 554, 0, "admin", "pw", 2, 0, 0, 8081, uv, true), true},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = MakeTestDevice(ParentRow(c.kind, c.model, c.port));
        CChannel channel(ChannelRow(c.chNo, c.linkType));
        // The channel refers to the parent without owning it, so the parent is declared first and
        // outlives it.
        channel.SetParent(parent.get());
        // The choice is checked by itself and again in the built result, so the two functions
        // cannot drift apart.
        EXPECT_EQ(ChooseStreamRoad(*parent, channel), c.road);
        const DeviceLoginRoad road = BuildDeviceLoginRoad(*parent, channel, c.streamType, uv, nullptr, nullptr);
        EXPECT_EQ(road.road, c.road);
        // The lorvane camera shares its road and record layout with an ordinary camera; this flag
        // is what tells them apart.
        EXPECT_EQ(road.opensLorvane, c.lorvane);
        ExpectSameBytes(road.info, c.expected);
    }
}

TEST(DeviceLoginRoad, NvrCameraRoadsTakeTheNvrsAnswers) {
    CDVS nvr(ParentRow(DEV_DVS, 0, 8000));
    const NvrChannelAnswers answers{"127.0.0.20", "camuser", "campw"};
    struct {
        int linkType;
        const char* address;
    } cases[] = {{0, "127.0.0.20"}, {2, "127.0.0.9"}};
    // Link type 0 connects to the address the nvr answered and link type 2 to the nvr's own. Both
    // take user and password from the answers and the port 5554 from the channel row. The code is
    // just the stream type 1, not 31 as the formula of the direct roads would give for channel 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkType);
        CChannel channel(ChannelRow(4, c.linkType));
        channel.SetParent(&nvr);
        ASSERT_EQ(ChooseStreamRoad(nvr, channel), StreamRoad::NvrChannelCgi);
        // Choosing this road does not need the answers, but filling its record does: without them
        // the result is None.
        EXPECT_EQ(BuildDeviceLoginRoad(nvr, channel, 1, 7, nullptr, nullptr).road, StreamRoad::None);
        const DeviceLoginRoad road = BuildDeviceLoginRoad(nvr, channel, 1, 7, nullptr, &answers);
        // The message callback is set too, so link and record events of these channels are heard.
        ExpectSameBytes(road.info, Expected(c.address, 5554, 1, "camuser", "campw", 1, 0, 0, 1037, 7, true));
    }
    CChannel unknownLink(ChannelRow(1, 5));
    unknownLink.SetParent(&nvr);
    EXPECT_EQ(ChooseStreamRoad(nvr, unknownLink), StreamRoad::None);
}

TEST(DeviceLoginRoad, TransferRoadAlternatesThePublicAddressAfterTheServerAddress) {
    DeviceRecord row = ParentRow(DEV_QMNVR, 3, 8000);  // the transfer road wins over kind and model
    // The rows of the other tests leave VtduID at its default 0; a value here selects the transfer
    // road.
    row.VtduID = 4;
    CIDevice parent(row);
    CChannel channel(ChannelRow(2, 1));
    channel.SetParent(&parent);
    VtduInfo server;
    server.SvrIP = "127.0.0.30";
    server.SvrPublicNetworkIP = "127.0.0.31";
    server.svrPort = 7000;
    server.svrWebPort = 7080;

    // The turn is remembered in the parent between calls, so building a record changes state and
    // the order of the calls decides the address.
    const char* expectedAddresses[] = {"127.0.0.30", "127.0.0.31", "127.0.0.30"};
    for (const char* address : expectedAddresses) {
        const DeviceLoginRoad road = BuildDeviceLoginRoad(parent, channel, 1, 99, &server, nullptr);
        ASSERT_EQ(road.road, StreamRoad::Transfer);
        // The server record carries the server's ports, the caller's value 99 and the callback,
        // but the device's login. The device's own record has value 0 and no callback.
        ExpectSameBytes(road.server, Expected(address, 7000, 1, "admin", "pw", 2, 0, 0, 7080, 99, true));
        ExpectSameBytes(road.info, Expected("127.0.0.9", 8000, 1, "admin", "pw", 2, 0, 0, 8081, 0, false));
    }
    parent.SetVtduAddrToggle(-1);  // as a stop of the live view does
    const DeviceLoginRoad restarted = BuildDeviceLoginRoad(parent, channel, 1, 99, &server, nullptr);
    EXPECT_STREQ(restarted.server.address, "127.0.0.30");

    server.SvrPublicNetworkIP.clear();
    // Two builds are needed, since a single one could give the server address merely because it
    // was its turn.
    for (int i = 0; i < 2; ++i)
        EXPECT_STREQ(BuildDeviceLoginRoad(parent, channel, 1, 99, &server, nullptr).server.address, "127.0.0.30");
    EXPECT_EQ(BuildDeviceLoginRoad(parent, channel, 1, 99, nullptr, nullptr).road, StreamRoad::None);
}

TEST(DeviceLoginRoad, OverlongTextsAreCutToTheirFields) {
    DeviceRecord row = ParentRow(DEV_IPC, 0, 554);
    row.DevIP = QString(200, QLatin1Char('a'));
    row.LoginPsw = QString(40, QLatin1Char('p'));
    CIPCamera camera(row);
    CChannel channel(ChannelRow(1, 0));
    channel.SetParent(&camera);
    const DeviceLoginRoad road = BuildDeviceLoginRoad(camera, channel, 0, 1, nullptr, nullptr);
    // The text fields keep one byte for the terminator: 200 characters become 127 and the 40 of
    // the password become 31.
    EXPECT_EQ(std::string(road.info.address), std::string(127, 'a'));
    EXPECT_EQ(std::string(road.info.password), std::string(31, 'p'));
    EXPECT_EQ(road.info.port, 554);
}
