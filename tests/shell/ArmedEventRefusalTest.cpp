// An armed camera whose event login the device refuses: the running program tells it once, in
// the notification and the log, naming the device, and asks the device again only once a
// minute (a device may lock an account that keeps trying); with the password put right the
// alarms come.
#include "ChannelEventsFixture.h"
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "foundation/DbAccess.h"
#include "platform/WinTime.h"
#include "shell/alarms/ArmedEventWatchPart.h"
#include "shell/devicelink/DeviceEventTexts.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <atomic>

namespace {

int Refused(SimDeviceProcess& sim) {
    return QJsonDocument::fromJson(sim.get("cam", "/sim/events")).object().value("refused").toInt();
}
int EventClients(SimDeviceProcess& sim) {
    return QJsonDocument::fromJson(sim.get("cam", "/sim/events")).object().value("clients").toInt();
}

}  // namespace

TEST_F(ChannelEventsTest, ARefusedEventLoginIsToldOnceAndAskedAgainOnceAMinute) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=cam,kind=ipc,user=admin,password=right"})) << qPrintable(sim.errorString());
    static std::atomic<int64_t> nowMs;
    nowMs = CurrentTimeMs();
    SetClockSource([] { return nowMs.load(); });
    struct SystemClockAtTheEnd {
        ~SystemClockAtTheEnd() { SetClockSource({}); }
    } systemClockAtTheEnd;
    frame->Parts().Find<ArmedEventWatchPart>()->SetViews(views);

    // The fixture's camera logs in with "secret"; the device wants "right".
    CIDevice* camera = AddCamera(QStringLiteral("Gate camera"), 1)->GetParent();
    camera->SetHttpPort(sim.httpPort("cam"));
    camera->SetDefence(1);

    const std::string told = "info " + EventText(60134).toStdString() + " Gate camera(127.0.0.1_1)";
    const auto timesTold = [&] { return std::count(views->calls.begin(), views->calls.end(), told); };
    ASSERT_TRUE(WaitFor([&] { return Refused(sim) == 1 && timesTold() == 1; }));
    // Three of the one-second retries it made before; the program's clock stands still meanwhile.
    QElapsedTimer threeSeconds;
    threeSeconds.start();
    WaitFor([&] { return threeSeconds.elapsed() >= 3000; });
    EXPECT_EQ(Refused(sim), 1);

    nowMs += 61'000;
    ASSERT_TRUE(WaitFor([&] { return Refused(sim) == 2; }));
    // Still refused: not told again.
    threeSeconds.restart();
    WaitFor([&] { return threeSeconds.elapsed() >= 2000; });
    EXPECT_EQ(timesTold(), 1);
    EXPECT_TRUE(WaitFor([&] {
        return GetRecordCount(QStringLiteral("select * from Log where DETAIL like ?"),
                              {QStringLiteral("%Gate camera%")}) == 1;
    }));

    // The password put right: the next check opens a connection that the device accepts.
    camera->SetPassword(QStringLiteral("right"));
    EXPECT_TRUE(WaitFor([&] { return EventClients(sim) == 1; }));
    EXPECT_EQ(Refused(sim), 2);
    EXPECT_EQ(timesTold(), 1);
}
