// The reachability check: the choice of the next target as a table, a camera that stops
// answering going off line in the tree (with its off-line sound) and coming back, in ascending
// identifier order, and the program's own echo to the loopback address, with and without ICMP.
#include "common/IcmpSockets.h"
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/Messages.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/devicelink/ReachabilityCheck.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"
#include "trees/TreeRules.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtWidgets/QTreeWidgetItem>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// Stands in for the main frame: hands WM_PING_RESULT to the check, as the dispatch does.
class FrameStandIn : public QObject, public MessageTarget {
public:
    ReachabilityCheck* check = nullptr;
    int results = 0;
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
    LPARAM OnMessage(const MsgEvent& msg) override {
        if (msg.message() != WM_PING_RESULT || !check) return 0;
        ++results;
        check->OnPingResult(msg.wParam() == 1);
        return 0;
    }
};

class SoundRecorder : public AlarmOutputs {
public:
    std::vector<std::pair<std::string, int>> sounds;
    void PlayAlarmSound(const std::string& file, int seconds) override { sounds.emplace_back(file, seconds); }
};

// Echo answers from the addresses not marked down; remembers what was asked, in order.
class FakeNetwork {
public:
    bool Echo(const std::string& address) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_asked.push_back(address);
        m_released.wait(lock, [&] { return address != m_held; });
        return !m_down.count(address);
    }
    // The echo to this address waits until Release.
    void Hold(const std::string& address) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = address;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.clear();
        m_released.notify_all();
    }
    void SetDown(const std::string& address, bool down) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (down) m_down.insert(address);
        else m_down.erase(address);
    }
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_asked;
    }
    size_t AskedCount() { return Asked().size(); }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    std::string m_held;
    std::set<std::string> m_down;
    std::vector<std::string> m_asked;
};

CIPCamera* Camera(uint32_t id, const char* ip, QTreeWidget& tree) {
    DeviceRecord row;
    row.UniqueID = id;
    row.nType = DEV_IPC;
    row.DevIP = QString::fromLatin1(ip);
    row.Online = 1;
    auto* camera = new CIPCamera(row);
    auto* item = new QTreeWidgetItem(&tree, {QString::fromLatin1(ip)});
    camera->SetTreeItem(item);
    return camera;
}

}  // namespace

TEST(ReachabilityCheck, AnObjectIsDueOnceTheIntervalHasPassedSinceItsLastCheck) {
    struct Case {
        const char* name;
        uint32_t lastCheck, now;
        bool due;
    } cases[] = {
        {"never checked", 0, 1000, true},
        {"checked too recently", 5000, 44000, false},
        {"exactly the interval counts as due", 30000, 70000, true},
        {"the tick wrapped: 0x1000 before the wrap and 0x9000 after it", 0xFFFFF000u, 0x9000, true},
        {"the tick wrapped, not yet due", 0xFFFFF000u, 0x8000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ReachabilityCheck::IsDue(c.lastCheck, 40000, c.now), c.due) << c.name;
    EXPECT_FALSE(ReachabilityCheck::IsDue(0xFFFFF000u, 41000, 0x9000));
}

// Each answer picks the next due object above the current one. With 3,000 recorders of four
// channels, an answer's cost is the objects it passes on the way, never the whole registry.
TEST(ReachabilityCheck, TheNextTargetIsFoundFromTheCurrentOnesPlace) {
    constexpr uint32_t kObjects = 12000;
    TDeviceCache cache;
    SetGlobalDeviceCache(&cache);
    std::vector<CIPCamera*> objects;
    for (uint32_t id = 1; id <= kObjects; ++id) {
        DeviceRecord row;
        row.UniqueID = id * 10;
        row.nType = DEV_IPC;
        row.DevIP = QStringLiteral("127.0.0.1");
        objects.push_back(new CIPCamera(row));
        cache.AddDevice(objects.back());
    }
    struct Case {
        const char* name;
        uint32_t current;
        std::vector<uint32_t> checkedRecently;
        uint32_t expected;  // 0: none due, the pass ends
        int passed;         // objects the walk looks at
    } cases[] = {
        {"the start of a pass", 0, {}, 10, 1},
        {"the one above the current", 5000, {}, 5010, 1},
        {"objects checked too recently are passed", 5000, {5010, 5020}, 5030, 3},
        {"the current one's place, deleted or not", 5005, {}, 5010, 1},
        {"past the last: the pass ends", kObjects * 10, {}, 0, 0},
        {"every object above checked too recently", kObjects * 10 - 30, {kObjects * 10 - 20, kObjects * 10 - 10, kObjects * 10}, 0, 3},
    };
    const uint32_t now = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CIPCamera* object : objects) object->SetLastCheckTick(0);
        for (uint32_t id : c.checkedRecently) cache.FindDevice(id)->SetLastCheckTick(now - 1000);
        int passed = 0;
        CIDevice* next = cache.FindFirstAfter(c.current, [&](CIDevice& object) {
            ++passed;
            return ReachabilityCheck::IsDue(object.GetLastCheckTick(), 40000, now);
        });
        EXPECT_EQ(next ? next->GetUniqueID() : 0u, c.expected);
        EXPECT_EQ(passed, c.passed);
    }

    // The check itself walks the registry in that order, one answer after another.
    for (CIPCamera* object : objects) object->SetLastCheckTick(0);
    FrameStandIn frame;
    ReachabilityCheck::Options options;
    options.echo = [](const std::string&, int) { return true; };
    options.tickMs = [&] { return now; };
    options.intervalSeconds = [] { return 40; };
    ReachabilityCheck check(&frame, options);  // not started: the answers come from here
    cache.FindDevice(30)->SetLastCheckTick(now - 1000);
    std::vector<uint32_t> targets;
    for (int answer = 0; answer < 4; ++answer) {
        check.OnPingResult(true);
        targets.push_back(check.TargetId());
    }
    EXPECT_EQ(targets, (std::vector<uint32_t>{10, 20, 40, 50}));
    SetGlobalDeviceCache(nullptr);
}

