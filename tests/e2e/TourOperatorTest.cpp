// Tour groups as an operator meets them, on the process clock: a first start with three simulated
// devices in one area (a DVR of four channels and two single cameras), group management fills group 1 with
// the DVR's channels by button and group 2 with one channel of each camera by drag and renames
// it, the preview bar's mode menu starts the tour, the second group plays once the first one's
// dwell is over, the bar's pause holds it and its play button goes on, a window's menu jumps,
// live view ends it with nothing left streaming, and the next start brings the groups back.
#include "common/OperatorActions.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "liveview/TPreviewToolDlg.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/DialogSeams.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TGroupConfigDlg.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace Operator;

namespace {

constexpr int kDvrChannels = 4;

QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The device tree starts a drag only once the button has been held a moment after the press (a
// click must not drag), so the press waits before the pointer moves out onto the target.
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
        Close();
        qApp->setStyleSheet(QString());
        ShownProgramFixture::TearDown();
    }

    // The DVR and the two cameras through the first start's device rows.
    void Start(bool addDevices) {
        AppSeams seams = Seams();
        if (addDevices) {
            const int gatePort = gate.port(), doorPort = door.port();
            EnterAtFirstRegistration(seams, SimDvr("Yard", dvr.port(), kDvrChannels, "Yard DVR", "Cam "),
                                     [=](const EnteredDeviceIds& yard) {
                                         AddCamera(yard.area, "Gate camera", gatePort, "Gate cam");
                                         AddCamera(yard.area, "Door camera", doorPort, "Door cam");
                                     });
        }
        ApplySkinLook(*qApp);
        SetTreeDialogRunner({});  // the real modal dialogs, whatever an earlier test installed
        StartShown(seams);
    }
    // A single camera in the DVR's area.
    static void AddCamera(qint64 areaId, const QString& name, int port, const QString& channelName) {
        InsertDeviceRows(areaId,
                         {{"ServerName", name}, {"DevIP", "127.0.0.1"}, {"DevPort", port}, {"nType", 1}, {"ChannelNum", 1},
                          {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                         {{{"ChNo", 1}, {"ChName", channelName}, {"ChnLinkType", 1}, {"ProtocolType", 1}, {"StreamType", 1}}});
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
    // The preview bar's mode button opens its menu; the item with that text is chosen.
    bool ChoosePreviewMode(int textId) {
        return ChooseMenuItem([&] { Click(view->PreviewBar().Button(PreviewTool::kPreviewMode)); },
                              {GetLangText(textId)});
    }
    // A right click on a playing window's picture opens its menu.
    bool ChooseInWindowMenu(int window, const QStringList& path) {
        CVideoPViewDlg* target = Grid().GetWnd(window);
        return ChooseMenuItem(
            [&] { RightClick(target, target->VideoArea()->geometry().center()); }, path);
    }

    SimRtspProcess dvr{kDvrChannels, "admin", "admin", "640x360", "352x288"};
    SimRtspProcess gate{1, "admin", "admin", "640x360", "352x288"};
    SimRtspProcess door{1, "admin", "admin", "640x360", "352x288"};
};

}  // namespace

TEST_F(TourOperatorTest, GroupsTourOnTheClockPauseGoOnJumpStopAndComeBack) {
    ASSERT_TRUE(dvr.isReady() && gate.isReady() && door.isReady());
    Start(true);
    ASSERT_TRUE(view);
    ASSERT_TRUE(g_pGroupTreeDlg);

    // Group management from the top bar: Cam 1-4 into group 1 by button, the two cameras into
    // group 2 by drag, then group 2 renamed through its menu; the dwell stays 10 s.
    int dialogs = 0;
    const bool managed = InDialog<TGroupConfigDlg>(
        [&] { Click(view->TopBar().Button(TopTool::kGroupManagement)); },
        [&](TGroupConfigDlg& config) {
            ++dialogs;
            QTreeWidget* groups = config.GroupTree();
            const QString firstGroup = groups->topLevelItem(0)->text(0);
            const QString secondGroup = groups->topLevelItem(1)->text(0);
            for (int ch = 1; ch <= kDvrChannels; ++ch) {
                ClickItem(groups, ItemNamed(groups, firstGroup));
                ClickItem(config.DeviceTree(), ItemNamed(config.DeviceTree(), QStringLiteral("Cam %1").arg(ch)));
                Click(config.Button(GroupConfig::kAdd));
            }
            for (const char* camera : {"Gate cam", "Door cam"}) {
                QTreeWidgetItem* target = ItemNamed(groups, secondGroup);
                const QPoint over = groups->viewport()->mapToGlobal(groups->visualItemRect(target).center());
                DragOut(config.DeviceTree(), ItemNamed(config.DeviceTree(), QString::fromLatin1(camera)), over);
            }
            EXPECT_TRUE(InDialog<TAddGroupDlg>(
                [&] {
                    ChooseMenuItem([&] { RightClickItem(groups, ItemNamed(groups, secondGroup)); },
                                   {GetLangText(10768)});
                },
                [&](TAddGroupDlg& edit) {
                    ++dialogs;
                    TypeInto(edit.NameEdit(), QStringLiteral("Gate side"));
                    Click(ButtonNamed(&edit, GetLangText(10293)));
                }));
            Click(config.findChild<CPngButton*>());  // the title bar's close button, its only image button
        });
    ASSERT_TRUE(managed);
    EXPECT_EQ(dialogs, 2);
    DEV_GROUP first, second;
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(1, first));
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(2, second));
    EXPECT_EQ(first.ChannelList.size(), 4u);
    ASSERT_EQ(second.ChannelList.size(), 2u) << (boxes.empty() ? std::string() : boxes.back().message.toStdString());
    EXPECT_EQ(second.GroupName, "Gate side");
    EXPECT_EQ(second.Delay, 10);

