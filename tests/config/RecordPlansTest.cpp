// The recording-plan dialog, the recording list and the device arming form against a real
// database, the live tree and the registry: what OK stores, what the running channels and
// devices do afterwards, and that a refused commit changes nothing.
#include "PlanEditorSupport.h"

#include "Style/CCheckListCtrl.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "devices/DeviceKinds.h"
#include "trees/TCheckBoxTree.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {
// A connected channel with a local recording in a given record state.
class RecordingChannel : public StreamingChannel {
public:
    using StreamingChannel::StreamingChannel;
    int IsRecording() override { return state; }
    int StopRecord() override {
        ++stops;
        recording = 0;
        state = 0;
        return 1;
    }
    QString GetRecordFileName() override { return state ? QStringLiteral("C:/rec/cam.avi") : QString(); }
    int state = 6;
    int stops = 0;
};
}  // namespace

class RecordPlans : public PlanEditorTest {
protected:
    // A channel of the DVR on plan `plan`, recording in record state `state` (0: not recording).
    RecordingChannel* AddRecording(const QString& name, int plan, int state) {
        auto* channel = AddStreamingChannel<RecordingChannel>(name, -1);
        EXPECT_TRUE(ExecuteSQL("update ChannelMng set RecScheduleID = ? where ChannelID = ?", {plan, channel->GetID()}));
        channel->SetRecScheduleID(plan);
        channel->recording = state != 0;
        channel->state = state;
        recorders.push_back(channel);
        return channel;
    }
    int Plan(int channelId) { return Field("ChannelMng", "RecScheduleID", "ChannelID", channelId).toInt(); }
    std::vector<int> ChannelsOnPlan(int plan) {
        std::vector<int> ids;
        for (Recordset r = OpenRecordset("SELECT ChannelID FROM [ChannelMng] where RecScheduleID = ? order by ChannelID",
                                         {plan});
             !r.IsEOF(); r.MoveNext())
            ids.push_back(VariantToInt(r.Field("ChannelID")));
        return ids;
    }
    static void Tick(TCheckBoxTree* tree, CIDevice* channel, bool on) {
        std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
            if (TBaseTree::ItemObject(item) == channel) return item;
            for (int i = 0; i < item->childCount(); ++i)
                if (QTreeWidgetItem* found = find(item->child(i))) return found;
            return nullptr;
        };
        QTreeWidgetItem* item = find(tree->invisibleRootItem());
        ASSERT_TRUE(item);
        if ((TCheckBoxTree::CheckState(item) == TCheckBoxTree::kChecked) != on) tree->OnStateIconClick(item);
    }
    // Unticks every top-level item, and so everything.
    static void UntickAll(TCheckBoxTree* tree) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            if (TCheckBoxTree::CheckState(top) != TCheckBoxTree::kChecked) tree->OnStateIconClick(top);
            tree->OnStateIconClick(top);
        }
    }
    std::unique_ptr<TRecPlanCfgDlg> OpenPlan(int plan) {
        auto dialog = std::make_unique<TRecPlanCfgDlg>();
        dialog->SetScheduleID(plan);
        dialog->show();
        return dialog;
    }

    std::vector<RecordingChannel*> recorders;
};

