// The program on a real desktop (an X server with a window manager), as the operator's mouse and
// the window manager meet it: presses, drags and releases go through the server and its pointer
// grab, so a window move that the window manager runs takes the mouse away from the program just
// as it does for an operator. The week grid of the schedule editor is painted and the schedule
// saved without the dialog moving; the dialog itself moves by its background and stops with the
// release; a channel dragged from the device tree of group management onto a group joins it; the
// frame minimised on a desktop without a notification area can be brought back; questions and
// drop-down lists show over the dialog that opened them; the e-map and local playback stand in the
// work area with their title bars.
#include "common/OperatorActions.h"
#include "common/ShownMessageBoxes.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "common/XDesktop.h"
#include "devices/CIDevice.h"
#include "config/CChannelInfoDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/DialogSeams.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TGroupConfigDlg.h"

#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QToolTip>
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

// A point of the dialog's own background, where no control lies.
QPoint BackgroundPoint(const QWidget& dialog) {
    for (int y = dialog.height() - 12; y > 12; y -= 8)
        for (int x = 12; x < dialog.width() - 12; x += 8)
            if (!dialog.childAt(x, y)) return {x, y};
    return {};
}

QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the operator sees a control: its place in its window, from where the X server shows the
// window (not from the place Qt holds for it).
QRect ShownRect(const QWidget* control) {
    const QRect window = XDesktop::ShownGeometry(control->window());
    return QRect(window.topLeft() + control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

bool ShownByTheServer(const QWidget* window) {
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// Waits until the window shows and the place the program maps its points from (where a click
// goes, where a list opens) is where the X server shows it.
bool PlaceKnown(const QWidget* window) {
    QRect shown, held;
    if (WaitFor([&] {
            held = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
            return ShownByTheServer(window) && (shown = XDesktop::ShownGeometry(window)) == held;
        }))
        return true;
    ADD_FAILURE() << window->metaObject()->className() << " shows at " << Text(shown).toStdString()
                  << ", the program holds " << Text(held).toStdString() << " (its geometry "
                  << Text(window->geometry()).toStdString() << ")";
    return false;
}

// Opens the drop-down list with the operator's click on its arrow: it shows at its box, starting at
// the box's left edge, just below or over it; Escape closes it again.
void ExpectListAtItsBox(QComboBox* box) {
    ASSERT_TRUE(PointerClick(box, QPoint(box->width() - 6, box->height() / 2)));
    QWidget* list = box->view()->window();
    ASSERT_TRUE(Shown(QStringLiteral("the list did not open"), WaitFor([&] { return ShownByTheServer(list); })));
    const QRect at = ShownRect(box), shownList = XDesktop::ShownGeometry(list);
    EXPECT_LE(std::abs(shownList.left() - at.left()), 2) << "list at " << Text(shownList).toStdString() << ", its box at "
                                                         << Text(at).toStdString();
    EXPECT_TRUE(shownList.top() <= at.bottom() + 3 && shownList.bottom() >= at.top() - 3)
        << "list at " << Text(shownList).toStdString() << ", its box at " << Text(at).toStdString();
    ASSERT_TRUE(PressKey(box->view(), Qt::Key_Escape));
    EXPECT_TRUE(WaitFor([&] { return !list->isVisible(); }));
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
    void Start(const QString& dvrName = QStringLiteral("Yard DVR"), const QString& channelPrefix = QStringLiteral("Cam ")) {
        ApplySkinLook(*qApp);
        SetTreeDialogRunner({});  // the real modal dialogs, whatever an earlier test installed
        StartShown(WithSimDvr(Seams(), dvr.port(), 2, QStringLiteral("Yard"), dvrName, channelPrefix));
        ASSERT_TRUE(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The frame is shown maximised and then set normal at the test's size: the window manager
        // answers both some time later, and the frame's keeper may then place it in the work area,
        // so a click aimed before that lands where the frame no longer is. Settled: framed, at the
        // test's size (which the keeper leaves alone) or in the work area (the keeper's place).
        const QRect workArea = frame->screen()->availableGeometry();
        ASSERT_TRUE(Shown(QStringLiteral("the frame did not settle"), WaitFor([&] {
                              return frame->frameGeometry() != frame->geometry() &&
                                     (frame->size() == QSize(1280, 800) || workArea.contains(frame->frameGeometry()));
                          })));
        ASSERT_TRUE(PlaceKnown(frame));
    }

    SimRtspProcess dvr{2, "admin", "admin", "640x360", "352x288"};
};

}  // namespace

TEST_F(WindowManagerOperatorTest, WeekGridPaintsUnderThePointerAndTheEditorMovesOnlyByItsBackground) {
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

        // The background carries the dialog as far as the mouse goes, and no further after the release.
        const QPoint background = BackgroundPoint(editor);
        ASSERT_FALSE(background.isNull());
        const QPoint start = editor.frameGeometry().topLeft();
        const QPoint by(-60, 40);
        ASSERT_TRUE(PointerPress(&editor, background));
        ASSERT_TRUE(XDesktop::GlideTo(editor.mapToGlobal(background) + by));
        ASSERT_TRUE(XDesktop::Release());
        EXPECT_TRUE(Shown(QStringLiteral("the dialog did not follow the mouse"),
                          WaitFor([&] { return editor.frameGeometry().topLeft() == start + by; })));
        ASSERT_TRUE(XDesktop::GlideTo(QCursor::pos() + QPoint(80, 80)));
        ASSERT_TRUE(PointerClick(grid, CellPoint(*grid, 3, 10)));  // a later press still paints a cell
        EXPECT_TRUE(WaitFor([&] { return grid->GetSchedule().Slots[3][10] == _UNIT_SCHEDULE::kActive; }));
        EXPECT_EQ(editor.frameGeometry().topLeft(), start + by) << "the move went on after the release";
    });
}

TEST_F(WindowManagerOperatorTest, ChannelDraggedOntoAGroupJoinsIt) {
    Start();

    ASSERT_TRUE(g_pGroupTreeDlg);
    int channelId = 0;
    ASSERT_TRUE(InDialog<TGroupConfigDlg>(
        [&] { Click(view->TopBar().Button(TopTool::kGroupManagement)); },
        [&](TGroupConfigDlg& config) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&config));
            TDragTreeCtrl* devices = config.DeviceTree();
            QTreeWidget* groups = config.GroupTree();
            QTreeWidgetItem* channel = ItemNamed(devices, QStringLiteral("Cam 2"));
            ASSERT_TRUE(channel);
            channelId = TGroupConfigDlg::DeviceItemObject(channel)->GetID();
            ASSERT_TRUE(ExpandItem(devices, channel->parent()));
            QTreeWidgetItem* group = groups->topLevelItem(0);
            ASSERT_TRUE(group);
            const QPoint placed = config.frameGeometry().topLeft();

            const QRect from = devices->visualItemRect(channel);
            ASSERT_TRUE(PointerPress(devices->viewport(), QPoint(from.left() + 12, from.center().y())));
            // The tree takes the press, then starts the drag once the mouse has gone a little way
            // with the button held (a move in the same instant as the press starts none).
            ASSERT_TRUE(Shown(QStringLiteral("the device tree took no press"),
                              WaitFor([&] { return devices->currentItem() == channel; })));
            ASSERT_TRUE(XDesktop::GlideTo(QCursor::pos() + QPoint(30, 0), 3));
            ASSERT_TRUE(Shown(QStringLiteral("the device tree started no drag"),
                              WaitFor([&] { return devices->IsDragging(); }, 10000)));
            ASSERT_TRUE(XDesktop::GlideTo(groups->viewport()->mapToGlobal(groups->visualItemRect(group).center())));
            ASSERT_TRUE(XDesktop::Release());
            EXPECT_TRUE(Shown(QStringLiteral("the dropped channel did not join the group"),
                              WaitFor([&] { return group->childCount() == 1; }, 10000)));
            EXPECT_EQ(config.frameGeometry().topLeft(), placed) << "the dialog moved with the mouse";
            Click(config.findChild<CPngButton*>());  // the title bar's close button
        }));
    DEV_GROUP first;
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(1, first));
    ASSERT_EQ(first.ChannelList.size(), 1u);
    EXPECT_EQ(GetFieldWhere("GroupCHMng", "GroupID", "ChannelID", channelId), "1");
}

