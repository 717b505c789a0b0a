// One recording per channel, whatever the windows do: a camera's channel on a week-long recording
// plan goes through the roads an operator takes (a window opened and closed, the tour on and
// off, the plan ticked off while it plays, the window closed after that, the channel page saved,
// the device deleted), and after every step one truth holds, seen from outside the program:
// the record files growing on disk are the ones "Recording management" lists and the windows
// and the device tree mark, at most one, and the simulated camera serves exactly the streams of
// the shown window and of the recording. The window plays the sub stream, the recording takes
// the main stream.
// Where windows share the recording's stream (all play the main stream), the roads that reopen
// or share it (pages saved with a wrong and a right password, an alarm pop-up beside the grid
// window, midnight, a transfer server, a recording started by hand, a tour) keep the same truth,
// every window showing the channel shows moving pictures, and the camera serves one stream for
// all who hold it.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "common/ShownMessageBoxes.h"
#include "config/CChannelInfoDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TServerInfoDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/Drives.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "shell/frame/TDlgBottomTool.h"
#include "Style/CPngButton.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TreeRules.h"
#include "trees/TVelTree.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>
#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using namespace Operator;

QMap<QString, qint64> NormalRecordSizes() {
    QMap<QString, qint64> sizes;
    const QString folder = DriveFolder('C') + QStringLiteral("/VOV/Record/Normal");
    for (QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        sizes[file] = QFileInfo(file).size();
    }
    return sizes;
}

// What an operator sees of the recording, and what the camera and the disk see of it.
struct Seen {
    QStringList growing;  // record files that grew over a few seconds
    int listed = -1;      // rows of "Recording management"
    int marked = 0;       // grid windows showing the record mark
    bool treeMarked = false;  // the device panel's tree shows the channel's record mark
    int mainClients = -1;  // the camera's main stream (the record stream)
    int subClients = -1;   // its sub stream (the window's)
};