TEST_F(RecordPlans, PlanDialogAssignsExactlyTheTickedChannels) {
    RecordingChannel* recordingOnOne = AddRecording("Rec on 1", 1, 6);
    RecordingChannel* idleOnOne = AddRecording("Idle on 1", 1, 0);
    RecordingChannel* onTwo = AddRecording("On 2", 2, 0);

    // A plan no channel uses: nothing ticked, OK changes no row.
    const QString before = Dump("ChannelMng");
    auto unused = OpenPlan(9);
    std::vector<CIDevice*> ticked;
    unused->Tree()->GetCheckedChannels(ticked);
    EXPECT_TRUE(ticked.empty());
    EXPECT_TRUE(unused->OnOK());
    EXPECT_EQ(Dump("ChannelMng"), before);

    // Cancel after unticking changes nothing.
    auto cancelled = OpenPlan(1);
    UntickAll(cancelled->Tree());
    cancelled->reject();
    EXPECT_EQ(Dump("ChannelMng"), before);

    // Plan 1: move "On 2" in from plan 2, untick everything else of plan 1.
    const std::vector<int> wasOnOne = ChannelsOnPlan(1);
    ASSERT_GT(wasOnOne.size(), 3u);
    auto dialog = OpenPlan(1);
    UntickAll(dialog->Tree());
    Tick(dialog->Tree(), onTwo, true);
    toggled.clear();
    EXPECT_TRUE(dialog->OnOK());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ChannelsOnPlan(1), std::vector<int>{onTwo->GetID()});
    for (int id : wasOnOne) EXPECT_EQ(Plan(id), 0) << id;
    EXPECT_EQ(recordingOnOne->GetRecScheduleID(), 0);
    EXPECT_EQ(recordingOnOne->stops, 1);  // out of its plan: its recording stops
    EXPECT_EQ(idleOnOne->stops, 0);
    EXPECT_EQ(onTwo->GetRecScheduleID(), 1);
    EXPECT_TRUE(toggled.empty());  // plan 1 is not active now: nothing starts before its time
    EXPECT_EQ(m_cache->FindChannel(ids.firstDvrChannel)->GetRecScheduleID(), 0);
}

// Ticked with the mouse and OK pressed: an idle channel starts recording only when its plan is
// active in the current quarter hour; one that already records is left alone either way.
TEST_F(RecordPlans, OkStartsIdleChannelsOnlyWhileThePlanIsActive) {
    for (const bool activeNow : {false, true}) {
        SCOPED_TRACE(activeNow);
        const int plan = activeNow ? 4 : 3;  // a plan of its own: no channel of the other round on it
        activeSchedule = activeNow ? plan : -1;
        RecordingChannel* idle = AddRecording(activeNow ? "Idle B" : "Idle A", 0, 0);
        RecordingChannel* busy = AddRecording(activeNow ? "Busy B" : "Busy A", 0, 6);
        auto dialog = OpenPlan(plan);
        for (CIDevice* channel : {static_cast<CIDevice*>(idle), static_cast<CIDevice*>(busy)}) {
            QTreeWidgetItem* item = dialog->Tree()->FindItemByGuid(dialog->Tree()->invisibleRootItem(), channel->GetTreeKey());
            ASSERT_TRUE(item);
            dialog->Tree()->scrollToItem(item);
            QTest::mouseClick(dialog->Tree()->viewport(), Qt::LeftButton, {},
                              dialog->Tree()->StateIconRect(item).center());
        }
        toggled.clear();
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok && ok->isVisible() && ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Plan(idle->GetID()), plan);
        EXPECT_EQ(idle->GetRecScheduleID(), plan);
        EXPECT_EQ(busy->GetRecScheduleID(), plan);
        EXPECT_EQ(toggled, activeNow ? std::vector<CIDevice*>{idle} : std::vector<CIDevice*>{});
    }
}

TEST_F(RecordPlans, RefusedCommitChangesNeitherRowsNorChannels) {
    RecordingChannel* recording = AddRecording("Rec on 1", 1, 6);
    RecordingChannel* onTwo = AddRecording("On 2", 2, 0);
    // The last update of the transaction fails: the earlier ones must roll back.
    RefuseUpdates("ChannelMng", QStringLiteral("new.ChannelID = %1").arg(onTwo->GetID()));
    const QString before = Dump("ChannelMng");
    auto dialog = OpenPlan(1);
    UntickAll(dialog->Tree());
    Tick(dialog->Tree(), onTwo, true);
    toggled.clear();
    EXPECT_FALSE(dialog->OnOK());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dump("ChannelMng"), before);
    EXPECT_EQ(recording->GetRecScheduleID(), 1);
    EXPECT_EQ(recording->stops, 0);
    EXPECT_EQ(onTwo->GetRecScheduleID(), 2);
    EXPECT_TRUE(toggled.empty());
}