// The row's whole text shows as the operator rests the pointer on it.
void ExpectWholeUnderThePointer(QTreeWidget* tree, QTreeWidgetItem* item, const QString& whole) {
    ASSERT_TRUE(item);
    const QRect row = tree->visualItemRect(item);
    ASSERT_TRUE(XDesktop::MoveTo(tree->viewport()->mapToGlobal(QPoint(row.left() + row.width() / 2, row.center().y()))));
    EXPECT_TRUE(WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == whole; }, 10000))
        << "under the pointer: '" << QToolTip::text().toStdString() << "', the row: '" << whole.toStdString() << "'";
}

// A press on empty space of the tree, carried a little way and then over the target and let go.
void PressOnEmptySpaceAndCarryTo(QTreeWidget* tree, QPoint targetOnScreen) {
    const QPoint empty(tree->viewport()->width() / 2, tree->viewport()->height() - 8);
    ASSERT_FALSE(tree->itemAt(empty)) << "no empty space below the rows";
    ASSERT_TRUE(PointerPress(tree->viewport(), empty));
    ASSERT_TRUE(XDesktop::GlideTo(QCursor::pos() + QPoint(30, 0), 3));
    ASSERT_TRUE(XDesktop::GlideTo(targetOnScreen));
    ASSERT_TRUE(XDesktop::Release());
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    QCoreApplication::sendPostedEvents();  // what a drop would have posted
    QApplication::processEvents();
}

