// The PTZ section in the running program: the operator opens it in the right-hand accordion,
// plays a recorder's channel from the device tree and holds zoom-in; the simulated recorder's
// head moves until the button is let go.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/PtzRequestQueue.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/TPtzControlDlg.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TRightViewDlg.h"
#include "Style/CPngButton.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

using namespace Operator;

class OperatorPtzTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        Close();
        ShownProgramFixture::TearDown();
    }

    int Moving() {
        return QJsonDocument::fromJson(sim.get("dvr", "/sim/ptz")).object().value("moving").toInt(-1);
    }

    SimRtspProcess rtsp{1, "admin", "admin"};
    SimDeviceProcess sim;
};

}  // namespace

TEST_F(OperatorPtzTest, HeldZoomInMovesTheRecordersHeadUntilReleased) {
    ASSERT_TRUE(rtsp.isReady());
    ASSERT_TRUE(sim.start({"name=dvr,kind=nvr,channels=1,user=admin,password=admin"})) << sim.errorString().toStdString();
    AppSeams seams = Seams();
    EnterAtFirstRegistration(seams, {QStringLiteral("Lobby"),
                                     {{"ServerName", "Dome DVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtsp.port()},
                                      {"HttpPort", sim.httpPort("dvr")}, {"nType", 1}, {"ChannelNum", 1},
                                      {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                                     {{{"ChNo", 1}, {"ChName", "Dome"}, {"ChnLinkType", 1}, {"ProtocolType", 1},
                                       {"StreamType", 1}}}});
    // The shipped switch file shows the PTZ section.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
    StartShown(seams);
    ASSERT_TRUE(view);

    // The PTZ section sits in the accordion; a click on its header opens it.
    TPtzControlDlg& ptz = view->RightPanel().PtzSection();
    ASSERT_TRUE(ptz.isVisible());
    ASSERT_TRUE(Click(&ptz, QPoint(100, 15)));
    ASSERT_TRUE(WaitFor([&] { return ptz.height() == ptz.ExpandedHeight(); }));
    EXPECT_TRUE(ptz.IsExpanded());

    // The channel plays in the window clicked first. Opening the PTZ section closed the device
    // panel; its header opens it again.
    WatchInWindow(view, QStringLiteral("Dome"), 0);
    TVelTree& tree = view->RightPanel().DevicePanel().Tree();
    const auto items = tree.findItems(QStringLiteral("Dome"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return window->CurrentChannel() && window->CurrentChannel()->GetLinkState() == 1; }, 20000));
    EXPECT_EQ(window->CurrentChannel(), TBaseTree::ItemObject(items.first()));
    // Opening the device panel collapsed the PTZ section; open it again.
    if (!ptz.IsExpanded()) ASSERT_TRUE(Click(&ptz, QPoint(100, 15)));
    ASSERT_TRUE(WaitFor([&] { return ptz.height() == ptz.ExpandedHeight(); }));

    CPngButton* zoomIn = ptz.Button(1014);
    ASSERT_TRUE(Press(zoomIn, QPoint(5, 5)));
    EXPECT_TRUE(WaitFor([&] { return Moving() == 20; }));
    ASSERT_TRUE(Release(zoomIn, QPoint(5, 5)));
    EXPECT_TRUE(WaitFor([&] { return Moving() == 0; }));
    EXPECT_TRUE(PtzRequestQueue::Instance().WaitIdle(10000));
}
