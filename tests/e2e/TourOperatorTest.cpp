// Tour groups as an operator meets them: a first start with the simulated DVR of eight channels,
// group management fills two groups (one by button, one by drag) and renames the second, the tool
// bar starts the tour, the clock moves it on, a window's menu pauses, resumes and jumps, live view
// ends it with nothing left streaming, and the next start brings the groups back.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "liveview/TPreviewToolDlg.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/DialogSeams.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TGroupConfigDlg.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace {

constexpr int kChannels = 8;

QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

QTreeWidgetItem* GroupItem(QTreeWidget* tree, int id) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id) return tree->topLevelItem(i);
    return nullptr;
}

void DragOut(TDragTreeCtrl* tree, QTreeWidgetItem* item, const QPoint& screenTarget) {
    tree->scrollToItem(item);
    QApplication::processEvents();
    QWidget* view = tree->viewport();
    const QPoint start = tree->visualItemRect(item).center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::qWait(30);  // past the drag guard after the press
    QCursor::setPos(screenTarget);
    const QPoint outside = view->mapFromGlobal(screenTarget);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(20, 0)), QPointF(view->mapToGlobal(start + QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(outside), QPointF(screenTarget), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &move2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(outside), QPointF(screenTarget), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    QApplication::sendPostedEvents();
}

class TourOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SetTreeDialogRunner({});
        Close();
        qApp->setStyleSheet(QString());
        ShownProgramFixture::TearDown();
    }

    void Start(int rtspPort, bool addDevice) {
        AppSeams seams = Seams();
        if (addDevice) seams = WithSimDvr(seams, rtspPort, kChannels, "Yard", "Yard DVR", "Cam ");
        ApplySkinLook(*qApp);
        StartShown(seams);
    }

    // Channel names shown in windows 0..n-1 ("" for an empty window).
    QStringList Shown(int windows) {
        QStringList names;
        for (int i = 0; i < windows; ++i) {
            CIDevice* channel = Grid().GetWnd(i)->CurrentChannel();
            names << (channel && Grid().GetWnd(i)->IsPlaying() ? channel->GetName() : QString());
        }
        return names;
    }
    bool FramesChange(int window) {
        PreviewSurface* surface = Grid().GetWnd(window)->VideoArea();
        int frames = 0;
        auto connection = QObject::connect(surface, &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames > 5; }, 20000);
        QObject::disconnect(connection);
        return arrived;
    }
    int ConnectedChannels() {
        std::vector<CIDevice*> connected;
        if (g_pDeviceCache) g_pDeviceCache->GetConnectedChannels(connected);
        return int(connected.size());
    }
};

}  // namespace