// Group management opens over the main window; a channel of a device found on the LAN (named after
// its address and port) reads whole under the pointer there and in the tour-group panel; a press on
// empty space of either tree carries nothing off (it carried the last item pressed); the panel's
// menu offers to continue the tour with the group in so many words.
TEST_F(WindowManagerOperatorTest, GroupManagementOpensOverTheMainWindowWithWholeNamesAndEmptySpaceDragsNothing) {
    const QString dvrName = QStringLiteral("NVR_127.0.0.1_19301");
    Start(dvrName, QStringLiteral("Camera channel "));
    const QString joinedName = dvrName + QStringLiteral("_Camera channel 2");
    ASSERT_TRUE(g_pGroupTreeDlg);
    ASSERT_TRUE(InDialog<TGroupConfigDlg>(
        [&] { Click(view->TopBar().Button(TopTool::kGroupManagement)); },
        [&](TGroupConfigDlg& config) {
            ASSERT_TRUE(PlaceKnown(&config));
            const QRect shown = XDesktop::ShownGeometry(&config), main = XDesktop::ShownGeometry(frame);
            EXPECT_LE((shown.center() - main.center()).manhattanLength(), 40)
                << "group management at " << Text(shown).toStdString() << ", the main window at " << Text(main).toStdString();
            TDragTreeCtrl* devices = config.DeviceTree();
            QTreeWidget* groups = config.GroupTree();
            QTreeWidgetItem* group = groups->topLevelItem(0);
            ASSERT_TRUE(group);
            ASSERT_TRUE(ClickItem(groups, group));
            ClickItemNamed(devices, QStringLiteral("Camera channel 2"));
            ASSERT_TRUE(Click(config.Button(GroupConfig::kAdd)));
            ASSERT_EQ(group->childCount(), 1);
            ExpectWholeUnderThePointer(groups, group->child(0), joinedName);

            PressOnEmptySpaceAndCarryTo(devices, groups->viewport()->mapToGlobal(groups->visualItemRect(group).center()));
            EXPECT_FALSE(devices->IsDragging());
            EXPECT_EQ(group->childCount(), 1) << "a press on empty space carried the channel pressed before into the group";
            Click(config.findChild<CPngButton*>());  // the title bar's close button
        }));

    CGroupTreeDlg& panel = view->RightPanel().GroupPanel();
    if (!panel.IsExpanded()) {
        ASSERT_TRUE(Click(&panel, QPoint(60, 15)));
    }
    ASSERT_TRUE(WaitFor([&] { return panel.IsExpanded() && panel.Tree().isVisible(); }));
    TDragTreeCtrl& tree = panel.Tree();
    QTreeWidgetItem* group = tree.topLevelItem(0);
    ASSERT_TRUE(group);
    ASSERT_TRUE(ExpandItem(&tree, group));
    ExpectWholeUnderThePointer(&tree, group->child(0), joinedName);
    EXPECT_TRUE(MenuItems([&] { RightClickItem(&tree, group); }).contains(QStringLiteral("Continue the tour with this group")));

    ASSERT_TRUE(ClickItem(&tree, group));  // the last item pressed
    QWidget* grid = view->RightPanel().window();
    PressOnEmptySpaceAndCarryTo(&tree, grid->mapToGlobal(QPoint(grid->width() / 3, grid->height() / 2)));
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(group->data(0, Qt::UserRole + 1).toInt(), CGroupTreeDlg::kNormalImage)
        << "a press on empty space opened the group pressed before on the grid";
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

TEST_F(WindowManagerOperatorTest, QuestionsAndDropDownListsShowOverTheirDialog) {
    Start();
    ShownMessageBoxes shownBoxes;
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        ASSERT_TRUE(PlaceKnown(&manager));
        ClickItemNamed(manager.Tree(), QStringLiteral("Yard DVR"));
        QRect question;
        auto asked = QueueStep(
            [&] {
                QWidget* box = ShownWindow("MyMessageBoxDialog");
                if (!box || !ShownByTheServer(box)) return false;
                question = XDesktop::ShownGeometry(box);
                PressKeyIn(box, Qt::Key_Escape);
                return true;
            },
            QStringLiteral("the question whether to delete the device"));
        ASSERT_TRUE(PointerClick(manager.Button(DeviceMng::kDeleteDevice)));
        ASSERT_TRUE(StepDone(asked, QStringLiteral("the question whether to delete the device")));
        const QRect shownManager = XDesktop::ShownGeometry(&manager);
        EXPECT_LE((question.center() - shownManager.center()).manhattanLength(), 40)
            << "question at " << Text(question).toStdString() << ", device manager at " << Text(shownManager).toStdString();
        ASSERT_TRUE(ItemNamed(manager.Tree(), QStringLiteral("Yard DVR"))) << "Escape deleted the device";

        ClickItemNamed(manager.Tree(), QStringLiteral("Cam 1"));
        ASSERT_TRUE(manager.ChannelPage()->isVisible());
        ExpectListAtItsBox(manager.ChannelPage()->Controls().plans[CChannelInfoDlg::PLAN_MOTION]);
    });
    InConfigurationDialog<TAlarmScheduleDlg>(view, ConfigRow::kAlarmPlans, [&](TAlarmScheduleDlg& plans) {
        ASSERT_TRUE(PlaceKnown(&plans));
        const TAlarmScheduleDlg::Fields& fields = plans.Controls();
        ASSERT_TRUE(ClickItem(fields.list, fields.list->topLevelItem(0)));
        if (!fields.recordTime->isEnabled()) {
            ASSERT_TRUE(PointerClick(fields.record));
        }
        ExpectListAtItsBox(fields.recordTime);
        ExpectListAtItsBox(fields.preset);
    });
}

TEST_F(WindowManagerOperatorTest, TheLargeWindowsStandInTheWorkAreaWhereTheProgramKnowsThem) {
    Start();
    TDlgBottomTool& bar = view->TopBar();
    for (auto [button, window] : {std::pair{TopTool::kEmap, bar.Emap()}, {TopTool::kLocalPlayback, bar.LocalPlayback()}}) {
        ASSERT_TRUE(window);
        ASSERT_TRUE(PointerClick(bar.Button(button)));
        // Framed by the window manager (its margins known), the window with its title bar stands in
        // the work area.
        const QRect workArea = window->screen()->availableGeometry();
        EXPECT_TRUE(Shown(QStringLiteral("%1 does not stand in the work area with its frame").arg(window->metaObject()->className()),
                          WaitFor([&] {
                              return ShownByTheServer(window) && window->frameGeometry() != window->geometry() &&
                                     workArea.contains(window->frameGeometry());
                          })));
        EXPECT_TRUE(PlaceKnown(window));
        // Closed by its title bar, it leaves the top bar free for the next one.
        ASSERT_TRUE(XDesktop::Close(window));
        ASSERT_TRUE(Shown(QStringLiteral("the window did not close"), WaitFor([&] { return !window->isVisible(); })));
    }
}