    // Tour from the bar's mode menu: group 1 in windows 0-3, pictures arriving.
    TPreviewToolDlg& bar = view->PreviewBar();
    ASSERT_TRUE(ChoosePreviewMode(10798));
    const QStringList groupOne = {"Cam 1", "Cam 2", "Cam 3", "Cam 4"};
    const QStringList groupTwo = {"Gate cam", "Door cam"};
    ASSERT_TRUE(WaitFor([&] { return Shown(4) == groupOne; }));
    for (int w = 0; w < 4; ++w) EXPECT_TRUE(FramesChange(w)) << "window " << w;
    EXPECT_TRUE(bar.Button(PreviewTool::kPause)->isEnabled());
    EXPECT_FALSE(bar.Button(PreviewTool::kContinue)->isEnabled());

    // The dwell runs on the process clock: group 2 takes the grid within a little over 10 s.
    ASSERT_TRUE(WaitFor([&] { return Shown(2) == groupTwo; }, 25000)) << Shown(4).join(',').toStdString();
    EXPECT_TRUE(FramesChange(0));
    EXPECT_TRUE(FramesChange(1));

    // Pause on the bar: group 2 stays past its dwell. Play goes on: group 1 comes back at once,
    // since the dwell ran out while paused.
    ASSERT_TRUE(Click(bar.Button(PreviewTool::kPause)));
    EXPECT_TRUE(bar.Button(PreviewTool::kContinue)->isEnabled());
    EXPECT_FALSE(bar.Button(PreviewTool::kPause)->isEnabled());
    QTest::qWait(12000);
    EXPECT_EQ(Shown(2), groupTwo);
    ASSERT_TRUE(Click(bar.Button(PreviewTool::kContinue)));
    EXPECT_TRUE(bar.Button(PreviewTool::kPause)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Shown(4) == groupOne; }, 5000));
    EXPECT_EQ(app->m_previewMode, 2);

    // A window's menu jumps to group 2 by name.
    ASSERT_TRUE(ChooseInWindowMenu(0, {GetLangText(10641), QStringLiteral("Gate side")}));
    ASSERT_TRUE(WaitFor([&] { return Shown(2) == groupTwo; }, 5000));
    EXPECT_EQ(g_pGroupTreeDlg->GetCurrentGroupId(), 2);

    // Live view from the mode menu: the tour ends and no channel stays connected.
    ASSERT_TRUE(ChoosePreviewMode(10797));
    EXPECT_EQ(app->m_previewMode, 1);
    EXPECT_FALSE(bar.Button(PreviewTool::kPause)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return ConnectedChannels() == 0; }));
    EXPECT_EQ(Shown(6), QStringList(6, QString()));

    // The next start reads the groups back.
    frame->close();
    Close();
    Start(false);
    ASSERT_TRUE(view);
    ASSERT_TRUE(g_pGroupTreeDlg);
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(2, second));
    EXPECT_EQ(second.GroupName, "Gate side");
    EXPECT_EQ(second.ChannelList.size(), 2u);
    EXPECT_EQ(g_pGroupTreeDlg->GetGroupCount(), 2);
}
