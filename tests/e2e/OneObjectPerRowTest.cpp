// One object per configured row, as the started program has it: the live tree builds the objects,
// and the restored layout, the tree's arming, the alarm handling, a double-click and the services
// that walk the registry all meet that one object. An operator with assigned devices meets only
// those, in the tree, the restored windows and the registry the services walk.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/TextTable.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/frame/MainFrameEventList.h"
#include "foundation/DbAccess.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "shell/ircut/IrCutTask.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"
#include "trees/TreeRules.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <atomic>

namespace {

QTreeWidgetItem* ItemNamed(QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

std::vector<int> AlarmTypes() {
    LogServer().Flush();
    std::vector<int> types;
    Recordset r = OpenRecordset(QStringLiteral("select AlarmType from Alarm order by ID"));
    for (; r.IsOpen() && !r.IsEOF(); r.MoveNext()) types.push_back(r.Field("AlarmType").toInt());
    return types;
}

qint64 InsertArea(const QString& name) {
    return ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"), {name});
}

// A recorder with one channel; of the maker's private model (3) its alarms come over its event
// channel.
qint64 InsertRecorder(qint64 area, const QString& name, const QString& ip, int rtspPort, int httpPort, int model) {
    return ExecuteInsert(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, HttpPort, nType,"
                                        " ChannelNum, DevModel, LoginName, LoginPsw) values (?,?,?,?,?,1,1,?,?,?)"),
                         {area, name, ip, rtspPort, httpPort, model, QStringLiteral("admin"), QStringLiteral("secret")});
}

qint64 InsertChannel(qint64 devId, const QString& name) {
    return ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                        " StreamType) values (?,1,?,1,1,1)"),
                         {devId, name});
}

// What an earlier session left as its layout: the channel in that window.
void InsertSavedWindow(int index, qint64 channelId) {
    ExecuteInsert(QStringLiteral("insert into WndMng (WndIndex, PreType, PreID) values (?, '0', ?)"),
                  {QString::number(index), channelId});
}

std::vector<CIDevice*> Registered(TDeviceCache& registry) {
    std::vector<CIDevice*> objects;
    registry.GetAllDevices(4, objects);
    return objects;
}

class OneObjectPerRowTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        ActionServer().SetClock(nullptr);
        ShownProgramFixture::TearDown();
    }

    // The first start's registration stands where the operator's earlier sessions were: it
    // enters the installation and the layout they left, and logs in as `user`.
    void Start(std::function<void()> installation, LoggedInUser user) {
        AppSeams seams = Seams();
        seams.runRegister = [this, installation, user] {
            ++registrations;
            if (installation) installation();
            ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                         " (?, 'x', ?, ?)"),
                          {user.name, user.userLevel, int(user.userRight)});
            CurrentUser() = user;
            return IDOK;
        };
        seams.runLogin = [this, user] {
            ++logins;
            CurrentUser() = user;
            return IDOK;
        };
        StartShown(seams);
    }
    TVelTree& Tree() { return view->RightPanel().DevicePanel().Tree(); }

    int WindowsShowing(CIDevice* channel) {
        int count = 0;
        for (int i = 0; i < 64; ++i)
            if (CVideoPViewDlg* window = Grid().GetWnd(i); window && window->CurrentChannel() == channel) ++count;
        return count;
    }

    int PlayingWindows() {
        int count = 0;
        for (int i = 0; i < 64; ++i)
            if (CVideoPViewDlg* window = Grid().GetWnd(i); window && window->IsPlaying()) ++count;
        return count;
    }

    // The operator's choice in the menu of a tree item (a right click on it).
    void TreeCommand(const QString& itemText, int menuText) {
        ASSERT_TRUE(OpenDevicePanel(view));
        QTreeWidgetItem* item = ItemNamed(Tree(), itemText);
        ASSERT_TRUE(item);
        if (item->parent()) {
            ASSERT_TRUE(Operator::ExpandItem(&Tree(), item->parent()));
        }
        ASSERT_TRUE(Operator::ChooseMenuItem([&] { Operator::RightClickItem(&Tree(), item); }, {GetLangText(menuText)}));
    }

    // A new alarm of that kind on the device's channel 1 (the repeat filter's clock moves on).
    void Raise(const char* kind, int on = 1) {
        if (on) alarmClock += 100000;  // 100 s on the worker's millisecond clock
        sim.get("yard", QStringLiteral("/sim/alarm?ch=1&kind=%1&on=%2").arg(kind).arg(on));
    }

    // A motion alarm, on and off, that may be dropped: it has passed once its state went on and
    // off in the main frame and the alarm worker has nothing left of it.
    void RaiseMotionAndLetItPass(CIDevice* channel) {
        const PendingAlarmUnits& units = frame->Parts().Find<AlarmHandler>()->Units();
        const int key = int(channel->GetUniqueID());
        Raise("motion");
        ASSERT_TRUE(WaitFor([&] { return units.IsPending(key); }));
        Raise("motion", 0);
        ASSERT_TRUE(WaitFor([&] { return !units.IsPending(key) && ActionServer().QueuedCount() == 0; }));
        WaitFor([] { return false; }, 300);  // the worker's last message reaches the frame
    }

    SimRtspProcess rtsp{1, "admin", "secret"};
    SimDeviceProcess sim;
    std::atomic<int64_t> alarmClock{0};
};