class RecordingOwnerOperatorTest : public ShownProgramFixture {
protected:
    // The camera "Yard camera" with its channel "Gate", playing its sub stream (1) or, as the
    // recording does, its main stream (0). Schedule 2 covers the whole week; group 1 holds the
    // channel for the tour.
    // extraDevice: columns the camera's row has besides (or in place of) these; alsoWrite: rows
    // written after the usual ones.
    void Start(int windowStream = 1, const ColumnValues& extraDevice = {}, const ColumnValues& extraChannel = {},
               const AlsoWriteRows& alsoWrite = {}) {
        AppSeams seams = Seams();
        ColumnValues device = {{"ServerName", "Yard camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtsp.port()},
                               {"HttpPort", 80}, {"nType", int(DEV_IPC)}, {"ChannelNum", 1}, {"LoginName", "admin"},
                               {"LoginPsw", "admin"}};
        ColumnValues gate = {{"ChNo", 1}, {"ChName", "Gate"}, {"ChnLinkType", 3}, {"ProtocolType", 1},
                             {"StreamType", windowStream}, {"RecScheduleID", 0}};
        auto merge = [](ColumnValues& row, const ColumnValues& extra) {
            for (const auto& [column, value] : extra) {
                auto it = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == column; });
                if (it != row.end()) it->second = value;
                else row.emplace_back(column, value);
            }
        };
        merge(device, extraDevice);
        merge(gate, extraChannel);
        EnterAtFirstRegistration(seams, {QStringLiteral("Yard"), device, {gate}},
                                 [alsoWrite](const EnteredDeviceIds& ids) {
                                     ASSERT_TRUE(RecordWholeWeek(2));
                                     ASSERT_GT(ExecuteInsert(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID,"
                                                                            " GroupSeq, UserID) values (1,?,?,0,1)"),
                                                             {ids.channels.front(), ids.device}),
                                               0);
                                     // A group with a channel takes part in the tour.
                                     ASSERT_TRUE(ExecuteSQL(QStringLiteral("update GroupInfo set Circle = 1 where ID = 1")));
                                     if (alsoWrite) alsoWrite(ids);
                                 });
        StartShown(seams);
        ASSERT_TRUE(view);
        channel = ChannelNamed(QStringLiteral("Gate"));
        ASSERT_TRUE(channel);
    }

    // The schedule editor's schedule 2, its recording-plan button, the channel's box clicked, OK.
    void ClickChannelInRecordingPlan() {
        InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [&](TTimeScheduleDlg& editor) {
            QTreeWidget* list = editor.List();
            ASSERT_GE(list->topLevelItemCount(), 2);
            ASSERT_TRUE(ClickItem(list, list->topLevelItem(1)));
            ASSERT_NO_FATAL_FAILURE(ClickInRecordingPlan(editor, channel));
        });
    }
    void CloseWindow(int index) {
        CVideoPViewDlg* window = Grid().GetWnd(index);
        ASSERT_TRUE(Click(window));
        ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_CLOSE)));
        ASSERT_FALSE(window->IsPlaying());
    }
    bool ChoosePreviewMode(int textId) {
        return ChooseMenuItem([&] { Click(view->PreviewBar().Button(PreviewTool::kPreviewMode)); }, {GetLangText(textId)});
    }
    // The channel page of the device manager, its name changed and saved.
    void SaveChannelPage(const QString& name) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), channel->GetName());
            ASSERT_TRUE(manager.ChannelPage()->isVisible());
            ASSERT_TRUE(TypeInto(manager.ChannelPage()->Controls().name, name));
            Click(manager.ChannelPage()->Controls().modify);
        });
    }
    void DeleteDevice() {
        ShownMessageBoxes shownBoxes;
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), QStringLiteral("Yard camera"));
            ASSERT_TRUE(AnswerMessageBox([&] { Click(manager.Button(DeviceMng::kDeleteDevice)); }, GetLangText(10293)));
        });
        channel = nullptr;
    }

    int ListedRecordings() { return ::ListedRecordings(view); }
    Seen Look() {
        Seen seen;
        const QMap<QString, qint64> before = NormalRecordSizes();
        WaitFor([] { return false; }, 2500);  // time for a written file to grow
        const QMap<QString, qint64> after = NormalRecordSizes();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() > before.value(it.key(), 0)) seen.growing << it.key();
        for (int i = 0; i < Grid().WindowCount(); ++i) seen.marked += Grid().GetWnd(i)->IsRecordShown() ? 1 : 0;
        TVelTree& tree = view->RightPanel().DevicePanel().Tree();
        QTreeWidgetItem* item = channel ? ItemOfObject(tree.invisibleRootItem(), channel) : nullptr;
        seen.treeMarked = item && TBaseTree::ItemImage(item) == ICON_CHANNEL_RECORDING;
        const std::pair<int, int> clients = rtsp.clients(1);
        seen.mainClients = clients.first;
        seen.subClients = clients.second;
        return seen;
    }
    // The one truth after a step: recording or not, shown in a window or not.
    void ExpectOneTruth(const char* step, bool recording, bool shown) {
        Seen seen;
        const bool settled = WaitFor([&] {
            seen = Look();
            return seen.growing.size() == (recording ? 1 : 0) && seen.marked == (recording && shown ? 1 : 0) &&
                   seen.mainClients == (recording ? 1 : 0) && seen.subClients == (shown ? 1 : 0) &&
                   seen.treeMarked == recording;
        }, 40000);
        EXPECT_TRUE(settled) << step << ": growing " << seen.growing.join(',').toStdString() << " marked " << seen.marked
                             << " in the tree " << seen.treeMarked
                             << " main " << seen.mainClients << " sub " << seen.subClients;
        if (recording && channel && seen.growing.size() == 1)
            EXPECT_EQ(QDir::cleanPath(seen.growing.front()), QDir::cleanPath(channel->GetRecordFileName())) << step;
        EXPECT_EQ(ListedRecordings(), recording ? 1 : 0) << step;
    }

    SimRtspProcess rtsp{1, "admin", "admin", "640x360", "352x288"};
    CIDevice* channel = nullptr;
};

// Who holds the channel's one stream after a step, the camera refusing it or not.
struct Holders {
    bool recording = false;
    bool grid = false;   // grid window 0 shows the channel
    bool popup = false;  // an alarm pop-up shows it
    bool refused = false;
};

