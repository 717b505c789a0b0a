// The week grid under the mouse and the week schedule editor against a real database: painting a
// stretch, refusals that write nothing, a refused write that changes nothing, odd stored days,
// and the two dependent dialogs opened for the row's schedule.
#include "PlanEditorSupport.h"

#include "common/OperatorActions.h"

#include "config/schedules/CScheduleWnd.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>

namespace {
QPoint Cell(const CScheduleWnd& grid, int day, int slot) {
    return {grid.Geometry().CellLeft(slot) + grid.Geometry().cellWidth / 2, grid.Geometry().RowTop(day) + 8};
}

// A press on one cell, moves to the given points, the release at the last.
void Drag(CScheduleWnd& grid, QPoint from, std::initializer_list<QPoint> moves) {
    SendMouse(&grid, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint last = from;
    for (QPoint to : moves) {
        SendMouse(&grid, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        last = to;
    }
    SendMouse(&grid, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
}
}  // namespace

class ScheduleEditor : public PlanEditorTest {
protected:
    void SetUp() override {
        PlanEditorTest::SetUp();
        dialog = std::make_unique<TTimeScheduleDlg>();
        dialog->show();
    }
    void TearDown() override {
        dialog.reset();
        PlanEditorTest::TearDown();
    }
    void Click(int row) { dialog->OnClickScheduleList(row); }
    QString StoredDay(int id, const char* day) { return Field("TimeSchedule", day, "ID", id); }

    std::unique_ptr<TTimeScheduleDlg> dialog;
};

TEST_F(ScheduleEditor, GridDragsSwitchOneRowAndRepaintOnlyTheirStrip) {
    CScheduleWnd& grid = *dialog->Grid();
    ASSERT_GT(grid.Geometry().cellWidth, 1);
    _UNIT_SCHEDULE empty;
    empty.Slots[3][50] = 7;
    grid.SetSchedule(empty);

    // From slot 10 leftwards to slot 4 on an off cell, ending over another row.
    SendMouse(&grid, QEvent::MouseButtonPress, Cell(grid, 1, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&grid, QEvent::MouseMove, Cell(grid, 3, 4), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(grid.IsDragging());
    EXPECT_EQ(grid.LastRepaintRect(), QRect(QPoint(grid.Geometry().CellLeft(4), grid.Geometry().RowTop(1) + 2),
                                            QPoint(grid.Geometry().CellLeft(10) + grid.Geometry().cellWidth,
                                                   grid.Geometry().RowTop(1) + 14)));
    SendMouse(&grid, QEvent::MouseButtonRelease, Cell(grid, 3, 4), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(grid.IsDragging());
    EXPECT_EQ(DayToDigits(grid.GetSchedule().Slots[1]), QString(4, u'0') + QString(7, u'3') + QString(85, u'0'));
    EXPECT_EQ(DayToDigits(grid.GetSchedule().Slots[3]), QString(50, u'0') + u'7' + QString(45, u'0'));

    // Beyond the right end, released outside the window: up to slot 95. A click toggles one cell.
    Drag(grid, Cell(grid, 2, 90), {QPoint(grid.width() + 40, -30)});
    Drag(grid, Cell(grid, 2, 0), {});
    EXPECT_EQ(DayToDigits(grid.GetSchedule().Slots[2]), u'3' + QString(89, u'0') + QString(6, u'3'));
    // A press beside the cells starts nothing.
    Drag(grid, QPoint(5, 5), {QPoint(400, Cell(grid, 2, 0).y())});
    EXPECT_EQ(DayToDigits(grid.GetSchedule().Slots[2]), u'3' + QString(89, u'0') + QString(6, u'3'));

    // Hovering shows the stretch around the cell.
    SendMouse(&grid, QEvent::MouseMove, Cell(grid, 1, 7), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid.TipText(), "01:00-02:45(" + GetLangText(10897) + ")");
    SendMouse(&grid, QEvent::MouseMove, Cell(grid, 5, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid.TipText(), "00:00-24:00");
}

TEST_F(ScheduleEditor, SavePaintsTheRowThenTheMainFrameListLogAndNotice) {
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 15);
    EXPECT_EQ(dialog->SelectedRow(), 0);
    EXPECT_EQ(dialog->NameEdit()->text(), "Schedule 1");
    Click(1);
    CScheduleWnd& grid = *dialog->Grid();
    // Monday 08:00-12:30 painted with the mouse.
    Drag(grid, Cell(grid, 1, 32), {Cell(grid, 1, 40), Cell(grid, 1, 49)});
    dialog->NameEdit()->setText("Office \"hours\" - drop Log");
    EXPECT_TRUE(dialog->OnBnClickedModify());

    const QString monday = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    EXPECT_EQ(StoredDay(2, "Monday"), monday);
    EXPECT_EQ(Field("TimeSchedule", "Name", "ID", 2), "Office \"hours\" - drop Log");
    EXPECT_EQ(StoredDay(2, "Sunday"), QString(96, u'0'));
    EXPECT_EQ(DayToDigits(schedules[2].Slots[1]), monday);
    EXPECT_EQ(schedules[2].Name, "Office \"hours\" - drop Log");
    EXPECT_EQ(dialog->List()->topLevelItem(1)->text(2), schedules[2].Name);
    EXPECT_EQ(notices, QStringList{QStringLiteral("Schedule saved: ") + schedules[2].Name});
    EXPECT_EQ(SavedLogRows(10108), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ScheduleEditor, RefusalsWriteNothing) {
    // Read as the operator reads it: the field, the name and why, no device in a schedule.
    const QString dupe = QStringLiteral("Schedule name \u201CSchedule 1\u201D\nThis name is already in use.");
    struct Case {
        int row;
        QString name;
        QString message;
        QString nameAfter;
    };
    const Case cases[] = {
        {-1, "Fine", GetLangText(10737), "Fine"},
        {1, "", GetLangText(10738), ""},
        {1, "A/B", GetLangText(10788) + GetLangText(10701), "A/B"},
        {1, QString(33, u'x'), GetLangText(11127), QString(33, u'x')},
        {1, "Schedule 1", dupe, "Schedule 2"},
    };
    dialog->NameEdit()->setMaxLength(40);
    const QString before = Dump("TimeSchedule");
    for (const Case& c : cases) {
        boxes.clear();
        if (c.row >= 0) Click(c.row);
        dialog->NameEdit()->setText(c.name);
        if (c.row < 0) Click(-1);
        EXPECT_FALSE(dialog->OnBnClickedModify()) << c.name.toStdString();
        EXPECT_EQ(boxes, QStringList{c.message}) << c.name.toStdString();
        EXPECT_EQ(dialog->NameEdit()->text(), c.nameAfter);
    }
    EXPECT_EQ(Dump("TimeSchedule"), before);
    EXPECT_TRUE(notices.isEmpty());
    // Beside the rows the grid is emptied and the name kept.
    EXPECT_EQ(DayToDigits(dialog->Grid()->GetSchedule().Slots[0]), QString(96, u'0'));

    // Other letter case and 32 characters are accepted.
    Click(1);
    dialog->NameEdit()->setText("SCHEDULE 1");
    EXPECT_TRUE(dialog->OnBnClickedModify());
    dialog->NameEdit()->setText(QString(32, u'n'));
    EXPECT_TRUE(dialog->OnBnClickedModify());
    EXPECT_EQ(schedules[2].Name, QString(32, u'n'));
}

TEST_F(ScheduleEditor, RefusedWriteLeavesMapListLogAndNoticeAsTheyWere) {
    RefuseUpdates("TimeSchedule");
    const _UNIT_SCHEDULE before = schedules[1];
    CScheduleWnd& grid = *dialog->Grid();
    Drag(grid, Cell(grid, 4, 0), {Cell(grid, 4, 20)});
    dialog->NameEdit()->setText("Never stored");
    EXPECT_FALSE(dialog->OnBnClickedModify());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(schedules[1].Name, before.Name);
    EXPECT_EQ(schedules[1].Slots, before.Slots);
    EXPECT_EQ(dialog->List()->topLevelItem(0)->text(2), "Schedule 1");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(SavedLogRows(10108), 0);
}

TEST_F(ScheduleEditor, OddStoredDaysLoadAsOffAndSaveBackUnchanged) {
    const QString shortDay = "33";
    const QString letters = "ab3x" + QString(92, u'0');
    ASSERT_TRUE(ExecuteSQL("update TimeSchedule set Sunday=?, Monday=?, Tuesday=? where ID = 3",
                           {shortDay, letters, QString(200, u'3')}));
    LoadMaps();
    dialog->FillScheduleList();
    Click(2);
    const auto& grid = dialog->Grid()->GetSchedule();
    EXPECT_EQ(FindRun(grid.Slots[1], 1).on, false);  // 'b' is off
    EXPECT_TRUE(dialog->OnBnClickedModify());
    EXPECT_EQ(StoredDay(3, "Sunday"), shortDay + QString(94, u'0'));
    EXPECT_EQ(StoredDay(3, "Monday"), letters);
    EXPECT_EQ(StoredDay(3, "Tuesday"), QString(96, u'3'));
}

TEST_F(ScheduleEditor, DependentDialogsGetTheIdentifierTheRowShows) {
    schedules.erase(2);
    dialog->FillScheduleList();
    std::vector<std::pair<std::string, int>> opened;
    SetTreeDialogRunner([&](QDialog& d) {
        if (auto* plan = qobject_cast<TRecPlanCfgDlg*>(&d)) opened.push_back({"plan", plan->ScheduleID()});
        if (auto* form = qobject_cast<TDeviceFormDlg*>(&d)) opened.push_back({"form", form->ScheduleID()});
        return int(QDialog::Rejected);
    });
    Click(1);  // the second row: schedule 3
    dialog->RecPlanButton()->click();
    dialog->DefenceButton()->click();
    Click(-1);
    dialog->RecPlanButton()->click();
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"plan", 3}, {"form", 3}}));
    EXPECT_EQ(boxes, QStringList{GetLangText(10737)});
}

// The highlighted schedule is the one the buttons act on, whichever way the operator moved there:
// a click on the first row and two presses of the down arrow put the third schedule in the grid and
// the name field, Save stores it, and the dependent dialogs open for it.
TEST_F(ScheduleEditor, ArrowKeysMoveTheScheduleTheButtonsActOn) {
    QTreeWidget* list = dialog->List();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(Operator::ClickItem(list, list->topLevelItem(0)));
    ASSERT_TRUE(Operator::PressKey(list, Qt::Key_Down));
    ASSERT_TRUE(Operator::PressKey(list, Qt::Key_Down));
    ASSERT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(2)});
    EXPECT_EQ(dialog->SelectedRow(), 2);
    EXPECT_EQ(dialog->NameEdit()->text(), schedules[3].Name);

    std::vector<int> opened;
    SetTreeDialogRunner([&](QDialog& d) {
        if (auto* plan = qobject_cast<TRecPlanCfgDlg*>(&d)) opened.push_back(plan->ScheduleID());
        if (auto* form = qobject_cast<TDeviceFormDlg*>(&d)) opened.push_back(form->ScheduleID());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Operator::Click(dialog->RecPlanButton()));
    ASSERT_TRUE(Operator::Click(dialog->DefenceButton()));
    EXPECT_EQ(opened, (std::vector<int>{3, 3}));

    ASSERT_TRUE(Operator::TypeInto(dialog->NameEdit(), QStringLiteral("Night watch")));
    ASSERT_TRUE(Operator::Click(dialog->SaveButton()));
    EXPECT_EQ(Field("TimeSchedule", "Name", "ID", 3), "Night watch");
    EXPECT_EQ(Field("TimeSchedule", "Name", "ID", 1), "Schedule 1");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "Night watch");

    // Back in the list, one up: the second schedule.
    ASSERT_TRUE(Operator::ClickItem(list, list->topLevelItem(2)));
    ASSERT_TRUE(Operator::PressKey(list, Qt::Key_Up));
    EXPECT_EQ(dialog->SelectedRow(), 1);
    EXPECT_EQ(dialog->NameEdit()->text(), schedules[2].Name);
}