// The live tree's menu entries for a recorder.
constexpr int kArmText = 11114, kDisarmText = 11115;

const LoggedInUser kAdministrator{QStringLiteral("admin"), 1, 1, 0x7FFF};

}  // namespace

TEST_F(OneObjectPerRowTest, RestoredWindowTreeArmingAndAlarmsMeetTheOneChannel) {
    ASSERT_TRUE(rtsp.isReady());
    ASSERT_TRUE(sim.start({"name=yard,kind=nvr,channels=1,user=admin,password=secret"}))
        << sim.errorString().toStdString();
    ActionServer().SetClock([this] { return alarmClock.load(); });
    Start(
        [this] {
            const qint64 yard = InsertRecorder(InsertArea("Lobby"), "Yard", "127.0.0.1", rtsp.port(),
                                               sim.httpPort("yard"), MODEL_PRIVATE_IPC);
            InsertSavedWindow(1, InsertChannel(yard, "Yard gate"));
        },
        kAdministrator);
    ASSERT_TRUE(view);

    // The saved layout plays the tree's own channel object; the registry holds no other.
    CVideoPViewDlg* restored = Grid().GetWnd(1);
    ASSERT_TRUE(WaitFor([&] { return restored->IsPlaying() != 0; }));
    QTreeWidgetItem* channelItem = ItemNamed(Tree(), "Yard gate");
    ASSERT_TRUE(channelItem);
    CIDevice* channel = TBaseTree::ItemObject(channelItem);
    EXPECT_EQ(restored->CurrentChannel(), channel);
    EXPECT_EQ(Registered(*app->m_pDeviceCache).size(), 2u);  // the recorder and its channel
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));
    // The restored window's stream, which hears the channel's alarms while the recorder is not
    // armed, joins the recorder's event connection beside, in its own lane.
    ThreadReaper::Instance().WaitAll();

    // The restored window's alarms are acted on while the recorder is armed from the tree, and
    // only then.
    RaiseMotionAndLetItPass(channel);
    TreeCommand("Yard", kArmText);
    EXPECT_EQ(channel->GetParent()->IsDefence(), 1);
    Raise("videolost");
    ASSERT_TRUE(WaitFor([] { return AlarmTypes().size() == 1; }));
    TreeCommand("Yard", kDisarmText);
    RaiseMotionAndLetItPass(channel);
    TreeCommand("Yard", kArmText);
    Raise("alarmin");
    ASSERT_TRUE(WaitFor([] { return AlarmTypes().size() == 2; }));
    EXPECT_EQ(AlarmTypes(), (std::vector<int>{ALARM_VIDEO_LOST, ALARM_INPUT}));

    // The restored channel dragged from the tree onto another window moves there: one window,
    // one stream. (A double-click would first select the channel's own window with its click and
    // then switch the channel off there.)
    ASSERT_TRUE(Operator::DragItem(&Tree(), channelItem, Grid().GetWnd(0)));
    ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->CurrentChannel() == channel; }));
    EXPECT_EQ(WindowsShowing(channel), 1);
    EXPECT_EQ(PlayingWindows(), 1);

    // With the layout kept (the settings page's tick, saved), the next start brings the window
    // back with the one object again.
    SaveInSettingsPage(view, [](CDlgPath& page) { ASSERT_TRUE(Operator::Click(page.PreviewSaveCheck())); });
    ASSERT_EQ(app->m_sysConfig.PreviewWndSave, 1);
    ASSERT_TRUE(Operator::CloseWithTitleBar(frame));
    Close();
    Start(nullptr, kAdministrator);
    ASSERT_TRUE(view);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(logins, 1);
    ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->IsPlaying() != 0; }));
    CIDevice* again = TBaseTree::ItemObject(ItemNamed(Tree(), "Yard gate"));
    EXPECT_EQ(Grid().GetWnd(0)->CurrentChannel(), again);
    EXPECT_EQ(PlayingWindows(), 1);
    EXPECT_EQ(again->GetParent()->IsDefence(), 1);  // the arming was written to its row
    EXPECT_EQ(Registered(*app->m_pDeviceCache).size(), 2u);
}