TEST(ReachabilityCheck, ACameraThatStopsAnsweringGoesOffLineAndComesBack) {
    TDeviceCache cache;
    SetGlobalDeviceCache(&cache);
    TVelTree tree;
    g_pDeviceTree = &tree;
    SoundRecorder sounds;
    SetAlarmOutputs(&sounds);

    CIPCamera* first = Camera(3, "127.0.0.3", tree);
    CIPCamera* quiet = Camera(5, "127.0.0.5", tree);
    quiet->SetProcOffline(1);
    quiet->SetSoundFile(QStringLiteral("/snd/offline.wav"));
    quiet->SetRingTime(12);
    CIPCamera* last = Camera(9, "127.0.0.9", tree);
    for (CIPCamera* c : {last, first, quiet}) cache.AddDevice(c);

    FakeNetwork network;
    std::atomic<uint32_t> tick{100000};
    FrameStandIn frame;
    ReachabilityCheck::Options options;
    options.echo = [&](const std::string& a, int) { return network.Echo(a); };
    options.tickMs = [&] { return tick.load(); };
    options.intervalSeconds = [] { return 40; };
    options.idleRestMs = 5;
    {
        ReachabilityCheck check(&frame, options);
        check.Start();
        frame.check = &check;
        struct ReleaseOnExit {
            FakeNetwork& network;
            ~ReleaseOnExit() { network.Release(); }
        } releaseBeforeJoin{network};
        // The first pass visits each camera once, lowest identifier first, then rests.
        ASSERT_TRUE(WaitFor([&] { return network.AskedCount() == 3 && check.TargetId() == 0; }));
        const std::vector<std::string> order = {"127.0.0.3", "127.0.0.5", "127.0.0.9"};
        EXPECT_EQ(network.Asked(), order);
        const int restsBefore = frame.results;
        ASSERT_TRUE(WaitFor([&] { return frame.results > restsBefore + 3; }));
        EXPECT_EQ(network.AskedCount(), 3u);  // nothing is due again before the interval

        network.SetDown("127.0.0.5", true);
        tick += 40000;
        ASSERT_TRUE(WaitFor([&] { return network.AskedCount() == 6 && check.TargetId() == 0; }));
        EXPECT_EQ(quiet->IsOnline(), 0);
        EXPECT_EQ(TBaseTree::ItemImage(quiet->GetTreeItem()), ICON_CAMERA_OFFLINE);
        EXPECT_EQ(first->IsOnline(), 1);
        ASSERT_EQ(sounds.sounds.size(), 1u);
        EXPECT_EQ(sounds.sounds[0], std::make_pair(std::string("/snd/offline.wav"), 12));

        network.SetDown("127.0.0.5", false);
        tick += 40000;
        ASSERT_TRUE(WaitFor([&] { return network.AskedCount() == 9 && check.TargetId() == 0; }));
        EXPECT_EQ(quiet->IsOnline(), 1);
        EXPECT_EQ(TBaseTree::ItemImage(quiet->GetTreeItem()), ICON_DEVICE);
        EXPECT_EQ(sounds.sounds.size(), 1u);

        // A target deleted while it is being pinged updates nothing; the round goes on.
        network.Hold("127.0.0.9");
        tick += 40000;
        ASSERT_TRUE(WaitFor([&] { return network.AskedCount() == 12; }));
        cache.RemoveDevice(last);
        network.Release();
        ASSERT_TRUE(WaitFor([&] { return check.TargetId() == 0; }));
        EXPECT_EQ(sounds.sounds.size(), 1u);
    }  // the thread is joined here
    frame.check = nullptr;
    SetAlarmOutputs(nullptr);
    g_pDeviceTree = nullptr;
    SetGlobalDeviceCache(nullptr);
}

