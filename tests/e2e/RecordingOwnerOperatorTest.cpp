// One recording per channel, whatever the windows do: a camera's channel on a week-long recording
// plan goes through the roads an operator takes (a window opened and closed, the tour on and
// off, the plan ticked off while it plays, the window closed after that, the channel page saved,
// the device deleted), and after every step one truth holds, seen from outside the program:
// the record files growing on disk are the ones "Recording management" lists and the windows
// mark, at most one, and the simulated camera serves exactly the streams of the shown window and
// of the recording. The window plays the sub stream, the recording takes the main stream.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "common/ShownMessageBoxes.h"
#include "config/CChannelInfoDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "platform/Drives.h"
#include "shell/frame/TChildView.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "shell/frame/TDlgBottomTool.h"
#include "Style/CPngButton.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/TCheckBoxTree.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>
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
    int mainClients = -1;  // the camera's main stream (the record stream)
    int subClients = -1;   // its sub stream (the window's)
};

class RecordingOwnerOperatorTest : public ShownProgramFixture {
protected:
    // The camera "Yard camera" with its channel "Gate", playing its sub stream (1) or, as the
    // recording does, its main stream (0). Schedule 2 covers the whole week; group 1 holds the
    // channel for the tour.
    void Start(int windowStream = 1) {
        AppSeams seams = Seams();
        EnterAtFirstRegistration(seams,
                                 {QStringLiteral("Yard"),
                                  {{"ServerName", "Yard camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtsp.port()},
                                   {"HttpPort", 80}, {"nType", int(DEV_IPC)}, {"ChannelNum", 1}, {"LoginName", "admin"},
                                   {"LoginPsw", "admin"}},
                                  {{{"ChNo", 1}, {"ChName", "Gate"}, {"ChnLinkType", 3}, {"ProtocolType", 1},
                                    {"StreamType", windowStream}, {"RecScheduleID", 0}}}},
                                 [](const EnteredDeviceIds& ids) {
                                     const QString all(96, QChar('3'));
                                     ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Sunday=?, Monday=?, Tuesday=?,"
                                                                           " Wednesday=?, Thursday=?, Friday=?, Saturday=? where ID = 2"),
                                                            {all, all, all, all, all, all, all}));
                                     ASSERT_GT(ExecuteInsert(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID,"
                                                                            " GroupSeq, UserID) values (1,?,?,0,1)"),
                                                             {ids.channels.front(), ids.device}),
                                               0);
                                     // A group with a channel takes part in the tour.
                                     ASSERT_TRUE(ExecuteSQL(QStringLiteral("update GroupInfo set Circle = 1 where ID = 1")));
                                 });
        StartShown(seams);
        ASSERT_TRUE(view);
        std::vector<CIDevice*> objects;
        g_pDeviceCache->GetAllDevices(0, objects);
        for (CIDevice* object : objects)
            if (object->IsChannel()) channel = object;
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

    int ListedRecordings() {
        int rows = -1;
        EXPECT_TRUE(InDialog<TRecManagerDlg>([&] { Click(view->TopBar().Button(TopTool::kRecordManagement)); },
                                             [&](TRecManagerDlg& records) {
                                                 rows = records.List()->topLevelItemCount();
                                                 ClickButton(&records, GetLangText(10293));
                                             }));
        return rows;
    }
    Seen Look() {
        Seen seen;
        const QMap<QString, qint64> before = NormalRecordSizes();
        WaitFor([] { return false; }, 2500);  // time for a written file to grow
        const QMap<QString, qint64> after = NormalRecordSizes();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() > before.value(it.key(), 0)) seen.growing << it.key();
        for (int i = 0; i < Grid().WindowCount(); ++i) seen.marked += Grid().GetWnd(i)->IsRecordShown() ? 1 : 0;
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
                   seen.mainClients == (recording ? 1 : 0) && seen.subClients == (shown ? 1 : 0);
        }, 40000);
        EXPECT_TRUE(settled) << step << ": growing " << seen.growing.join(',').toStdString() << " marked " << seen.marked
                             << " main " << seen.mainClients << " sub " << seen.subClients;
        if (recording && channel && seen.growing.size() == 1)
            EXPECT_EQ(QDir::cleanPath(seen.growing.front()), QDir::cleanPath(channel->GetRecordFileName())) << step;
        EXPECT_EQ(ListedRecordings(), recording ? 1 : 0) << step;
    }

    SimRtspProcess rtsp{1, "admin", "admin", "640x360", "352x288"};
    CIDevice* channel = nullptr;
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