TEST_F(OneObjectPerRowTest, AnOperatorReachesOnlyTheAssignedDevices) {
    ASSERT_TRUE(rtsp.isReady());
    qint64 gateChannel = 0, backChannel = 0;
    Start(
        [&] {
            const qint64 area = InsertArea("Lobby");
            const qint64 gate = InsertRecorder(area, "Gate", "127.0.0.1", rtsp.port(), 80, 0);
            const qint64 back = InsertRecorder(area, "Back", "127.0.0.2", rtsp.port(), 80, 0);
            gateChannel = InsertChannel(gate, "Gate 1");
            backChannel = InsertChannel(back, "Back 1");
            for (auto [kind, id] : {std::pair<int, qint64>{DEV_AREA, area}, {DEV_IPC, gate}})
                ExecuteInsert(QStringLiteral("insert into DeviceAssignInfo (UserID, DevType, DevID) values (2, ?, ?)"),
                              {kind, id});
            InsertSavedWindow(0, gateChannel);
            InsertSavedWindow(1, backChannel);
        },
        LoggedInUser{QStringLiteral("guard"), 2, 2, 0x7FFF});
    ASSERT_TRUE(view);

    EXPECT_TRUE(ItemNamed(Tree(), "Gate 1"));
    EXPECT_FALSE(ItemNamed(Tree(), "Back 1"));
    // The restored layout plays only what the operator may see.
    ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->CurrentChannel() != nullptr; }));
    EXPECT_EQ(Grid().GetWnd(0)->CurrentChannel(), app->m_pDeviceCache->FindChannel(int(gateChannel)));
    QApplication::processEvents();
    EXPECT_EQ(Grid().GetWnd(1)->CurrentChannel(), nullptr);
    EXPECT_EQ(app->m_pDeviceCache->FindChannel(int(backChannel)), nullptr);

    // The reachability check and the IR-cut task walk the registry: the hidden device is not in it.
    const std::vector<CIDevice*> objects = Registered(*app->m_pDeviceCache);
    EXPECT_EQ(objects.size(), 2u);
    for (CIDevice* object : objects) {
        EXPECT_EQ(object->GetIP(), "127.0.0.1") << object->GetName().toStdString();
        object->SetOnline(1);
    }
    for (const DEVICE_INFO& target : IrCutTask::CollectTargets(*app->m_pDeviceCache))
        EXPECT_EQ(target.ip, "127.0.0.1");
}