// The camera armed, its alarms reaching the program through the simulated device's events, the
// channel's motion plan popping its video up; every window plays the main stream, the recording's.
// Group 2 holds a second camera's channel for the tour; a transfer server is installed.
class SharedStreamRoadsTest : public RecordingOwnerOperatorTest {
protected:
    void TearDown() override {
        ActionServer().SetClock(nullptr);
        SetClockSource({});
        RecordingOwnerOperatorTest::TearDown();
    }
    void StartShared() {
        ASSERT_TRUE(rtsp.isReady() && doorRtsp.isReady());
        ASSERT_TRUE(sim.start({"name=cam,kind=ipc,channels=1,http=0,user=admin,password=admin",
                               "name=vtdu,kind=transfer,stream=0"}))
            << sim.errorString().toStdString();
        const int relayPort = sim.transferStreamPort("vtdu"), webPort = sim.httpPort("vtdu");
        const int doorPort = doorRtsp.port();
        ASSERT_NO_FATAL_FAILURE(Start(0, {{"HttpPort", sim.httpPort("cam")}, {"IsDefence", 1}}, {{"TriggerID_md", 1}},
                                      [relayPort, webPort, doorPort](const EnteredDeviceIds& ids) {
            ASSERT_GT(ExecuteInsert(QStringLiteral("insert into StreamSvrMng (SvrName, SvrIP, svrPort, svrWebPort)"
                                                   " values (?,?,?,?)"),
                                    {QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), relayPort, webPort}),
                      0);
            const EnteredDeviceIds door = InsertDeviceRows(
                ids.area,
                {{"ServerName", "Door camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", doorPort}, {"HttpPort", 80},
                 {"nType", int(DEV_IPC)}, {"ChannelNum", 1}, {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                {{{"ChNo", 1}, {"ChName", "Door"}, {"ChnLinkType", 3}, {"ProtocolType", 1}, {"StreamType", 1},
                  {"RecScheduleID", 0}}});
            ASSERT_GT(ExecuteInsert(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID)"
                                                   " values (2,?,?,0,1)"),
                                    {door.channels.front(), door.device}),
                      0);
            ASSERT_TRUE(ExecuteSQL(QStringLiteral("update GroupInfo set Circle = 1, Delay = 5 where ID in (1, 2)")));
        }));
        ActionServer().SetClock([this] { return alarmClock.load(); });
        // Plan 1, the channel's motion plan, pops the video up and does nothing else.
        AlarmPlanChoice plan;
        plan.popup = true;
        ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(view, plan));
    }

    // The device page, as an operator fills it in, then Save.
    void SaveDevicePage(const std::function<void(const TServerInfoDlg::Fields&)>& fill) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), QStringLiteral("Yard camera"));
            ASSERT_TRUE(manager.DevicePage()->isVisible());
            fill(manager.DevicePage()->Controls());
            Click(manager.DevicePage()->Controls().save);
        });
    }
    void SavePassword(const char* password) {
        SaveDevicePage([&](const TServerInfoDlg::Fields& page) { ASSERT_TRUE(TypeInto(page.password, password)); });
        ASSERT_EQ(channel->GetParent()->GetPassword(), QString::fromLatin1(password));
    }
    void ChooseTransferServer(int entry) {
        SaveDevicePage([&](const TServerInfoDlg::Fields& page) {
            ASSERT_TRUE(ChooseComboEntry(page.transferServer, page.transferServer->itemText(entry)));
        });
    }
    int Relayed() {
        return QJsonDocument::fromJson(sim.get("vtdu", "/sim/transfer")).object().value("relayed").toArray().size();
    }

    AlarmVideoPopups& Popups() { return frame->Parts().Find<AlarmOutputsPart>()->Popups(); }
    CMapVideoDlg* ShownPopup() {
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i)
            if (Popups().Window(i)->IsInUse() && Popups().Window(i)->isVisible()) return Popups().Window(i);
        return nullptr;
    }
    // The camera reports motion (a new alarm for the repeat filter each time) and the pop-up shows.
    void RaiseMotion() {
        alarmClock += 100000;
        ASSERT_EQ(sim.get("cam", "/sim/alarm?ch=1&kind=motion&on=1"), "OK\n");
        ASSERT_EQ(sim.get("cam", "/sim/alarm?ch=1&kind=motion&on=0"), "OK\n");
        ASSERT_TRUE(WaitFor([&] { return ShownPopup() != nullptr; }, 40000));
    }
    void ClosePopup() {
        CMapVideoDlg* popup = ShownPopup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(CloseWithTitleBar(popup));
        ASSERT_TRUE(WaitFor([&] { return !popup->IsInUse(); }));
    }
    // The window's record button, as the operator clicks it.
    void ClickRecord(int index) {
        CVideoPViewDlg* window = Grid().GetWnd(index);
        // The title strip's buttons come on once the window's link is up.
        ASSERT_TRUE(WaitFor([&] { return window->Button(IDC_PREVIEW_RECORD)->isEnabled(); }, 40000));
        ASSERT_TRUE(Click(window));
        ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_RECORD)));
    }
    // Midnight on the program's clock: the clock and the frame's day move on to tomorrow.
    void PassMidnight() {
        const QDate tomorrow = QDate::currentDate().addDays(1);
        SYSTEMTIME t{};
        t.wYear = tomorrow.year(), t.wMonth = tomorrow.month(), t.wDay = tomorrow.day();
        const int64_t ms = LocalTimeToSeconds(t) * 1000;
        QElapsedTimer running;
        running.start();
        SetClockSource([ms, running] { return ms + running.elapsed(); });
        frame->SetDateSource([tomorrow] { return tomorrow; });
    }

    // A window's picture changes within a few seconds.
    static bool PixelsChange(VideoSurface* area) {
        const QImage first = area->currentFrame();
        return WaitFor([&] { return !area->currentFrame().isNull() && area->currentFrame() != first; }, 8000);
    }

    // The truth after a step: files growing = listed = marked, at most one; every window showing
    // the channel changes its pixels; the camera serves one stream when anybody holds one.
    void ExpectHeld(const char* step, const Holders& h) {
        const bool anyHolder = h.recording || h.grid || h.popup;
        const int growing = h.recording && !h.refused ? 1 : 0;
        const int clients = anyHolder && !h.refused ? 1 : 0;
        Seen seen;
        const bool settled = WaitFor([&] {
            seen = Look();
            return seen.growing.size() == growing && seen.marked == (h.recording && h.grid ? 1 : 0) &&
                   seen.treeMarked == h.recording && seen.mainClients == clients && seen.subClients == 0;
        }, 40000);
        EXPECT_TRUE(settled) << step << ": growing " << seen.growing.join(',').toStdString() << " marked " << seen.marked
                             << " in the tree " << seen.treeMarked << " main " << seen.mainClients << " sub "
                             << seen.subClients;
        if (channel) {
            EXPECT_EQ(channel->OpenStreamCount(), anyHolder ? 1 : 0) << step;
        }
        if (growing == 1 && seen.growing.size() == 1) {
            EXPECT_EQ(QDir::cleanPath(seen.growing.front()), QDir::cleanPath(channel->GetRecordFileName())) << step;
        }
        CVideoPViewDlg* window = Grid().GetWnd(0);
        EXPECT_EQ(window->CurrentChannel() == channel && channel, h.grid) << step;
        CMapVideoDlg* popup = ShownPopup();
        EXPECT_EQ(popup != nullptr, h.popup) << step;
        if (!h.refused && h.grid) {
            EXPECT_TRUE(PixelsChange(window->VideoArea())) << step << ": grid window";
        }
        if (!h.refused && popup) {
            EXPECT_TRUE(PixelsChange(popup->VideoArea())) << step << ": pop-up";
        }
        EXPECT_EQ(ListedRecordings(), h.recording ? 1 : 0) << step;
    }

    SimRtspProcess doorRtsp{1, "admin", "admin", "640x360", "352x288"};
    SimDeviceProcess sim;
    std::atomic<int64_t> alarmClock{1000000};
};

}  // namespace

