#pragma once
// Steps several operator tests take in the started program, each through the widgets an operator
// uses: the device manager opened from the top tool bar, an item of a tree clicked, a channel
// played in a window of the grid by a double-click in the device panel.
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "Style/CPngButton.h"
#include "config/TDeviceMngDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TMenuToolDlg.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/frame/TSettingManagerDlg.h"
#include "trees/CDlgDev.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <functional>

// Opens the device manager with its button on the top tool bar, takes the steps in it and closes
// it with its close button.
inline void InDeviceManager(TChildView* view, const std::function<void(TDeviceMngDlg&)>& steps) {
    ASSERT_TRUE(Operator::InDialog<TDeviceMngDlg>(
        [&] { Operator::Click(view->TopBar().Button(TopTool::kDeviceManagement)); },
        [&](TDeviceMngDlg& manager) {
            steps(manager);
            if (!::testing::Test::HasFatalFailure()) Operator::Click(manager.CloseButton());
        }));
}

// The rows "Recording management" lists, opened with its button on the top tool bar and closed
// with OK; -1 when it did not open.
inline int ListedRecordings(TChildView* view) {
    int rows = -1;
    EXPECT_TRUE(Operator::InDialog<TRecManagerDlg>([&] { Operator::Click(view->TopBar().Button(TopTool::kRecordManagement)); },
                                                   [&](TRecManagerDlg& records) {
                                                       rows = records.List()->topLevelItemCount();
                                                       Operator::ClickButton(&records, GetLangText(10293));
                                                   }));
    return rows;
}

// Clicks the item of the tree that reads name, its branch opened first.
inline void ClickItemNamed(QTreeWidget* tree, const QString& name) {
    QTreeWidgetItem* item = Operator::ItemNamed(tree, name);
    ASSERT_TRUE(item) << name.toStdString();
    if (item->parent()) {
        ASSERT_TRUE(Operator::ExpandItem(tree, item->parent()));
    }
    ASSERT_TRUE(Operator::ClickItem(tree, item));
}

// Clicks the state image (the tick box) of the item of one of the program's trees.
inline bool ClickStateIcon(TBaseTree* tree, QTreeWidgetItem* item) {
    if (item->parent() && !Operator::ExpandItem(tree, item->parent())) return false;
    tree->scrollToItem(item);  // as the operator scrolls
    return Operator::Click(tree->viewport(), tree->StateIconRect(item).center());
}

// The item of a tree that holds the object, searched below item; null when none does.
inline QTreeWidgetItem* ItemOfObject(QTreeWidgetItem* item, CIDevice* object) {
    if (TBaseTree::ItemObject(item) == object) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = ItemOfObject(item->child(i), object)) return found;
    return nullptr;
}

// The schedule editor's recording-plan button, the channel's box clicked in the dialog it opens, OK.
inline void ClickInRecordingPlan(TTimeScheduleDlg& editor, CIDevice* channel) {
    ASSERT_TRUE(Operator::InDialog<TRecPlanCfgDlg>([&] { Operator::Click(editor.RecPlanButton()); },
                                                   [&](TRecPlanCfgDlg& plan) {
                                                       QTreeWidgetItem* item =
                                                           ItemOfObject(plan.Tree()->invisibleRootItem(), channel);
                                                       ASSERT_TRUE(item);
                                                       ASSERT_TRUE(ClickStateIcon(plan.Tree(), item));
                                                       Operator::ClickButton(&plan, GetLangText(10293));
                                                   }));
}

// Opens the device panel of the main view when it is closed; its tree.
inline TVelTree* OpenDevicePanel(TChildView* view) {
    CDlgDev& panel = view->RightPanel().DevicePanel();
    if (!panel.IsExpanded()) Operator::Click(&panel, QPoint(60, 15));
    return WaitFor([&] { return panel.Tree().isVisible(); }) ? &panel.Tree() : nullptr;
}

// Clicks the grid's window, then double-clicks the channel (of the device, the first one) in the
// device panel's tree: the channel plays in that window.
inline void WatchInWindow(TChildView* view, const QString& deviceOrChannel, int window) {
    TVelTree* tree = OpenDevicePanel(view);
    ASSERT_TRUE(tree);
    QTreeWidgetItem* item = Operator::ItemNamed(tree, deviceOrChannel);
    ASSERT_TRUE(item) << deviceOrChannel.toStdString();
    if (item->childCount() > 0) {
        ASSERT_TRUE(Operator::ExpandItem(tree, item));
        item = item->child(0);
    } else if (item->parent()) {
        ASSERT_TRUE(Operator::ExpandItem(tree, item->parent()));
    }
    ASSERT_TRUE(Operator::Click(view->Grid().GetWnd(window)));
    ASSERT_TRUE(Operator::DoubleClickItem(tree, item));
    QApplication::processEvents();
}

// The rows of the configuration section in the right panel, by where an operator clicks them.
namespace ConfigRow {
constexpr int kDeviceManagement = 50;
constexpr int kTimeSchedules = 80;
constexpr int kAlarmPlans = 100;
constexpr int kBackupMenu = 130;
constexpr int kTourGroups = 160;
}  // namespace ConfigRow

// Opens a section of the right panel when it is closed (a click on its header) and clicks a row.
template <typename Section>
bool ClickSectionRow(Section& section, int y) {
    if (!section.IsExpanded() && !Operator::Click(&section, QPoint(60, 20))) return false;
    if (!WaitFor([&] { return section.IsExpanded() && section.height() > y; })) {
        ADD_FAILURE() << "the section " << section.metaObject()->className() << " did not open";
        return false;
    }
    return Operator::Click(&section, QPoint(60, y));
}

inline bool ClickConfigurationRow(TChildView* view, int y) {
    return ClickSectionRow(view->RightPanel().ConfigurationSection(), y);
}

// The operations section's rows.
namespace OperationsRow {
constexpr int kLogQuery = 55;
}  // namespace OperationsRow

inline bool ClickOperationsRow(TChildView* view, int y) { return ClickSectionRow(view->RightPanel().OperationsSection(), y); }

// The dialog a row of the configuration section opens, the steps taken in it, and the dialog left
// with Escape when the steps left it open.
template <typename D>
void InConfigurationDialog(TChildView* view, int row, const std::function<void(D&)>& steps) {
    ASSERT_TRUE(Operator::InDialog<D>([&] { ClickConfigurationRow(view, row); },
                                      [&](D& dialog) {
                                          steps(dialog);
                                          if (!::testing::Test::HasFatalFailure() && dialog.isVisible())
                                              Operator::PressKeyIn(&dialog, Qt::Key_Escape);
                                      }));
}

// Opens the local settings page with its button on the top tool bar, takes the steps in it, saves
// with its Save button and closes it. The page refuses a reserve below its least, which the
// shipped settings hold, so the least is typed into that field first.
inline void SaveInSettingsPage(TChildView* view, const std::function<void(CDlgPath&)>& steps) {
    TDlgBottomTool& bar = view->TopBar();
    ASSERT_TRUE(Operator::Click(bar.Button(TopTool::kBasicConfig)));
    auto* page = qobject_cast<CDlgPath*>(bar.SettingsPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(WaitFor([&] { return page->isVisible(); })) << "the settings page did not show";
    if (page->ReserveEdit()->text().toUInt() < CDlgPath::kMinReserveMb) {
        ASSERT_TRUE(Operator::TypeInto(page->ReserveEdit(), QString::number(CDlgPath::kMinReserveMb)));
    }
    steps(*page);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(Operator::Click(page->SaveButton()));
    ASSERT_TRUE(Operator::Click(page->CloseButton()));
}
