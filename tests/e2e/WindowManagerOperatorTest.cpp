// The program on a real desktop (an X server with a window manager), as the operator's mouse and
// the window manager meet it: presses, drags and releases go through the server and its pointer
// grab, so a window move that the window manager runs takes the mouse away from the program just
// as it does for an operator. The week grid of the schedule editor is painted and the schedule
// saved without the dialog moving; the frame minimised on a desktop without a notification area
// can be brought back.
#include "common/OperatorActions.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "common/XDesktop.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/DbAccess.h"
#include "Style/SkinLook.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QTreeWidget>

using namespace Operator;

namespace {

QPoint CellPoint(const CScheduleWnd& grid, int day, int slot) {
    return {grid.Geometry().CellLeft(slot) + grid.Geometry().cellWidth / 2, grid.Geometry().RowTop(day) + 8};
}

bool Shown(const QString& what, bool shown) {
    if (!shown) ADD_FAILURE() << what.toStdString();
    return shown;
}

// The operator's press on the point of the widget, with the real pointer; false (and a failure)
// when they could not reach it.
bool PointerPress(QWidget* widget, QPoint point) {
    const QString why = WhyUnreachable(widget, point);
    if (!why.isEmpty()) return Shown(why, false);
    return XDesktop::MoveTo(widget->mapToGlobal(point)) && XDesktop::Press();
}

bool PointerClick(QWidget* widget, QPoint point = kMiddle) {
    if (point == kMiddle) point = widget->rect().center();
    return PointerPress(widget, point) && XDesktop::Release();
}

class WindowManagerOperatorTest : public ShownProgramFixture {
protected:
    void SetUp() override {
        const QString why = XDesktop::WhyUnavailable();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ShownProgramFixture::SetUp();
    }
    void TearDown() override {
        ShownProgramFixture::TearDown();
        qApp->setStyleSheet(QString());
    }
    void Start() {
        ApplySkinLook(*qApp);
        StartShown(WithSimDvr(Seams(), dvr.port(), 2, QStringLiteral("Yard"), QStringLiteral("Yard DVR"),
                              QStringLiteral("Cam ")));
        ASSERT_TRUE(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    SimRtspProcess dvr{2, "admin", "admin", "640x360", "352x288"};
};

}  // namespace

TEST_F(WindowManagerOperatorTest, WeekGridPaintsUnderThePointerAndTheEditorStaysPut) {
    Start();
    const QString stretch = QString(32, u'0') + QString(18, u'3') + QString(46, u'0');
    InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [&](TTimeScheduleDlg& editor) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QTreeWidget* list = editor.List();
        ASSERT_GE(list->topLevelItemCount(), 2);
        ASSERT_TRUE(ClickItem(list, list->topLevelItem(1)));
        CScheduleWnd* grid = editor.Grid();
        const QPoint placed = editor.frameGeometry().topLeft();

        // Monday 08:00 to 12:30 painted with the mouse: the cells follow it, the dialog stays.
        ASSERT_TRUE(PointerPress(grid, CellPoint(*grid, 1, 32)));
        ASSERT_TRUE(Shown(QStringLiteral("the grid took no press"), WaitFor([&] { return grid->IsDragging(); })));
        ASSERT_TRUE(XDesktop::GlideTo(grid->mapToGlobal(CellPoint(*grid, 1, 49))));
        ASSERT_TRUE(XDesktop::Release());
        EXPECT_TRUE(Shown(QStringLiteral("the release never reached the grid"),
                          WaitFor([&] { return !grid->IsDragging(); }, 10000)));
        EXPECT_EQ(DayToDigits(grid->GetSchedule().Slots[1]), stretch);
        EXPECT_EQ(editor.frameGeometry().topLeft(), placed) << "the dialog moved with the mouse";

        ASSERT_TRUE(PointerClick(editor.SaveButton()));
        EXPECT_TRUE(Shown(QStringLiteral("the schedule was not stored"),
                          WaitFor([&] { return GetFieldWhere("TimeSchedule", "Monday", "ID", 2) == stretch; })));
    });
}

TEST_F(WindowManagerOperatorTest, MinimisedWithoutANotificationAreaTheFrameStaysWithinReach) {
    Start();
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    ASSERT_TRUE(XDesktop::Minimise(frame));
    ASSERT_TRUE(Shown(QStringLiteral("the frame did not minimise"), WaitFor([&] { return frame->isMinimized(); })));
    QCoreApplication::sendPostedEvents();  // what the frame queued on minimising
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible()) << "the frame hid itself with no icon to bring it back";
    ASSERT_TRUE(XDesktop::Activate(frame));
    EXPECT_TRUE(Shown(QStringLiteral("the window list did not bring the frame back"),
                      WaitFor([&] { return frame->isVisible() && !frame->isMinimized(); })));
}
