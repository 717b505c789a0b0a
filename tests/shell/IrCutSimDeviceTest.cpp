// The IR-cut worker against simulated cameras: the timetable (on an injected clock) switches
// an on-line camera at the window's edges, through the registry's list and the UI thread.
#include "common/SimDeviceProcess.h"
#include "common/StallingPeer.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "platform/Messages.h"
#include "shell/ircut/IrCutTask.h"
#include "shell/ircut/IrCutTimetable.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QJsonArray>
#include <gtest/gtest.h>

namespace {

// Stands in for the main frame: answers WM_IRCUT_REFRESH with the registry's cameras.
class RefreshTarget : public QObject, public MessageTarget {
public:
    RefreshTarget(TDeviceCache& cache) : m_cache(cache) {}
    IrCutTask* task = nullptr;
    int refreshes = 0;

    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
    LPARAM OnMessage(const MsgEvent& msg) override {
        if (msg.message() != WM_IRCUT_REFRESH) return 0;
        ++refreshes;
        task->SetTargets(IrCutTask::CollectTargets(m_cache));
        return 0;
    }

private:
    TDeviceCache& m_cache;
};

DeviceRecord CameraRecord(uint32_t uniqueId, int type, const char* name, quint16 port, const char* password,
                          int online) {
    DeviceRecord r;
    r.UniqueID = uniqueId;
    r.nType = type;
    r.ID = int(uniqueId);
    r.Name = name;
    r.DevIP = "127.0.0.1";
    r.HttpPort = port;
    r.LoginName = "admin";
    r.LoginPsw = password;
    r.Online = online;
    return r;
}

class IrCutSimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"name=cam,kind=ipc,user=admin,password=1234,ircut=2",
                               "name=dark,kind=ipc,user=admin,password=1234,ircut=2"}))
            << qPrintable(sim.errorString());
        cache.AddDevice(new CIPCamera(CameraRecord(1, DEV_IPC, "cam", sim.httpPort("cam"), "1234", 1)));
        // Off line: never asked.
        cache.AddDevice(new CIPCamera(CameraRecord(2, DEV_IPC, "dark", sim.httpPort("dark"), "1234", 0)));
        target.task = &task;
    }

    int CameraMode(const char* name) { return sim.state(name).value("ircutmode").toInt(); }

    // Runs one timer step and lets the worker finish, answering its request on this thread.
    void TickAt(int hour, int minute) {
        now += 30000;
        time = QTime(hour, minute);
        timetable.OnTimer();
        const QDeadlineTimer guard(60000);  // only a hang ever reaches it
        while (task.IsRunning() && !guard.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(task.IsRunning());
    }

    SimDeviceProcess sim;
    TDeviceCache cache;
    RefreshTarget target{cache};
    IrCutTask task{[this] { PostMsg(&target, WM_IRCUT_REFRESH); }, 0};
    qint64 now = 0;
    QTime time;
    IrCutTimetable timetable{IrCutClock{[this] { return now; }, [this] { return time; }},
                             [this](int mode) { return task.StartIRcutTask(mode); }};
};

TEST_F(IrCutSimDeviceTest, SwitchesTheCameraAtTheNightWindowsEdges) {
    TaskConfig config;
    config.enabled = 1;
    config.startMinute = 18 * 60 + 30;
    config.stopMinute = 6 * 60;
    timetable.SetTaskConfig(config);

    TickAt(18, 29);  // day: mode 3
    EXPECT_EQ(CameraMode("cam"), 3);
    TickAt(18, 30);  // night begins
    EXPECT_EQ(CameraMode("cam"), 2);
    sim.requests("cam", true);
    TickAt(23, 59);  // no crossing, no repeat yet: nothing asked
    EXPECT_TRUE(sim.requests("cam").isEmpty());
    TickAt(6, 0);  // day again, after midnight
    EXPECT_EQ(CameraMode("cam"), 3);
    EXPECT_EQ(target.refreshes, 3);

    EXPECT_TRUE(sim.requests("dark").isEmpty());
    EXPECT_EQ(CameraMode("dark"), 2);
}