// Every recording channel is listed, shown in a window or not.
TEST_F(RecordPlans, RecordingListShowsEveryRecordingChannel) {
    schedules[1].Name = "Office";
    AddRecording("Writing", 1, 6);
    AddRecording("Started", 0, 5);
    RecordingChannel* finished = AddRecording("Finished", 2, 2);
    finished->SetRecording(2);  // its first file got pictures: it is no longer waiting
    finished->NoteRecordBegun();
    AddRecording("Idle", 1, 0);
    AddRecording("Unshown", 1, 6)->connected = 0;
    CIDevice::SetRecordStreamType(1);
    TRecManagerDlg dialog;
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    ASSERT_GE(list->columnCount(), 9);
    struct Row {
        const char* plan;
        QString state;
        int ball;
        int channelNo;
    };
    const Row rows[] = {{"Office", GetLangText(11149), 0, 20},
                        {"", "Waiting for the camera", 1, 21},
                        {"Schedule 2", GetLangText(11151), 1, 22},
                        {"Office", GetLangText(11149), 0, 24}};
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0), QString::number(i + 1));
        EXPECT_EQ(item->text(1), "Lobby DVR");
        EXPECT_EQ(item->text(2), "127.0.0.10");
        EXPECT_EQ(item->text(3), QString::number(rows[i].channelNo));
        EXPECT_EQ(item->text(5), GetLangText(10410));
        EXPECT_EQ(item->text(6), rows[i].plan) << i;
        EXPECT_EQ(item->text(7), rows[i].state) << i;
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), rows[i].ball) << i;
        EXPECT_FALSE(item->icon(0).isNull()) << i;  // the ball drawn by the skin
    }
    EXPECT_EQ(list->topLevelItem(0)->text(8), "C:/rec/cam.avi");
    // The state and the headings are read whole, in no column cut short.
    for (int column = 0; column < 8; ++column) {
        EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(list->headerItem()->text(column)))
            << column;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(list->topLevelItem(row)->text(column)))
                << column << " " << row;
    }
    CIDevice::SetRecordStreamType(0);

    const std::pair<int, int> states[] = {{1, 11153}, {4, 11153}, {2, 11151}, {3, 11152}, {6, 11149}};
    for (auto [state, text] : states) EXPECT_EQ(RecordStateText(state), GetLangText(text)) << state;
    for (int state : {0, 5, 7}) EXPECT_EQ(RecordStateText(state), "") << state;
    // Until its first picture a recording waits for the camera, whatever its stream says.
    const struct {
        int state;
        bool begun;
        QString text;
    } rowStates[] = {{5, false, "Waiting for the camera"},
                     {2, false, "Waiting for the camera"},
                     {3, false, "Waiting for the camera (Link failed)"},
                     {3, true, "Link failed"},
                     {2, true, "Linked"},
                     {6, false, GetLangText(11149)}};
    for (const auto& row : rowStates)
        EXPECT_EQ(RecordRowStateText(row.state, row.begun), row.text) << row.state << row.begun;
    EXPECT_EQ(StreamTypeText(2), GetLangText(11058));
    EXPECT_EQ(StreamTypeText(3), "");
}

class ArmingForm : public PlanEditorTest {
protected:
    void Arm(int devId, int armed, int schedule) {
        ASSERT_TRUE(ExecuteSQL("update DevMng set IsDefence=?, ScheduleID=? where DevID=?", {armed, schedule, devId}));
        Device(devId)->SetDefence(armed);
        Device(devId)->SetScheduleID(schedule);
    }
    std::unique_ptr<TDeviceFormDlg> Open(int schedule) {
        auto form = std::make_unique<TDeviceFormDlg>();
        form->SetScheduleID(schedule);
        form->show();
        return form;
    }
    int Row(TDeviceFormDlg& form, int devId) {
        for (int row = 0; row < form.List()->topLevelItemCount(); ++row)
            if (form.List()->topLevelItem(row)->text(5).toInt() == devId) return row;
        return -1;
    }
    QString Stored(int devId) {
        return Field("DevMng", "IsDefence", "DevID", devId) + "," + Field("DevMng", "ScheduleID", "DevID", devId);
    }
    QString Object(int devId) {
        return QStringLiteral("%1,%2").arg(Device(devId)->IsDefence()).arg(Device(devId)->GetScheduleID());
    }
};

