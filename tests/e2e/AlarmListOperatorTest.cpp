// The live alarm list and the operations section as an operator meets them in the started
// program: with "pop up the alarm list" ticked on the settings page, a motion alarm of a
// simulated recorder whose channel plays pops the hidden list up on the motion filter; a video
// loss is kept but not shown until all alarms are chosen; clearing the list silences the alarm; the operations section opens the About box.
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "devices/TActionServer.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/ArmedRecorderFixture.h"
#include "e2e/OperatorSteps.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/startup/CAboutDlg.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/frame/TChildView.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

namespace {

using namespace Operator;

class AlarmListOperatorTest : public ArmedRecorderFixture {
protected:
    void PrepareProgramFolder() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
    }
    TAlarmRecordDlg* List() { return qobject_cast<TAlarmRecordDlg*>(frame->View()->TopBar().AlarmList()); }
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < List()->Rows().RowCount(); ++row) texts << List()->Rows().Text(row, column);
        return texts;
    }
};

}  // namespace

TEST_F(AlarmListOperatorTest, MotionPopsTheListUpAndClearingSilencesTheAlarm) {
    // "Open the alarm list on each alarm" ticked and saved on the settings page.
    SaveInSettingsPage(frame->View(), [](CDlgPath& page) {
        ASSERT_FALSE(page.PopupAlarmCheck()->isChecked());
        ASSERT_TRUE(Click(page.PopupAlarmCheck()));
    });
    ASSERT_EQ(app->m_sysConfig.PopupAlarmWnd, 1);
    // Plan 1 rings for a minute; the list is the point here, not the recording or the pop-up.
    AlarmPlanChoice plan;
    plan.sound = true;
    plan.soundFile = dir.file("yard.wav");
    plan.ringSeconds = QStringLiteral("60");
    ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(frame->View(), plan));
    _ALARM_LINKAGE saved;
    ASSERT_EQ(frame->GetAlarmLinkage(1, saved), 1);
    ASSERT_EQ(saved.AlarmSoundFile, plan.soundFile);
    ASSERT_EQ(saved.RingTime, 60);
    ASSERT_TRUE(List());
    EXPECT_EQ(g_pAlarmRecordDlg, List());
    EXPECT_FALSE(List()->isVisible());

    ASSERT_TRUE(AddArmedRecorder(0x60001, 0x60002));
    WatchInWindow(frame->View(), QStringLiteral("Yard 1"), 0);
    CVideoPViewDlg* window = frame->View()->Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 60000));

    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([&] { return List()->isVisible(); }, 60000));
    EXPECT_EQ(List()->FilterType(), ALARM_MOTION);
    ASSERT_EQ(List()->Rows().RowCount(), 1);
    const QString port = QString::number(rtsp.port());
    EXPECT_EQ(List()->Rows().Text(0, AlarmListModel::Source), "127.0.0.1_" + port + "_ch01");
    EXPECT_EQ(List()->Rows().Text(0, AlarmListModel::Type), GetLangText(10705));
    EXPECT_EQ(List()->Rows().Text(0, AlarmListModel::User), "first");
    const _tagALARM_UINT* motion = List()->Store().Find(List()->Rows().KeyAt(0));
    ASSERT_TRUE(motion);
    EXPECT_EQ(List()->Rows().Text(0, AlarmListModel::Time), AlarmLocalTimeText(motion->time));
    EXPECT_LE(std::abs(motion->time - QDateTime::currentSecsSinceEpoch()), 60);
    AlarmSoundThread& sound = frame->Parts().Find<AlarmOutputsPart>()->Sound();
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == dir.file("yard.wav").toStdString(); }));

    // A video loss is kept under the motion filter; all alarms shows both, newest first.
    Raise("videolost", 1);
    ASSERT_TRUE(WaitFor([&] { return List()->Store().Size() == 2; }, 60000));
    EXPECT_EQ(List()->Rows().RowCount(), 1);
    ASSERT_TRUE(Click(List()->Button(AlarmList::kFilterAll)));
    EXPECT_EQ(Column(AlarmListModel::Type), (QStringList{GetLangText(10707), GetLangText(10705)}));
    EXPECT_EQ(Column(AlarmListModel::Number), (QStringList{"    2", "    1"}));

    // Right click on a row, "Clear" in its menu: the list is empty and the alarm sound stops.
    QTreeView* view = List()->List();
    QApplication::processEvents();  // the view lays the rebuilt rows out
    ASSERT_TRUE(ChooseMenuItem([&] { RightClickItem(view, view->model()->index(1, 0)); }, {GetLangText(10149)}));
    EXPECT_EQ(List()->Rows().RowCount(), 0);
    EXPECT_EQ(List()->Store().Size(), 0u);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing().empty(); }));

    // The operations section takes the height of its layout file; under the shipped "Lan.ini" row 2
    // is the remote playback, so row 3 opens the About box.
    TMenuToolDlg& operations = frame->View()->RightPanel().OperationsSection();
    ASSERT_TRUE(Click(&operations, QPoint(60, 15)));
    EXPECT_EQ(operations.height(), 150);
    EXPECT_TRUE(InDialog<CAboutDlg>([&] { Click(&operations, QPoint(60, 110)); },
                                    [](CAboutDlg& about) { ClickButton(&about, GetLangText(10293)); }));
}
