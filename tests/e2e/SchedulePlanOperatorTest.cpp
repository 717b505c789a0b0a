// Week schedules and recording plans as an operator uses them in the running program against a
// simulated camera: a stretch of Monday painted with the mouse and saved, the channel put on that
// schedule in the recording-plan dialog the editor opens, and the running program's 2 s scan
// recording it on its record stream inside the stretch only. A recorder armed with the schedule
// acts on motion inside the stretch only, and records for the time its motion plan sets. The
// program's clock is moved.
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TzScope.h"
#include "common/WaitFor.h"
#include "Style/CCheckListCtrl.h"
#include "config/schedules/PlanRecords.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/RunningClock.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "platform/Drives.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"
#include "Style/CPngButton.h"
#include "trees/TCheckBoxTree.h"

#include <QtCore/QDate>
#include <QtCore/QDirIterator>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <atomic>
#include <functional>

namespace {

using namespace Operator;

QPoint Cell(const CScheduleWnd& grid, int day, int slot) {
    return {grid.Geometry().CellLeft(slot) + grid.Geometry().cellWidth / 2, grid.Geometry().RowTop(day) + 8};
}

std::vector<int> AlarmTypes() {
    LogServer().Flush();
    std::vector<int> types;
    Recordset r = OpenRecordset(QStringLiteral("select AlarmType from Alarm order by ID"));
    for (; r.IsOpen() && !r.IsEOF(); r.MoveNext()) types.push_back(r.Field("AlarmType").toInt());
    return types;
}

QStringList AviFilesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

// What the top tool bar's recording-management button lists: per row the ball and the state text.
struct RecordingListRow {
    int ball;
    QString state;
};

class SchedulePlanOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        ShownProgramFixture::TearDown();
        SetClockSource({});
        ActionServer().SetClock(nullptr);
    }
    // The camera "Yard camera" with its channel "Gate", whose motion plan is plan 1. With an
    // event port it is of the maker's private model, whose alarms come over its event channel.
    // `beforeTrees` writes more rows before the trees read the database.
    void Start(int rtspPort, int eventPort = 0, std::function<void()> beforeTrees = {}) {
        AppSeams seams = Seams();
        EnterAtFirstRegistration(seams,
                                 {QStringLiteral("Yard"),
                                  {{"ServerName", "Yard camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtspPort},
                                   {"HttpPort", eventPort ? eventPort : 80}, {"nType", eventPort ? 1 : int(DEV_IPC)},
                                   {"ChannelNum", 1}, {"DevModel", eventPort ? int(MODEL_PRIVATE_IPC) : 0},
                                   {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                                  {{{"ChNo", 1}, {"ChName", "Gate"}, {"ChnLinkType", 3}, {"ProtocolType", 1}, {"StreamType", 1},
                                    {"RecScheduleID", 0}, {"TriggerID_md", 1}}}},
                                 [beforeTrees](const EnteredDeviceIds&) {
                                     if (beforeTrees) beforeTrees();
                                 });
        StartShown(seams);
    }
    CIDevice* TheChannel() {
        std::vector<CIDevice*> objects;
        g_pDeviceCache->GetAllDevices(0, objects);
        for (CIDevice* object : objects)
            if (object->IsChannel()) return object;
        return nullptr;
    }
    // The program's clock from that Monday time on, running.
    void SetNow(const QDate& day, int hour, int minute) { SetRunningClock(day, hour, minute); }
    std::vector<RecordingListRow> RecordingList() {
        std::vector<RecordingListRow> rows;
        EXPECT_TRUE(InDialog<TRecManagerDlg>([&] { Click(view->TopBar().Button(TopTool::kRecordManagement)); },
                                             [&](TRecManagerDlg& records) {
                                                 for (int i = 0; i < records.List()->topLevelItemCount(); ++i) {
                                                     QTreeWidgetItem* item = records.List()->topLevelItem(i);
                                                     rows.push_back({item->data(0, Qt::UserRole).toInt(), item->text(7)});
                                                 }
                                                 ClickButton(&records, GetLangText(10293));
                                             }));
        return rows;
    }
    // Schedule 2 of the schedule editor the configuration section opens, and the steps there.
    void InScheduleEditor(const std::function<void(TTimeScheduleDlg&)>& steps) {
        InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [&](TTimeScheduleDlg& editor) {
            QTreeWidget* list = editor.List();
            ASSERT_GE(list->topLevelItemCount(), 2);
            ASSERT_TRUE(ClickItem(list, list->topLevelItem(1)));
            ASSERT_EQ(editor.SelectedRow(), 1);
            steps(editor);
        });
    }

    std::atomic<int64_t> alarmClock{0};
    TzScope zone{"UTC"};
    QDate monday = LastMonday();
};

}  // namespace

