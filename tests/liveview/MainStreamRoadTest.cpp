// The records of a preview window's main-stream connection, road by road, without a network:
// which library opens it, where it goes, and which record carries the window's messages.
#include "common/TestDevices.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceKinds.h"
#include "devices/VtduInfo.h"
#include "liveview/MainStreamRoad.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace {

// The body stays empty because the test only compares this function's address with the one stored
// in the records.
void Callback(long, long, std::intptr_t, std::uint32_t) {}

// A channel whose last connect through its recorder kept a camera's login.
class KeptLoginChannel : public CChannel {
public:
    using CChannel::CChannel;
    // The login goes straight into the recorder-login holder inherited from the channel, so no
    // connect is needed. The strcpy calls check no length: longer names or passwords must still
    // fit the login's fixed fields.
    void Keep(const char* address, int port) {
        NvrChannelLogin login;
        login.address = address;
        login.port = port;
        login.protocol = 1;
        std::strcpy(login.userName, "camuser");
        std::strcpy(login.password, "campass");
        m_NvrLogin->Set(login);
    }
};

// Turns a record's char field into a std::string, so that EXPECT_EQ compares the characters and
// not two pointers.
std::string Text(const char* field) { return field; }

}  // namespace

TEST(MainStreamRoad, EachRoadFillsItsRecords) {
    // Rows fill this by position, so a new or moved field means editing each row. The first line
    // of numbers is the input, apart from the name; the fields from library on are what the
    // records must hold.
    struct Case {
        const char* name;
        int kind, model, vtdu, linkType, port;
        MainStreamLibrary library;
        const char* address;
        int recordPort, channelField;
        const char* user;
        bool serverCarriesMessages;
    };
    const Case cases[] = {
        {"DVR link type 1: the DVR, channel 3's main stream", DEV_DVS, 0, 0, 1, 9000, MainStreamLibrary::Parvox,
         "10.0.0.2", 9000, 20, "admin", false},
        {"DVR link type 0: the kept camera login", DEV_DVS, 0, 0, 0, 9000, MainStreamLibrary::Parvox, "10.0.0.77",
         5554, 0, "camuser", false},
        {"DVR link type 2: the kept login too", DEV_DVS, 0, 0, 2, 9000, MainStreamLibrary::Parvox, "10.0.0.77", 5554,
         0, "camuser", false},
        {"DVR link type 5: nothing", DEV_DVS, 0, 0, 5, 9000, MainStreamLibrary::None, "", 0, 0, "", false},
        {"maker's NVR, port 0 means 8670", DEV_QMNVR, 2, 0, 0, 0, MainStreamLibrary::QmLogin, "10.0.0.2", 8670, 20,
         "admin", false},
        {"private-model camera", DEV_IPC, MODEL_PRIVATE_IPC, 0, 0, 554, MainStreamLibrary::QmLogin, "10.0.0.2", 554,
         0, "admin", false},
        {"plain camera", DEV_IPC, 0, 0, 0, 554, MainStreamLibrary::Parvox, "10.0.0.2", 554, 0, "admin", false},
        {"DVR behind a transfer server", DEV_DVS, 0, 7, 1, 9000, MainStreamLibrary::Transfer, "10.0.0.2", 9000, 20,
         "admin", true},
    };
    // Its id matches the VtduID 7 of the transfer row, and its address differs from the device's,
    // so a mix-up of the two records shows.
    VtduInfo server;
    server.SvrID = 7;
    server.SvrIP = "10.0.0.9";
    server.svrPort = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord d;
        d.nType = c.kind;
        d.DevModel = c.model;
        d.VtduID = c.vtdu;
        d.DevIP = QStringLiteral("10.0.0.2");
        d.DevPort = c.port;
        d.LoginName = QStringLiteral("admin");
        d.LoginPsw = QStringLiteral("pw");
        std::unique_ptr<CIDevice> device = MakeTestDevice(d);
        DeviceRecord r;
        // Recorders are asked for channel 3 and cameras for channel 1, which is why the expected
        // channel code is 20 in the recorder rows that use the device's own login and 0 for
        // cameras.
        r.ChNo = c.kind == DEV_IPC ? 1 : 3;
        r.ChnLinkType = c.linkType;
        r.StreamType = 1;
        KeptLoginChannel channel(r);
        // The channel holds a plain pointer to its parent; the device is declared first and so is
        // destroyed after it.
        channel.SetParent(device.get());
        channel.Keep("10.0.0.77", 5554);

        const MainStreamRecords records = BuildMainStreamRecords(*device, channel, c.vtdu ? &server : nullptr, 42, &Callback);
        ASSERT_EQ(records.library, c.library);
        // With no library chosen, the row's remaining columns are not compared.
        if (c.library == MainStreamLibrary::None) continue;
        EXPECT_EQ(Text(records.info.address), c.address);
        EXPECT_EQ(records.info.port, c.recordPort);
        EXPECT_EQ(records.info.channelCode, c.channelField);
        EXPECT_EQ(Text(records.info.user), c.user);
        const media::DeviceLoginInfo& messages = c.serverCarriesMessages ? records.server : records.info;
        EXPECT_EQ(messages.userValue, 42u);
        EXPECT_EQ(messages.callback, &Callback);
        if (c.serverCarriesMessages) {
            EXPECT_EQ(Text(records.server.address), "10.0.0.9");
            EXPECT_EQ(records.server.port, 6000);
            EXPECT_EQ(records.info.callback, nullptr);  // the device's record has no window and no messages
        }
    }
    // A transfer server the registry does not know opens nothing.
    DeviceRecord d;
    d.nType = DEV_IPC;
    // The same camera kind with id 0 opens directly in the table above, so the id without a server
    // record is what gives None here.
    d.VtduID = 8;
    CIPCamera camera(d);
    CChannel channel(DeviceRecord{});
    channel.SetParent(&camera);
    EXPECT_EQ(BuildMainStreamRecords(camera, channel, nullptr, 1, &Callback).library, MainStreamLibrary::None);
}