TEST_F(TourOperatorTest, GroupsTourPauseJumpStopAndComeBack) {
    SimRtspProcess sim(kChannels, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view);
    ASSERT_TRUE(g_pGroupTreeDlg);
    uint32_t now = 5000;
    g_pGroupTreeDlg->SetClock([&now] { return now; });

    // Group management from the top bar: 1-4 into group 1 by button, 5-8 into group 2 by drag,
    // then group 2 is renamed and given a dwell of 20 s.
    int dialogs = 0;
    SetTreeDialogRunner([&](QDialog& d) {
        ++dialogs;
        if (auto* edit = qobject_cast<TAddGroupDlg*>(&d)) {
            edit->OnInitDialog();
            edit->NameEdit()->setText(QStringLiteral("Gate side"));
            edit->DwellEdit()->setText(QStringLiteral("20"));
            edit->OnOK();
            return d.result();
        }
        auto* config = qobject_cast<TGroupConfigDlg*>(&d);
        if (!config) return int(QDialog::Rejected);
        config->show();
        QApplication::processEvents();
        QTreeWidget* groups = config->GroupTree();
        for (int ch = 1; ch <= 4; ++ch) {
            config->OnGroupTreeClick(GroupItem(groups, 1));
            config->OnDeviceTreeClick(ItemNamed(config->DeviceTree(), QStringLiteral("Cam %1").arg(ch)));
            config->OnAdd();
        }
        for (int ch = 5; ch <= 8; ++ch) {
            QTreeWidgetItem* target = GroupItem(groups, 2);
            const QPoint over = groups->viewport()->mapToGlobal(groups->visualItemRect(target).center());
            DragOut(config->DeviceTree(), ItemNamed(config->DeviceTree(), QStringLiteral("Cam %1").arg(ch)), over);
        }
        config->OnGroupTreeClick(GroupItem(groups, 2));
        config->OnCommand(GroupConfig::kCmdModifyGroup);
        config->hide();
        return int(QDialog::Rejected);
    });
    view->TopBar().OnCommand(TopTool::kGroupManagement);
    EXPECT_EQ(dialogs, 2);
    DEV_GROUP first, second;
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(1, first));
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(2, second));
    EXPECT_EQ(first.ChannelList.size(), 4u);
    ASSERT_EQ(second.ChannelList.size(), 4u);
    EXPECT_EQ(second.GroupName, "Gate side");
    EXPECT_EQ(second.Delay, 20);
    EXPECT_EQ(g_pGroupTreeDlg->GetGroupCount(), 2);

    // Tour from the tool bar: group 1 in windows 0-3, pictures arriving.
    TPreviewToolDlg& bar = view->PreviewBar();
    bar.OnPreviewModeCommand(PreviewTool::kCmdTour);
    EXPECT_EQ(app->m_previewMode, 2);
    EXPECT_TRUE(bar.Button(PreviewTool::kPause)->isEnabled());
    EXPECT_FALSE(bar.Button(PreviewTool::kContinue)->isEnabled());
    const QStringList groupOne = {"Cam 1", "Cam 2", "Cam 3", "Cam 4"};
    const QStringList groupTwo = {"Cam 5", "Cam 6", "Cam 7", "Cam 8"};
    ASSERT_TRUE(WaitFor([&] { return Shown(4) == groupOne; }));
    for (int w = 0; w < 4; ++w) EXPECT_TRUE(FramesChange(w)) << "window " << w;

    // Ten seconds on: group 2.
    now += 10000;
    ASSERT_TRUE(WaitFor([&] { return Shown(4) == groupTwo; }));
    EXPECT_TRUE(FramesChange(0));

    // Pause and resume from a window's menu; the bar follows. Then jump to group 1 there.
    Grid().GetWnd(0)->OnCommand(ID_MENU_TOUR_PAUSE);
    EXPECT_TRUE(g_pGroupTreeDlg->IsPaused());
    EXPECT_FALSE(bar.Button(PreviewTool::kPause)->isEnabled());
    EXPECT_TRUE(bar.Button(PreviewTool::kContinue)->isEnabled());
    now += 60000;
    QTest::qWait(200);
    EXPECT_EQ(Shown(4), groupTwo);
    Grid().GetWnd(0)->OnCommand(ID_MENU_TOUR_RESUME);
    EXPECT_FALSE(g_pGroupTreeDlg->IsPaused());
    EXPECT_TRUE(bar.Button(PreviewTool::kPause)->isEnabled());
    Grid().GetWnd(0)->OnCommand(ID_MENU_TOUR_GROUP_FIRST);  // position 1: group 1
    ASSERT_TRUE(WaitFor([&] { return Shown(4) == groupOne; }));
    EXPECT_EQ(g_pGroupTreeDlg->GetCurrentGroupId(), 1);

    // Live view: the tour ends and no channel stays connected.
    bar.OnPreviewModeCommand(PreviewTool::kCmdLiveView);
    EXPECT_EQ(app->m_previewMode, 1);
    EXPECT_FALSE(g_pGroupTreeDlg->IsTourRunning());
    ASSERT_TRUE(WaitFor([&] { return ConnectedChannels() == 0; }));
    EXPECT_EQ(Shown(8), QStringList(8, QString()));

    // The next start reads the groups back.
    frame->close();
    Close();
    Start(sim.port(), false);
    ASSERT_TRUE(view);
    ASSERT_TRUE(g_pGroupTreeDlg);
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(2, second));
    EXPECT_EQ(second.GroupName, "Gate side");
    EXPECT_EQ(second.Delay, 20);
    EXPECT_EQ(second.ChannelList.size(), 4u);
    EXPECT_EQ(g_pGroupTreeDlg->GetGroupCount(), 2);
}