TEST_F(SchedulePlanOperatorTest, PaintedStretchAndRecordingPlanReachTheRunningProgram) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view);
    CIDevice* channel = TheChannel();
    ASSERT_TRUE(channel);

    // Before the stretch, the channel playing in the first window.
    SetNow(monday, 7, 50);
    WatchInWindow(view, "Gate", 0);
    ASSERT_EQ(Grid().GetWnd(0)->CurrentChannel(), channel);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }, 15000));

    // The schedule editor of the configuration section: schedule 2, Monday 08:00-12:30 painted
    // with the mouse and saved; then its recording-plan button, the channel ticked there and OK.
    const QString stretch = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    InScheduleEditor([&](TTimeScheduleDlg& editor) {
        CScheduleWnd* grid = editor.Grid();
        ASSERT_TRUE(Drag(grid, Cell(*grid, 1, 32), grid, Cell(*grid, 1, 49)));
        ASSERT_TRUE(Click(editor.SaveButton()));
        EXPECT_EQ(GetFieldWhere("TimeSchedule", "Monday", "ID", 2), stretch);
        _UNIT_SCHEDULE held;
        ASSERT_EQ(frame->GetSchedule(2, held), 1);
        EXPECT_EQ(DayToDigits(held.Slots[1]), stretch);

        ASSERT_NO_FATAL_FAILURE(ClickInRecordingPlan(editor, channel));
    });
    EXPECT_EQ(channel->GetRecScheduleID(), 2);
    EXPECT_EQ(GetFieldWhere("ChannelMng", "RecScheduleID", "ChannelID", channel->GetID()), "2");

    // Outside the stretch neither OK nor the running program's 2 s scan starts a recording, and
    // the top bar's recording-management button lists no channel.
    EXPECT_FALSE(WaitFor([&] { return channel->IsRecording() != 0; }, 5000)) << channel->IsRecording();
    EXPECT_TRUE(RecordingList().empty());

    // Monday 08:10: the scan starts the recording on the channel's own record stream (the main
    // stream, while the window plays the sub stream); the list shows it recording, green ball.
    SetNow(monday, 8, 10);
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == TRecManagerDlg::kFileStarted; }, 20000))
        << channel->IsRecording();
    EXPECT_NE(channel->RecordStreamHandle(), channel->PreviewHandle());
    const QString file = channel->GetRecordFileName();
    const std::vector<RecordingListRow> listed = RecordingList();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].ball, 0);
    EXPECT_EQ(listed[0].state, GetLangText(11149));
    WaitFor([] { return false; }, 3000);  // a few seconds of pictures

    // 12:40, past the stretch: the scan stops it, the window plays on and FFmpeg reads the file.
    SetNow(monday, 12, 40);
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }, 10000));
    EXPECT_EQ(channel->GetLinkState(), 1);
    EXPECT_TRUE(RecordingList().empty());
    WaitFilesClosed();  // the scan's stop closes the file beside
    const MediaFileFacts facts = ReadMediaFile(file);
    EXPECT_GT(facts.videoPackets, 20) << file.toStdString();
    EXPECT_EQ(facts.width, 640);
}

