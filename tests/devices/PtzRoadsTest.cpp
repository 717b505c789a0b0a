// PTZ button presses on a channel of each steering road reach the simulated device as the
// device's operation codes: a recorder's channel by CGI, the maker's NVR by the login library's
// PTZ record. The device's head moves until any stop, whichever movement the stop names.
#include "common/TestDevices.h"
#include "common/SimDeviceProcess.h"
#include "devices/CChannel.h"
#include "devices/DeviceRecord.h"
#include "devices/QmLoginHandles.h"
#include "devices/PtzCodes.h"
#include "devices/PtzRequestQueue.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <iterator>
#include <memory>

namespace {

struct Press {
    int command, speed, action;
    int cgiCode, recordCode;
    bool movingAfter;
};

// Speeds as the panels send them; the CGI carries speed / 10, the record no speed.
const Press kPresses[] = {
    {4, 50, kPtzStartAction, 7, 7, true},
    {10, 50, 0, 2, 23, false},  // stopping another movement ends this one too
    {6, 32, kPtzStartAction, 13, 13, true},
    {7, 32, kPtzStartAction, 11, 11, true},
    {1, 9, 0, 2, 2, false},
    {12, 50, kPtzStartAction, 24, 24, true},
    {11, 50, kPtzStartAction, 26, 26, true},
    {25, 32, kPtzStartAction, 39, 41, true},
    {9, 50, 0, 2, 21, false},
    {18, 50, kPtzStartAction, 2, 0, false},  // outside the table: a stop by CGI, nothing by record
};

struct Road {
    const char* name;
    int kind;
    const char* via;
};

std::unique_ptr<CIDevice> MakeParent(int kind, quint16 httpPort) {
    // no stream server on port 1: the stream only has to exist
    return MakeTestDevice(LoopbackDeviceRow(kind, 1, httpPort, "1234"));
}

}  // namespace

TEST(PtzRoads, PressesArriveAsTheDevicesCodesAndAnyStopEndsTheMovement) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=4,user=admin,password=1234"})) << sim.errorString().toStdString();
    const Road roads[] = {{"recorder by CGI", DEV_DVS, "cgi"}, {"maker's nvr by PTZ record", DEV_QMNVR, "record"}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto parent = MakeParent(road.kind, sim.httpPort("nvr"));
        DeviceRecord channelRow;
        channelRow.ChNo = 3;
        channelRow.ChnLinkType = 1;
        CChannel channel(channelRow);
        channel.SetParent(parent.get());
        sim.get("nvr", "/sim/ptz?clear=1");
        ASSERT_EQ(channel.StartLiveView(nullptr, nullptr), 1);

        const bool cgi = road.kind == DEV_DVS;
        for (const Press& press : kPresses) {
            SCOPED_TRACE(press.command);
            EXPECT_EQ(channel.PTZCommand(press.command, press.speed, press.action), 0);
            ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
            const QJsonObject head = QJsonDocument::fromJson(sim.get("nvr", "/sim/ptz")).object();
            const QJsonObject last = head.value("commands").toArray().last().toObject();
            EXPECT_EQ(last.value("via").toString(), QString::fromLatin1(road.via));
            EXPECT_EQ(last.value("channel").toInt(), 2);
            EXPECT_EQ(last.value("speed").toInt(), cgi ? press.speed / 10 : -1);
            EXPECT_EQ(last.value("code").toInt(), cgi ? press.cgiCode : press.recordCode);
            EXPECT_EQ(head.value("moving").toInt() != 0, press.movingAfter);
        }
        EXPECT_EQ(QJsonDocument::fromJson(sim.get("nvr", "/sim/ptz")).object().value("commands").toArray().size(),
                  int(std::size(kPresses)));

        channel.StopLiveView();
        channel.PTZCommand(1, 50, kPtzStartAction);  // not connected: nothing is sent
        ASSERT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
        EXPECT_EQ(QJsonDocument::fromJson(sim.get("nvr", "/sim/ptz")).object().value("commands").toArray().size(),
                  int(std::size(kPresses)));
    }
    // The record travels with the login's credentials.
    bool sawRecord = false;
    for (const auto& entry : sim.requests("nvr")) {
        const QJsonObject request = entry.toObject();
        if (request.value("request").toString() != "POST /qm/ptz HTTP/1.1") continue;
        sawRecord = true;
        EXPECT_TRUE(request.value("authorized").toBool());
        EXPECT_EQ(request.value("status").toInt(), 200);
    }
    EXPECT_TRUE(sawRecord);
    LogoutAllQmLogins();
}
