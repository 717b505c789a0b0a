// Week schedules and recording plans as an operator uses them in the running program against a
// simulated camera: a stretch of Monday painted with the mouse and saved, the channel put on that
// schedule in the recording-plan dialog the editor opens, and the running program's 2 s scan
// keeping it from recording outside the stretch. The program's clock is moved.
#include "common/SimRtspProcess.h"
#include "common/TzScope.h"
#include "common/WaitFor.h"
#include "config/schedules/PlanRecords.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoPViewDlg.h"
#include "platform/WinTime.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/TChildView.h"
#include "Style/CPngButton.h"
#include "trees/DialogSeams.h"
#include "trees/TCheckBoxTree.h"

#include <QtCore/QDate>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

void Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QPoint Cell(const CScheduleWnd& grid, int day, int slot) {
    return {grid.Geometry().CellLeft(slot) + grid.Geometry().cellWidth / 2, grid.Geometry().RowTop(day) + 8};
}

QTreeWidgetItem* ItemOf(QTreeWidgetItem* item, CIDevice* object) {
    if (TBaseTree::ItemObject(item) == object) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = ItemOf(item->child(i), object)) return found;
    return nullptr;
}

class SchedulePlanOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SetTreeDialogRunner({});
        ShownProgramFixture::TearDown();
        SetClockSource({});
    }
    void Start(int rtspPort) {
        AppSeams seams = Seams();
        auto registerUser = seams.runRegister;
        seams.runRegister = [registerUser, rtspPort] {
            const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                              {QStringLiteral("Yard")});
            const qint64 dvr = ExecuteInsert(
                QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, HttpPort, nType, ChannelNum,"
                               " LoginName, LoginPsw) values (?,?,?,?,80,4,1,?,?)"),
                {area, QStringLiteral("Yard camera"), QStringLiteral("127.0.0.1"), rtspPort, QStringLiteral("admin"),
                 QStringLiteral("admin")});
            ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType,"
                                         " StreamType, RecScheduleID) values (?,1,?,3,1,1,0)"),
                          {dvr, QStringLiteral("Gate")});
            ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                         " (?, 'x', '1', '32767')"),
                          {QStringLiteral("first")});
            return registerUser();
        };
        StartShown(seams);
    }
    void SetNow(const QDate& day, int hour, int minute) {
        SYSTEMTIME t{};
        t.wYear = day.year(), t.wMonth = day.month(), t.wDay = day.day();
        t.wHour = hour, t.wMinute = minute;
        const int64_t ms = LocalTimeToSeconds(t) * 1000;
        SetClockSource([ms] { return ms; });
    }

    TzScope zone{"UTC"};
    // The last Monday up to today: near the real date, so the disk clean-up leaves the files alone.
    QDate monday = QDate::currentDate().addDays(-((QDate::currentDate().dayOfWeek() + 6) % 7));
};

}  // namespace

TEST_F(SchedulePlanOperatorTest, PaintedStretchAndRecordingPlanReachTheRunningProgram) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view);
    CIDevice* channel = nullptr;
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    for (CIDevice* object : objects)
        if (object->IsChannel()) channel = object;
    ASSERT_TRUE(channel);

    // Before the stretch, the channel playing in the first window.
    SetNow(monday, 7, 50);
    Grid().SelectWnd(0);
    ASSERT_EQ(Grid().GetWnd(0)->PlayChannel(channel), 1);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }, 15000));

    // The schedule editor as the configuration section runs it: schedule 2, Monday 08:00-12:30.
    TTimeScheduleDlg editor;
    editor.show();
    QTreeWidget* list = editor.List();
    ASSERT_GE(list->topLevelItemCount(), 2);
    Mouse(list->viewport(), QEvent::MouseButtonPress, list->visualItemRect(list->topLevelItem(1)).center(),
          Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(editor.SelectedRow(), 1);
    CScheduleWnd* grid = editor.Grid();
    Mouse(grid, QEvent::MouseButtonPress, Cell(*grid, 1, 32), Qt::LeftButton, Qt::LeftButton);
    for (int slot : {36, 44, 49}) Mouse(grid, QEvent::MouseMove, Cell(*grid, 1, slot), Qt::NoButton, Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, Cell(*grid, 1, 49), Qt::LeftButton, Qt::NoButton);
    editor.SaveButton()->click();
    const QString stretch = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    EXPECT_EQ(GetFieldWhere("TimeSchedule", "Monday", "ID", 2), stretch);
    _UNIT_SCHEDULE held;
    ASSERT_EQ(frame->GetSchedule(2, held), 1);
    EXPECT_EQ(DayToDigits(held.Slots[1]), stretch);

    // Button 16047: the channel ticked in the recording-plan dialog, then OK.
    SetTreeDialogRunner([&](QDialog& dialog) {
        auto* plan = qobject_cast<TRecPlanCfgDlg*>(&dialog);
        if (!plan) return int(QDialog::Rejected);
        dialog.show();
        QTreeWidgetItem* item = ItemOf(plan->Tree()->invisibleRootItem(), channel);
        EXPECT_TRUE(item);
        if (item) plan->Tree()->OnStateIconClick(item);
        EXPECT_TRUE(plan->OnOK());
        return dialog.result();
    });
    editor.RecPlanButton()->click();
    EXPECT_EQ(channel->GetRecScheduleID(), 2);
    EXPECT_EQ(GetFieldWhere("ChannelMng", "RecScheduleID", "ChannelID", channel->GetID()), "2");

    // The running program's 2 s scan: nothing records outside the stretch, and the top bar's
    // recording-management button lists no channel.
    EXPECT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }, 10000)) << channel->IsRecording();
    int listed = -1;
    SetTreeDialogRunner([&](QDialog& dialog) {
        if (auto* records = qobject_cast<TRecManagerDlg*>(&dialog)) listed = records->List()->topLevelItemCount();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(view->TopBar().Button(1116));
    view->TopBar().Button(1116)->click();
    EXPECT_EQ(listed, 0);
}