TEST_F(RecordingOwnerOperatorTest, EveryRoadLeavesOneRecordingOfTheChannelSeenEverywhere) {
    ASSERT_TRUE(rtsp.isReady());
    ASSERT_NO_FATAL_FAILURE(Start());
    QString file;  // the schedule's file, which windows and tours leave alone
    auto sameFile = [&](const char* step) { EXPECT_EQ(channel->GetRecordFileName(), file) << step; };

    struct Step {
        const char* name;
        std::function<void()> act;
        bool recording;
        bool shown;
        std::function<void(const char*)> after;
    };
    const std::vector<Step> steps = {
        {"plan ticked with no window open", [&] { ClickChannelInRecordingPlan(); }, true, false,
         [&](const char*) { file = channel->GetRecordFileName(); }},
        {"a window opens", [&] { WatchInWindow(view, "Gate", 0); }, true, true, sameFile},
        {"the window closes", [&] { CloseWindow(0); }, true, false, sameFile},
        {"tour on", [&] { ASSERT_TRUE(ChoosePreviewMode(10798)); }, true, true, sameFile},
        {"tour off", [&] { ASSERT_TRUE(ChoosePreviewMode(10797)); }, true, false, sameFile},
        {"a window opens again", [&] { WatchInWindow(view, "Gate", 0); }, true, true, sameFile},
        {"plan unticked while it plays", [&] { ClickChannelInRecordingPlan(); }, false, true, {}},
        {"the window closes after the plan change", [&] { CloseWindow(0); }, false, false, {}},
        {"plan ticked with the window open", [&] {
             WatchInWindow(view, "Gate", 0);
             ClickChannelInRecordingPlan();
         }, true, true, {}},
        {"channel page saved while it records", [&] { SaveChannelPage(QStringLiteral("Gate west")); }, true, true, {}},
        {"the window closes, the recording goes on", [&] { CloseWindow(0); }, true, false, {}},
        {"the recording device deleted", [&] { DeleteDevice(); }, false, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.act());
        ASSERT_NO_FATAL_FAILURE(ExpectOneTruth(step.name, step.recording, step.shown));
        if (step.after) step.after(step.name);
    }
}