TEST(ReachabilityCheck, WithAnEmptyRegistryOnlyRestsAndReports) {
    TDeviceCache cache;
    SetGlobalDeviceCache(&cache);
    FrameStandIn frame;
    int echoes = 0;
    ReachabilityCheck::Options options;
    options.echo = [&](const std::string&, int) { return ++echoes > 0; };
    options.intervalSeconds = [] { return 40; };
    options.idleRestMs = 5;
    {
        ReachabilityCheck check(&frame, options);
        check.Start();
        frame.check = &check;
        ASSERT_TRUE(WaitFor([&] { return frame.results >= 3; }));
        EXPECT_EQ(check.TargetId(), 0u);
    }
    EXPECT_EQ(echoes, 0);
    SetGlobalDeviceCache(nullptr);
}

// The program's own echo, through the check, brings a camera that answers on line: over ICMP where
// this process may send it, else by a TCP connection to the camera's port.
void ExpectTheProgramsEchoBringsTheCameraOnLine(const char* address, int port) {
    TDeviceCache cache;
    SetGlobalDeviceCache(&cache);
    QTreeWidget items;
    CIPCamera* camera = Camera(7, address, items);
    camera->SetPort(port);
    camera->SetOnline(0);
    cache.AddDevice(camera);
    FrameStandIn frame;
    ReachabilityCheck::Options options;  // the program's own echo
    options.intervalSeconds = [] { return 40; };
    options.idleRestMs = 5;
    {
        ReachabilityCheck check(&frame, options);
        check.Start();
        frame.check = &check;
        EXPECT_TRUE(WaitFor([&] { return camera->IsOnline() == 1; }));
    }
    SetGlobalDeviceCache(nullptr);
}

TEST(ReachabilityCheck, TheProgramsOwnEchoFindsTheLoopbackCameraWithOrWithoutIcmp) {
    QTcpServer camera;
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost));
    EXPECT_TRUE(ReachabilityCheck::SystemEcho("127.0.0.1", camera.serverPort()));
    EXPECT_FALSE(ReachabilityCheck::SystemEcho("", camera.serverPort()));  // an address that cannot be resolved
    ExpectTheProgramsEchoBringsTheCameraOnLine("127.0.0.1", camera.serverPort());
}

// A user outside net.ipv4.ping_group_range (a container's default) may open no ICMP socket. The
// simulated device still shows on line. Run as root, the test runs itself again as "nobody".
TEST(ReachabilityCheck, ANonRootUserWithoutIcmpSeesTheSimulatorOnLine) {
    const QByteArray childPort = qgetenv("VANTREL_UNPRIVILEGED_SIM_PORT");
    if (!childPort.isEmpty() || geteuid() != 0) {
        if (CanOpenIcmpSocket()) GTEST_SKIP() << "this user may send ICMP here (ping_group_range admits it)";
        SimDeviceProcess ownSim;
        quint16 port = childPort.toUShort();
        if (port == 0) {
            ASSERT_TRUE(ownSim.start({"name=cam,kind=ipc"})) << ownSim.errorString().toStdString();
            port = ownSim.httpPort("cam");
        }
        ExpectTheProgramsEchoBringsTheCameraOnLine("127.0.0.1", port);
        return;
    }
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=cam,kind=ipc"})) << sim.errorString().toStdString();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTREL_UNPRIVILEGED_SIM_PORT", QString::number(sim.httpPort("cam")));
    environment.insert("HOME", QDir::tempPath());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                            QFileInfo("/proc/self/exe").canonicalFilePath(),
                            "--gtest_filter=ReachabilityCheck.ANonRootUserWithoutIcmpSeesTheSimulatorOnLine"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.contains("[  SKIPPED ] 1 test")) GTEST_SKIP() << "\"nobody\" may send ICMP here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