TEST_F(IrCutSimDeviceTest, ACameraInTheWantedModeGetsNoSetRequest) {
    sim.requests("cam", true);
    ASSERT_EQ(task.StartIRcutTask(2), 1);
    EXPECT_EQ(task.StartIRcutTask(3), 0);  // one worker at a time
    TickAt(12, 0);                          // timetable off: only waits for the worker
    const QJsonArray asked = sim.requests("cam");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject().value("request").toString(), "GET /ini.htm HTTP/1.1");
}

TEST_F(IrCutSimDeviceTest, WrongLoginLeavesTheCameraAlone) {
    cache.AddDevice(new CIPCamera(CameraRecord(3, DEV_IPC, "cam", sim.httpPort("cam"), "wrong", 1)));
    cache.RemoveDevice(cache.FindDevice(1));
    ASSERT_EQ(task.StartIRcutTask(3), 1);
    TickAt(12, 0);
    EXPECT_EQ(CameraMode("cam"), 2);
}

TEST_F(IrCutSimDeviceTest, ShutdownStopsAWaitingWorkerAndNoneStartsAfter) {
    IrCutTask waiting([] {}, 0);  // nobody ever answers its request
    ASSERT_EQ(waiting.StartIRcutTask(2), 1);
    waiting.Shutdown();
    EXPECT_EQ(waiting.StartIRcutTask(3), 0);
}

// A camera that takes the mode question and never answers, or answers a byte at a time just
// inside each read's time-out, holds up no shut-down: the read under way ends at once.
TEST(IrCutShutdownTest, EndsAReadStuckOnASilentOrDrippingCamera) {
    for (const auto mode : {StallingPeer::Mode::Silent, StallingPeer::Mode::Dripping}) {
        SCOPED_TRACE(mode == StallingPeer::Mode::Silent ? "silent" : "dripping");
        StallingPeer camera(mode);
        IrCutTask* worker = nullptr;
        IrCutTask task([&] { worker->SetTargets({{"cam", "127.0.0.1", camera.port(), "admin", "1234"}}); }, 0);
        worker = &task;
        ASSERT_EQ(task.StartIRcutTask(2), 1);
        const QDeadlineTimer guard(20000);  // only a test gone wrong meets it
        while (camera.stalled() == 0 && !guard.hasExpired()) QThread::msleep(10);
        ASSERT_EQ(camera.stalled(), 1);
        QElapsedTimer shutdown;
        shutdown.start();
        task.Shutdown();
        EXPECT_LT(shutdown.elapsed(), 2500);  // each read's own wait is 10 s
        EXPECT_FALSE(task.IsRunning());
    }
}

TEST(IrCutTargetsTest, OnlineDevicesAndChannelsWithTheirDevicesLogin) {
    TDeviceCache cache;
    auto* recorder = new CDVS(CameraRecord(10, DEV_DVS, "recorder", 8080, "rec-pw", 0));
    DeviceRecord channelRecord = CameraRecord(11, DEV_CHANNEL, "door", 0, "", 1);
    channelRecord.DevIP = "127.0.0.9";
    auto* channel = new CChannel(channelRecord);
    channel->SetParent(recorder);
    cache.AddDevice(recorder);
    cache.AddDevice(channel);
    cache.AddDevice(new CIPCamera(CameraRecord(12, DEV_IPC, "yard", 81, "yard-pw", 1)));
    const std::vector<DEVICE_INFO> targets = IrCutTask::CollectTargets(cache);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].name, "door");
    EXPECT_EQ(targets[0].ip, "127.0.0.1");
    EXPECT_EQ(targets[0].httpPort, 8080);
    EXPECT_EQ(targets[0].password, "rec-pw");
    EXPECT_EQ(targets[1].name, "yard");
    EXPECT_EQ(targets[1].httpPort, 81);
}

}  // namespace