// A window opened on a channel that records the stream type it plays shows the recording's stream
// rather than opening a second one, and it shows that stream's link as its own: the camera
// dropping the channel reads as lost, and its return as linked again.
TEST_F(RecordingOwnerOperatorTest, AWindowSharingTheRecordingsStreamShowsItsLinkComeAndGo) {
    ASSERT_TRUE(rtsp.isReady());
    ASSERT_NO_FATAL_FAILURE(Start(0));
    ASSERT_NO_FATAL_FAILURE(ClickChannelInRecordingPlan());
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecordStreamRecording() && rtsp.clients(1).first == 1; }, 40000));
    ASSERT_NO_FATAL_FAILURE(WatchInWindow(view, "Gate", 0));
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return window->IsPlaying() && window->StateText().isEmpty(); }, 40000));
    ASSERT_EQ(rtsp.clients(1), std::make_pair(1, 0));  // the window opened no stream of its own
    const QStringList lost = {GetLangText(10892), GetLangText(10893), GetLangText(10894)};

    ASSERT_TRUE(rtsp.stopChannel(1));
    EXPECT_TRUE(WaitFor([&] { return lost.contains(window->StateText()); }, 40000)) << window->StateText().toStdString();
    ASSERT_TRUE(rtsp.startChannel(1));
    EXPECT_TRUE(WaitFor([&] { return window->StateText().isEmpty(); }, 60000)) << window->StateText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return rtsp.clients(1) == std::make_pair(1, 0); }, 40000));
}

// A sub-stream window switched to the main stream joins the recording's stream, which the recording
// opened for a type no window played. With the plan removed the window holds that stream alone and
// still hears its link: the camera dropping shows as lost in the window, with its buttons off but
// the close, and its return as linked again.
TEST_F(RecordingOwnerOperatorTest, AWindowLeftAloneOnAStreamARecordingOpenedShowsItsLinkComeAndGo) {
    ASSERT_TRUE(rtsp.isReady());
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ASSERT_NO_FATAL_FAILURE(ClickChannelInRecordingPlan());
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecordStreamRecording() && rtsp.clients(1).first == 1; }, 40000));
    ASSERT_NO_FATAL_FAILURE(WatchInWindow(view, "Gate", 0));
    CVideoPViewDlg* window = Grid().GetWnd(0);
    auto linked = [&] { return window->IsPlaying() && window->StateText().isEmpty(); };
    ASSERT_TRUE(WaitFor(linked, 40000));
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {GetLangText(11082), GetLangText(10399)}));
    ASSERT_TRUE(WaitFor([&] { return linked() && rtsp.clients(1) == std::make_pair(1, 0); }, 40000));
    ASSERT_NO_FATAL_FAILURE(ClickChannelInRecordingPlan());
    ASSERT_TRUE(WaitFor([&] { return !channel->IsRecordStreamRecording(); }, 40000));
    ASSERT_EQ(rtsp.clients(1), std::make_pair(1, 0));  // the window keeps the stream
    ASSERT_TRUE(window->Button(IDC_PREVIEW_RECORD)->isEnabled());
    const QStringList lost = {GetLangText(10892), GetLangText(10893), GetLangText(10894)};

    ASSERT_TRUE(rtsp.stopChannel(1));
    EXPECT_TRUE(WaitFor([&] { return lost.contains(window->StateText()); }, 15000)) << window->StateText().toStdString();
    EXPECT_FALSE(window->Button(IDC_PREVIEW_RECORD)->isEnabled());
    ASSERT_TRUE(rtsp.startChannel(1));
    EXPECT_TRUE(WaitFor(linked, 60000)) << window->StateText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return window->Button(IDC_PREVIEW_RECORD)->isEnabled(); }));
}

