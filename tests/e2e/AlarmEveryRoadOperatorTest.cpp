// Alarms from every kind of device an operator adds, in the started program: the simulator added
// three ways through the device manager (a DVR by hand, an IP camera, the maker's NVR), each
// armed on its device page and its channel given plan 1 for motion on the channel page, plan 1
// set to record and pop the video up in the alarm plans dialog. With the channel shown, motion
// shows a row in the alarm list, a notice, the pop-up and an AVI, and an alarm input lists; with
// every window closed motion still does all of that; a disarmed device's connection closes and
// its alarms change nothing. Each armed device keeps one event connection on the simulator,
// whatever is open.
#include "common/MediaFileFacts.h"
#include "common/OperatorActions.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/CAreaAddDlg.h"
#include "config/CChannelInfoDlg.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TServerInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TLogServer.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/Drives.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TDlgBottomTool.h"
#include "trees/TVelTree.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <atomic>

namespace {

using namespace Operator;

// Each alarm recording takes the plan's 5 s; the limit only keeps a broken build from hanging.
constexpr int kLimitMs = 60000;

struct Road {
    const char* name;  // the device's name in the program
    const char* sim;   // the simulated device that plays it
    int type;          // its entry in the add dialog's type list
    SimRtspProcess* media;
};

class AlarmEveryRoadOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        noticeWatch.stop();
        ActionServer().SetClock(nullptr);
        ShownProgramFixture::TearDown();
    }

    // The notification pop-up's messages as they show, kept from the last Raise on.
    void WatchNotices() {
        QObject::connect(&noticeWatch, &QTimer::timeout, [this] {
            const CDlgInfo* info = frame ? frame->DlgInfo() : nullptr;
            if (info && info->isVisible() && (notices.isEmpty() || notices.last() != info->Message()))
                notices << info->Message();
        });
        noticeWatch.start(10);
    }
    // The notices of alarm recordings started on the road's channel, as the operation log keeps
    // them, and whether a notice naming the device showed since the last Raise (a later notice
    // may replace the recording's at once).
    int RecordingNotices(const Road& road) {
        CIDevice* channel = ChannelOf(road);
        const DeviceTag device = DeviceTag::Of(channel);
        // The notice names the channel too, so channels of one recorder are told apart.
        const QString started = QStringLiteral("Channel alarm recording started %1(%2_%3) %4")
                                    .arg(device.name, device.address, QString::number(device.port), channel->GetName());
        return GetRecordCount(QStringLiteral("select ID from Log where DETAIL = ?"), {started});
    }
    bool Noticed(const Road& road) {
        for (const QString& notice : notices)
            if (notice.contains(QString::fromUtf8(road.name))) return true;
        return false;
    }

    // The add dialog filled in as an operator does: type, fields, the proposed connection mode, OK.
    static void AddDevice(TDeviceMngDlg& manager, const Road& road, quint16 httpPort) {
        ASSERT_TRUE(InDialog<TAddServerDlg>([&] { Click(manager.Button(DeviceMng::kManualAdd)); },
                                            [&](TAddServerDlg& add) {
                                                const TAddServerDlg::Fields& f = add.Controls();
                                                ASSERT_TRUE(ChooseComboEntry(f.deviceType, f.deviceType->itemText(road.type)));
                                                ASSERT_TRUE(TypeInto(f.name, road.name));
                                                ASSERT_TRUE(TypeInto(f.address, "127.0.0.1"));
                                                ASSERT_TRUE(TypeInto(f.devicePort, QString::number(road.media->port())));
                                                ASSERT_TRUE(TypeInto(f.httpPort, QString::number(httpPort)));
                                                ASSERT_TRUE(TypeInto(f.userName, "admin"));
                                                ASSERT_TRUE(TypeInto(f.password, "admin"));
                                                ASSERT_TRUE(TypeInto(f.channelCount, "1"));
                                                Click(f.ok);
                                            }));
    }
    // The device's page: the arming box set as wanted, then Save.
    void SetArmed(TDeviceMngDlg& manager, const Road& road, bool armed) {
        ClickItemNamed(manager.Tree(), road.name);
        const TServerInfoDlg::Fields& page = manager.DevicePage()->Controls();
        // The box is wider than its text: the operator clicks the box itself.
        if (page.arming->isChecked() != armed) {
            ASSERT_TRUE(Click(page.arming, QPoint(page.arming->height() / 2, page.arming->height() / 2)));
        }
        ASSERT_EQ(page.arming->isChecked(), armed) << road.name;
        const size_t shown = boxes.size();
        ASSERT_TRUE(Click(page.save));
        for (size_t i = shown; i < boxes.size(); ++i)
            ADD_FAILURE() << road.name << ": " << boxes[i].message.toStdString();
        EXPECT_EQ(GetRecordCount(QStringLiteral("select DevID from DevMng where ServerName = ? and IsDefence = ?"),
                                 {QString::fromUtf8(road.name), armed ? 1 : 0}),
                  1)
            << road.name;
    }
    // The channel's page: the motion plan that the page stores as plan 1 (the list's second
    // entry: the page keeps the entry's position), then Modify.
    static void GiveMotionPlan(TDeviceMngDlg& manager, const Road& road) {
        QTreeWidgetItem* device = ItemNamed(manager.Tree(), road.name);
        ASSERT_TRUE(device && ExpandItem(manager.Tree(), device) && device->childCount() == 1);
        ASSERT_TRUE(ClickItem(manager.Tree(), device->child(0)));
        const CChannelInfoDlg::Fields& page = manager.ChannelPage()->Controls();
        QComboBox* motion = page.plans[CChannelInfoDlg::PLAN_MOTION];
        ASSERT_TRUE(ChooseComboEntry(motion, motion->itemText(1)));
        ASSERT_TRUE(Click(page.modify));
    }

    CIDevice* ChannelOf(const Road& road) {
        QTreeWidgetItem* item = ItemNamed(g_pDeviceTree, road.name);
        return item && item->childCount() == 1 ? TBaseTree::ItemObject(item->child(0)) : nullptr;
    }
    QString Tag(const Road& road) const {
        return QStringLiteral("%1(127.0.0.1_%2)").arg(road.name).arg(road.media->port());
    }
    // The rows of the alarm list (showing all kinds) that name the road's device (a motion row
    // names channel "ch01", an alarm input "ch001").
    int Listed(const Road& road) {
        const AlarmListModel& rows = AlarmList()->Rows();
        const QString source = QStringLiteral("127.0.0.1_%1_ch").arg(road.media->port());
        int listed = 0;
        for (int row = 0; row < rows.RowCount(); ++row)
            listed += rows.Text(row, AlarmListModel::Source).startsWith(source);
        return listed;
    }
    // The Alarm rows of the device, of one kind.
    int Rows(const Road& road, int type) {
        LogServer().Flush();
        return GetRecordCount(QStringLiteral("select ID from Alarm where AlarmType = ? and DETAIL = ?"),
                              {type, Tag(road) + "_ch01"});
    }
    QStringList AlarmFiles(const Road& road) {
        QStringList files;
        QDirIterator it(DriveFolder('C') + "/VOV/Record/Alarm/" + Tag(road), {"*.avi"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        return files;
    }
    int EventClients(const Road& road) {
        return QJsonDocument::fromJson(sim.get(road.sim, "/sim/events")).object().value("clients").toInt();
    }
    // A new alarm for the repeat filter each time: the worker's clock moves 100 s on, and
    // stands still while the device reports the alarm's end (a repeat then, left alone).
    void Raise(const Road& road, const char* kind) {
        alarmClock += 100000;
        notices.clear();
        ASSERT_EQ(sim.get(road.sim, QStringLiteral("/sim/alarm?ch=1&kind=%1&on=1").arg(kind)), "OK\n");
        ASSERT_EQ(sim.get(road.sim, QStringLiteral("/sim/alarm?ch=1&kind=%1&on=0").arg(kind)), "OK\n");
    }
    // Every alarm recording ended, each last file of the plan's 5 s.
    void ExpectRecordingsEnded(const Road* roads, int count) {
        for (int i = 0; i < count; ++i) {
            CIDevice* channel = ChannelOf(roads[i]);
            EXPECT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, kLimitMs)) << roads[i].name;
            WaitFilesClosed();  // the clock may have ended it before its last picture did
            const QStringList files = AlarmFiles(roads[i]);
            ASSERT_FALSE(files.isEmpty()) << roads[i].name;
            EXPECT_NEAR(ReadMediaFile(files.last()).seconds, 5.0, 1.5) << files.last().toStdString();
        }
    }
    // Every alarm pop-up closed with its title bar's close button.
    void ClosePopups() {
        AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) {
            CMapVideoDlg* window = popups.Window(i);
            if (!window->IsInUse()) continue;
            ASSERT_TRUE(CloseWithTitleBar(window)) << i;
            ASSERT_TRUE(WaitFor([&] { return !window->IsInUse(); })) << i;
        }
    }
    TAlarmRecordDlg* AlarmList() { return qobject_cast<TAlarmRecordDlg*>(view->TopBar().AlarmList()); }
    bool PopupShows(const Road& road) {
        AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) {
            CMapVideoDlg* window = popups.Window(i);
            if (window->IsInUse() && window->isVisible() && window->windowTitle().startsWith(road.name) &&
                !window->VideoArea()->currentFrame().isNull())
                return true;
        }
        return false;
    }

    SimRtspProcess dvrMedia{1, "admin", "admin"};
    SimRtspProcess cameraMedia{1, "admin", "admin"};
    SimRtspProcess nvrMedia{1, "admin", "admin"};
    SimDeviceProcess sim;
    std::atomic<int64_t> alarmClock{1000000};
    QTimer noticeWatch;
    QStringList notices;
};

}  // namespace