// The recorder armed with schedule 2 through the editor's arming form acts on motion inside the
// stretch only; once its motion plan records 10 s in the plan editor, the next alarm records
// 10 s on its own.
TEST_F(SchedulePlanOperatorTest, ArmedWithTheScheduleMotionIsActedOnInsideTheStretchAndRecordsThePlansTime) {
    SimRtspProcess rtsp(1, "admin", "admin");
    ASSERT_TRUE(rtsp.isReady());
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=yard,kind=nvr,channels=1,user=admin,password=admin"}))
        << sim.errorString().toStdString();
    // Schedule 2 covers Monday 08:00-12:30.
    const QString stretch = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    Start(rtsp.port(), sim.httpPort("yard"), [stretch] {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Monday = ? where ID = 2"), {stretch}));
    });
    ASSERT_TRUE(view);
    CIDevice* channel = TheChannel();
    ASSERT_TRUE(channel && channel->GetParent());
    // Each raised alarm is a new one for the repeat filter.
    ActionServer().SetClock([this] { return alarmClock.load(); });
    const PendingAlarmUnits& units = frame->Parts().Find<AlarmHandler>()->Units();
    const int key = int(channel->GetUniqueID());
    auto raiseMotion = [&](int on) {
        if (on) alarmClock += 100000;  // 100 s on the worker's millisecond clock
        sim.get("yard", QStringLiteral("/sim/alarm?ch=1&kind=motion&on=%1").arg(on));
    };
    // On and off, and every trace of it handled by the worker and the main frame.
    auto motionPasses = [&] {
        raiseMotion(1);
        ASSERT_TRUE(WaitFor([&] { return units.IsPending(key); }, 20000));
        raiseMotion(0);
        ASSERT_TRUE(WaitFor([&] { return !units.IsPending(key) && ActionServer().QueuedCount() == 0; }, 20000));
        WaitFor([] { return false; }, 300);
    };

    SetNow(monday, 12, 40);
    WatchInWindow(view, "Gate", 0);
    ASSERT_EQ(Grid().GetWnd(0)->CurrentChannel(), channel);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }, 15000));
    // The window's stream, which hears the channel's alarms until the recorder is armed, joins
    // the recorder's event connection beside, in its own lane.
    ThreadReaper::Instance().WaitAll();

    // The arming form of schedule 2, the recorder ticked.
    InScheduleEditor([&](TTimeScheduleDlg& editor) {
        ASSERT_TRUE(InDialog<TDeviceFormDlg>([&] { Click(editor.DefenceButton()); },
                                             [&](TDeviceFormDlg& form) {
                                                 ASSERT_EQ(form.List()->topLevelItemCount(), 1);
                                                 ASSERT_TRUE(ToggleCheck(form.List(), form.List()->topLevelItem(0)));
                                                 ClickButton(&form, GetLangText(10293));
                                             }));
    });
    CIDevice* recorder = channel->GetParent();
    EXPECT_EQ(recorder->IsDefence(), 1);
    EXPECT_EQ(recorder->GetScheduleID(), 2);

    // 12:40 is past the stretch: the motion comes in and is left alone.
    motionPasses();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(AlarmTypes().empty());

    // 08:10 is inside: an Alarm row, and no recording while the plan asks for none.
    SetNow(monday, 8, 10);
    motionPasses();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor([] { return AlarmTypes().size() == 1; }, 10000));
    EXPECT_EQ(AlarmTypes()[0], ALARM_MOTION);
    EXPECT_EQ(channel->IsAlarmRecording(), 0);

    // Plan 1, the channel's motion plan, records 10 s from now on.
    InConfigurationDialog<TAlarmScheduleDlg>(view, ConfigRow::kAlarmPlans, [&](TAlarmScheduleDlg& plans) {
        const TAlarmScheduleDlg::Fields& fields = plans.Controls();
        ASSERT_TRUE(ClickItem(fields.list, fields.list->topLevelItem(0)));
        ASSERT_EQ(plans.SelectedRow(), 0);
        ASSERT_TRUE(Click(fields.record));
        ASSERT_TRUE(ChooseComboEntry(fields.recordTime, QStringLiteral("10")));
        ASSERT_TRUE(Click(fields.save));
    });
    ASSERT_FALSE(HasFatalFailure());
    _ALARM_LINKAGE plan;
    ASSERT_EQ(frame->GetAlarmLinkage(1, plan), 1);
    EXPECT_EQ(plan.AlarmRec, 1);
    EXPECT_EQ(plan.AlarmRecTime, 10);

    const QString alarmFolder = DriveFolder('C') + QStringLiteral("/VOV/Record/Alarm");
    raiseMotion(1);
    ASSERT_TRUE(WaitFor([] { return AlarmTypes().size() == 2; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return AviFilesUnder(alarmFolder).size() == 1; }, 20000));
    raiseMotion(0);
    // The alarm recording ends by itself after the plan's 10 s and reads back at that length.
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, 60000));
    WaitFilesClosed();  // the clock may have ended it before its last picture did
    const QStringList files = AviFilesUnder(alarmFolder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_NEAR(ReadMediaFile(files[0]).seconds, 10.0, 1.5) << files[0].toStdString();
}