TEST_F(ArmingForm, ListsDevicesAndArmsExactlyTheTickedOnes) {
    Arm(ids.dvr, 1, 2);     // armed with another schedule
    Arm(ids.nvr, 1, 0);     // armed without a schedule
    Arm(ids.camera, 0, 1);  // not armed, stored schedule equals the form's
    auto form = Open(1);
    CCheckListCtrl* list = form->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);  // devices only: no channels, areas or unknown kinds
    const int dvr = Row(*form, ids.dvr), nvr = Row(*form, ids.nvr), camera = Row(*form, ids.camera);
    EXPECT_EQ(list->topLevelItem(dvr)->text(1), "Lobby DVR");
    EXPECT_EQ(list->topLevelItem(dvr)->text(2), "127.0.0.10");
    EXPECT_EQ(list->topLevelItem(dvr)->text(3), GetLangText(11121));
    EXPECT_EQ(list->topLevelItem(dvr)->text(4), "Schedule 2");
    EXPECT_EQ(list->topLevelItem(nvr)->text(4), GetLangText(11113));
    EXPECT_EQ(list->topLevelItem(camera)->text(3), "");
    EXPECT_EQ(list->topLevelItem(camera)->text(4), "");
    for (int row : {dvr, nvr, camera}) EXPECT_FALSE(list->GetCheck(row)) << row;

    list->SetCheck(dvr, true);
    EXPECT_TRUE(form->OnOK());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored(ids.dvr), "1,1");
    EXPECT_EQ(Object(ids.dvr), "1,1");
    EXPECT_EQ(Stored(ids.nvr), "1,0");
    EXPECT_EQ(Stored(ids.camera), "0,1");

    // Unticking every row disarms the devices of this schedule and no other.
    Arm(ids.camera, 1, 3);
    auto again = Open(1);
    EXPECT_TRUE(again->List()->GetCheck(Row(*again, ids.dvr)));
    again->List()->SetCheck(Row(*again, ids.dvr), false);
    EXPECT_TRUE(again->OnOK());
    EXPECT_EQ(Stored(ids.dvr), "0,0");
    EXPECT_EQ(Object(ids.dvr), "0,0");
    EXPECT_EQ(Stored(ids.nvr), "1,0");
    EXPECT_EQ(Stored(ids.camera), "1,3");
}

TEST_F(ArmingForm, CheckAllHeaderArmsEveryDeviceAndARefusedCommitChangesNothing) {
    Arm(ids.dvr, 1, 4);
    auto form = Open(4);
    form->List()->Header()->OnItemClick(0);
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(form->List()->GetCheck(row)) << row;
    // The last device's row refuses: the earlier ones roll back and no object changes.
    RefuseUpdates("DevMng", QStringLiteral("new.DevID = %1").arg(ids.camera));
    EXPECT_FALSE(form->OnOK());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Stored(ids.nvr), "0,0");
    EXPECT_EQ(Object(ids.nvr), "0,0");
    ASSERT_TRUE(ExecuteSQL("drop trigger refuse_DevMng"));
    EXPECT_TRUE(form->OnOK());
    for (int devId : {ids.dvr, ids.nvr, ids.camera}) {
        EXPECT_EQ(Stored(devId), "1,4") << devId;
        EXPECT_EQ(Object(devId), "1,4") << devId;
    }
}

TEST_F(ArmingForm, ThousandDevicesAreListedAndArmedInOneStep) {
    ASSERT_TRUE(ExecuteSQL(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
        "insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName, LoginPsw, ChannelNum) "
        "select ?, 4, 'Cam ' || i, '10.0.' || (i / 250) || '.' || (i % 250 + 1), 8000, 80, 'admin', 'pw', 0 from n",
        {ids.lobby}));
    liveTree->Reload();
    auto form = Open(5);
    ASSERT_EQ(form->List()->topLevelItemCount(), 1003);
    form->List()->Header()->OnItemClick(0);
    EXPECT_TRUE(form->OnOK());
    EXPECT_EQ(GetRecordCount("select * from DevMng where IsDefence = 1 and ScheduleID = 5"), 1003);
    std::vector<CIDevice*> armed;
    m_cache->GetDefenceDevices(5, armed);
    EXPECT_EQ(armed.size(), 1003u);
}