TEST_F(AlarmEveryRoadOperatorTest, EveryAddedDeviceListsRecordsAndPopsUpItsAlarmsWhileArmed) {
    ASSERT_TRUE(dvrMedia.isReady() && cameraMedia.isReady() && nvrMedia.isReady());
    ASSERT_TRUE(sim.start({"name=dvr,kind=nvr,channels=1,http=0,user=admin,password=admin",
                           "name=cam,kind=ipc,channels=1,http=0,user=admin,password=admin",
                           "name=nvr,kind=nvr,channels=1,http=0,user=admin,password=admin"}))
        << sim.errorString().toStdString();
    const Road roads[] = {{"Door DVR", "dvr", 0, &dvrMedia},
                          {"Yard camera", "cam", 1, &cameraMedia},
                          {"Hall NVR", "nvr", 2, &nvrMedia}};
    constexpr int kRoads = 3;
    StartShown(Seams());
    ASSERT_TRUE(view && g_pDeviceTree && AlarmList());
    ActionServer().SetClock([this] { return alarmClock.load(); });
    WatchNotices();

    // Plan 1 records 5 s and pops the video up.
    AlarmPlanChoice plan;
    plan.record = true;
    plan.recordSeconds = QStringLiteral("5");
    plan.popup = true;
    ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(view, plan));

    InDeviceManager(view, [&](TDeviceMngDlg& m) {
        ASSERT_TRUE(InDialog<CAreaAddDlg>([&] { Click(m.Button(DeviceMng::kAddArea)); },
                                          [&](CAreaAddDlg& area) {
                                              ASSERT_TRUE(TypeInto(area.NameEdit(), "Site"));
                                              ClickButton(&area, GetLangText(10293));
                                          }));
        for (const Road& road : roads) {
            ClickItemNamed(m.Tree(), "Site");
            ASSERT_NO_FATAL_FAILURE(AddDevice(m, road, sim.httpPort(road.sim)));
            ASSERT_NO_FATAL_FAILURE(SetArmed(m, road, true));
            ASSERT_NO_FATAL_FAILURE(GiveMotionPlan(m, road));
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    for (const Road& road : roads) {
        CIDevice* channel = ChannelOf(road);
        ASSERT_TRUE(channel && channel->GetParent()) << road.name;
        EXPECT_EQ(channel->GetParent()->IsDefence(), 1) << road.name;
        EXPECT_EQ(channel->GetTriggerID(0), 1) << road.name;
        // Armed with nothing open: the device is heard over one connection.
        EXPECT_TRUE(WaitFor([&] { return EventClients(road) == 1; })) << road.name;
        EXPECT_EQ(channel->IsConnected(), 0) << road.name;
    }

    // Each channel shown in a window: motion lists, records and pops the video up; an alarm
    // input (the channel has no plan for it) lists. The window's stream shares the connection.
    int window = 0;
    for (const Road& road : roads) {
        WatchInWindow(view, road.name, window);
        CVideoPViewDlg* shown = Grid().GetWnd(window++);
        ASSERT_EQ(shown->CurrentChannel(), ChannelOf(road)) << road.name;
        ASSERT_TRUE(WaitFor([&] { return !shown->VideoArea()->currentFrame().isNull(); }, kLimitMs)) << road.name;
        ASSERT_NO_FATAL_FAILURE(Raise(road, "motion"));
        EXPECT_TRUE(WaitFor([&] { return Rows(road, ALARM_MOTION) == 1 && Listed(road) == 1; }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return PopupShows(road); }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return AlarmFiles(road).size() == 1; }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return RecordingNotices(road) == 1 && Noticed(road); }, kLimitMs)) << road.name;
        ASSERT_NO_FATAL_FAILURE(Raise(road, "alarmin"));
        EXPECT_TRUE(WaitFor([&] { return Rows(road, ALARM_INPUT) == 1 && Listed(road) == 2; }, kLimitMs)) << road.name;
        EXPECT_EQ(EventClients(road), 1) << road.name;
    }
    EXPECT_TRUE(WaitFor([&] { return AlarmList()->Store().Size() == 2 * kRoads; }));
    ASSERT_NO_FATAL_FAILURE(ExpectRecordingsEnded(roads, kRoads));

    // Every window closed (the pop-ups with their title bars, the grid's with their close
    // buttons): motion still lists, pops up and records, over a stream that opens for the
    // recording and closes with it.
    ASSERT_NO_FATAL_FAILURE(ClosePopups());
    for (int i = 0; i < kRoads; ++i) {
        CVideoPViewDlg* shown = Grid().GetWnd(i);
        ASSERT_TRUE(Click(shown));
        ASSERT_TRUE(Click(shown->Button(IDC_PREVIEW_CLOSE)));
        EXPECT_EQ(ChannelOf(roads[i])->IsConnected(), 0) << roads[i].name;
    }
    for (const Road& road : roads) {
        ASSERT_NO_FATAL_FAILURE(Raise(road, "motion"));
        EXPECT_TRUE(WaitFor([&] { return Rows(road, ALARM_MOTION) == 2 && Listed(road) == 3; }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return AlarmFiles(road).size() == 2; }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return RecordingNotices(road) == 2 && Noticed(road); }, kLimitMs)) << road.name;
        EXPECT_TRUE(WaitFor([&] { return PopupShows(road); }, kLimitMs)) << road.name;
        EXPECT_EQ(EventClients(road), 1) << road.name;
    }
    EXPECT_TRUE(WaitFor([&] { return AlarmList()->Store().Size() == 3 * kRoads; }));
    ASSERT_NO_FATAL_FAILURE(ExpectRecordingsEnded(roads, kRoads));
    for (const Road& road : roads)
        EXPECT_TRUE(WaitFor([&] { return ChannelOf(road)->IsConnected() == 0; })) << road.name;

    // Disarmed on its page, the DVR lets its connection go (no window shows it); its motion
    // changes nothing, while the camera's, raised after it, is acted on.
    ASSERT_NO_FATAL_FAILURE(ClosePopups());
    InDeviceManager(view, [&](TDeviceMngDlg& m) { ASSERT_NO_FATAL_FAILURE(SetArmed(m, roads[0], false)); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ChannelOf(roads[0])->GetParent()->IsDefence(), 0);
    ASSERT_TRUE(WaitFor([&] { return EventClients(roads[0]) == 0; }));
    ASSERT_NO_FATAL_FAILURE(Raise(roads[0], "motion"));
    ASSERT_NO_FATAL_FAILURE(Raise(roads[1], "alarmin"));
    ASSERT_TRUE(WaitFor([&] { return Rows(roads[1], ALARM_INPUT) == 2; }, kLimitMs));
    EXPECT_EQ(Rows(roads[0], ALARM_MOTION), 2);
    EXPECT_EQ(AlarmFiles(roads[0]).size(), 2);
    EXPECT_EQ(ChannelOf(roads[0])->IsConnected(), 0);
    EXPECT_EQ(EventClients(roads[1]), 1);
    EXPECT_EQ(EventClients(roads[2]), 1);
}
