// The schedule and plan dialogs with a painted week, written into <build>/screenshots for a person
// to look at.
#include "PlanEditorSupport.h"

#include "Style/CCheckListCtrl.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"

#include <QtCore/QDir>

namespace {
// The widget is drawn into a picture in memory, so nothing else on the screen gets into it. False
// means that the file could not be written.
bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    return widget.grab().save(folder + name + QStringLiteral(".png"));
}

// A channel whose recording state the test sets by hand. Only state 6 has a file name; any other
// state, such as the 5 used below, gives an empty one.
class ShownRecording : public StreamingChannel {
public:
    using StreamingChannel::StreamingChannel;
    int IsRecording() override { return state; }
    QString GetRecordFileName() override { return state == 6 ? QStringLiteral("C:/Record/Lobby_20.avi") : QString(); }
    int state = 6;
};
}  // namespace

using PlanScreenshot = PlanEditorTest;

TEST_F(PlanScreenshot, EditorsWithAPaintedWeek) {
    // Working days 08:00-12:30 and 13:30-18:00, Saturday morning.
    _UNIT_SCHEDULE& week = schedules[2];
    // A day has 96 slots of 15 minutes, so slot 32 is 08:00, 50 is 12:30, 54 is 13:30 and 72 is
    // 18:00, with the upper ends excluded. The week is painted into the map behind the hooks, not
    // into the table.
    for (int day = 1; day <= 5; ++day)
        for (int slot = 0; slot < 96; ++slot) week.Slots[day][slot] = (slot >= 32 && slot < 50) || (slot >= 54 && slot < 72) ? 3 : 0;
    // Slots 36 to 47 are 09:00 to 12:00.
    for (int slot = 36; slot < 48; ++slot) week.Slots[6][slot] = 3;
    TTimeScheduleDlg schedule;
    schedule.show();
    schedule.OnClickScheduleList(1);
    EXPECT_TRUE(SaveScreenshot(schedule, QStringLiteral("time_schedule_editor")));

    plans[1].AlarmRec = 1;
    plans[1].AlarmRecTime = 10;
    plans[1].AlarmSoundFile = programDir.file("Sound/Alarm1.wav");
    TAlarmScheduleDlg plan;
    plan.show();
    EXPECT_TRUE(SaveScreenshot(plan, QStringLiteral("alarm_plan_editor")));

    TRecPlanCfgDlg recordPlan;
    recordPlan.SetScheduleID(1);
    recordPlan.show();
    EXPECT_TRUE(SaveScreenshot(recordPlan, QStringLiteral("record_plan_dialog")));

    ASSERT_TRUE(ExecuteSQL("update DevMng set IsDefence=1, ScheduleID=2 where DevID=?", {ids.dvr}));
    // The update went straight to the table, so the cached device must be read again before the
    // form opens.
    m_cache->ReloadDevice(Device(ids.dvr));
    TDeviceFormDlg form;
    form.SetScheduleID(2);
    form.show();
    EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("device_arming_form")));

    // The schedule is set after the helper returns, because the helper reloads the channel from
    // its stored row. -1 means that no preview window shows it.
    AddStreamingChannel<ShownRecording>("Lobby 20", -1)->SetRecScheduleID(2);
    AddStreamingChannel<ShownRecording>("Lobby 21", -1)->state = 5;
    TRecManagerDlg records;
    records.show();
    EXPECT_TRUE(SaveScreenshot(records, QStringLiteral("record_management")));
}