TEST_F(SharedStreamRoadsTest, EveryHolderOfTheSharedStreamKeepsItThroughEveryRoad) {
    ASSERT_NO_FATAL_FAILURE(StartShared());
    QString file;
    auto newFile = [&](const char* step) {
        EXPECT_NE(channel->GetRecordFileName(), file) << step << ": the recording goes on in a new file";
        file = channel->GetRecordFileName();
    };
    auto keepFile = [&](const char*) { file = channel ? channel->GetRecordFileName() : QString(); };

    struct Step {
        const char* name;
        std::function<void()> act;
        Holders held;
        std::function<void(const char*)> after;
    };
    const std::vector<Step> steps = {
        {"plan ticked with no window open", [&] { ClickChannelInRecordingPlan(); }, {true}, keepFile},
        {"a wrong password saved", [&] { SavePassword("wrong"); }, {true, false, false, true}, {}},
        {"a window opens on the refused stream", [&] { WatchInWindow(view, "Gate", 0); }, {true, true, false, true}, {}},
        {"the right password saved with the window sharing", [&] { SavePassword("admin"); }, {true, true}, newFile},
        {"a wrong password saved with the window open", [&] { SavePassword("wrong"); }, {true, true, false, true}, {}},
        {"the right password again", [&] { SavePassword("admin"); }, {true, true}, newFile},
        {"motion pops the video up beside the grid window", [&] { RaiseMotion(); }, {true, true, true}, keepFile},
        {"the pop-up closes first", [&] { ClosePopup(); }, {true, true}, keepFile},
        {"motion pops it up again", [&] { RaiseMotion(); }, {true, true, true}, keepFile},
        {"the grid window closes first", [&] { CloseWindow(0); }, {true, false, true}, keepFile},
        {"midnight with the pop-up open", [&] { PassMidnight(); ASSERT_TRUE(WaitFor([&] { return channel->GetRecordFileName() != file; }, 40000)); },
         {true, false, true}, newFile},
        {"the pop-up closes", [&] { ClosePopup(); }, {true}, keepFile},
        {"motion after every sharing window closed", [&] { RaiseMotion(); }, {true, false, true}, keepFile},
        {"that pop-up closes", [&] { ClosePopup(); }, {true}, keepFile},
        {"plan unticked", [&] { ClickChannelInRecordingPlan(); }, {}, {}},
        {"a recording started by hand", [&] {
             WatchInWindow(view, "Gate", 0);
             ClickRecord(0);
         }, {true, true}, keepFile},
        {"the device page saved while it records by hand", [&] {
             SaveDevicePage([](const TServerInfoDlg::Fields& page) { ASSERT_TRUE(TypeInto(page.httpPort, "81")); });
         }, {true, true}, newFile},
        {"the window of the hand recording closes", [&] { CloseWindow(0); }, {}, {}},
        {"tour on, paused on the first group", [&] {
             ASSERT_TRUE(ChoosePreviewMode(10798));
             ASSERT_TRUE(Click(view->PreviewBar().Button(PreviewTool::kPause)));
             ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->CurrentChannel() == channel; }));
         }, {false, true}, {}},
        {"a recording started by hand in the tour", [&] { ClickRecord(0); }, {true, true}, keepFile},
        {"the tour goes on to the other group", [&] {
             ASSERT_TRUE(Click(view->PreviewBar().Button(PreviewTool::kContinue)));
             ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->CurrentChannel() != channel; }, 20000));
         }, {true}, keepFile},
        {"tour off while the other group shows", [&] { ASSERT_TRUE(ChoosePreviewMode(10797)); }, {}, {}},
        {"plan ticked again", [&] { ClickChannelInRecordingPlan(); }, {true}, keepFile},
        {"a transfer server chosen with no window open", [&] {
             ChooseTransferServer(1);
             ASSERT_TRUE(WaitFor([&] { return Relayed() > 0; }, 40000));
         }, {true}, newFile},
        {"direct again", [&] { ChooseTransferServer(0); }, {true}, newFile},
        {"the recording device deleted", [&] { DeleteDevice(); }, {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.act());
        ASSERT_NO_FATAL_FAILURE(ExpectHeld(step.name, step.held));
        if (step.after) step.after(step.name);
    }
}
