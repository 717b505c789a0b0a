// The whole main screen as the operator meets it after logging in: four channels of the
// simulated device live in the grid, the device panel open, the tool bars in place. The picture
// lands in <build>/screenshots/main_screen.png. The preview tool bar's layout buttons reach the
// grid through the main frame.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/SimDvrSeams.h"
#include "e2e/StartupFixture.h"
#include "foundation/DbAccess.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/PreviewSurface.h"
#include "shell/frame/TChildView.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

class MainScreenTest : public StartupFixture {
protected:
    void TearDown() override {
        CloseProgram(app, app ? app->GetMainWnd() : nullptr);
        qApp->setStyleSheet(QString());
        StartupFixture::TearDown();
    }

    // Starts the program; the registration of the first user also puts a DVR of the simulated
    // device (four channels) into the new database, before the device tree reads it.
    void Start(int rtspPort) {
        const AppSeams seams = WithSimDvr(Seams(), rtspPort, 4, "Simulator", "Simulated DVR", "Simulated ");
        app = std::make_unique<CVantrelApp>(seams);
        ApplySkinLook(*qApp);
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        view = frame->View();
    }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    TChildView* view = nullptr;
};

}  // namespace

TEST_F(MainScreenTest, FourLiveWindowsBesideTheOpenDevicePanel) {
    SimRtspProcess sim(4, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view);
    frame->showNormal();
    frame->resize(1280, 800);
    QApplication::processEvents();
    QApplication::processEvents();

    // The panels sit where the view's layout puts them.
    const TChildView::PanelRects rects = TChildView::Layout(view->rect());
    EXPECT_EQ(view->TopBar().geometry(), rects.topBar);
    EXPECT_EQ(view->RightPanel().geometry(), rects.rightPanel);
    EXPECT_EQ(view->Grid().geometry(), rects.grid);
    EXPECT_EQ(view->PreviewBar().geometry(), rects.previewBar);

    // The 4-window button goes through the frame to the grid.
    view->PreviewBar().Button(1530)->click();
    ASSERT_TRUE(WaitFor([&] { return view->Grid().WindowCount() == 4; }));

    // Full screen and back through the frame: the grid returns to its place in the view.
    view->PreviewBar().Button(1546)->click();
    EXPECT_EQ(view->Grid().IsFullScreen(), 1);
    EXPECT_NE(view->Grid().parentWidget(), view);
    view->PreviewBar().Button(1546)->click();
    EXPECT_EQ(view->Grid().IsFullScreen(), 0);
    EXPECT_EQ(view->Grid().parentWidget(), view);
    EXPECT_EQ(view->Grid().geometry(), rects.grid);

    // The operator opens the device panel by its header.
    QTest::mouseClick(&view->RightPanel().DevicePanel(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    EXPECT_EQ(view->RightPanel().DevicePanel().height(), 500);

    std::vector<CIDevice*> channels;
    for (int id = 1; id <= 4; ++id) {
        CIDevice* channel = app->m_pDeviceCache->FindChannel(id);
        ASSERT_TRUE(channel) << id;
        channels.push_back(channel);
    }
    int frames[4] = {};
    for (int i = 0; i < 4; ++i) {
        QObject::connect(view->Grid().GetWnd(i)->VideoArea(), &VideoSurface::frameArrived, [&frames, i](QSize) { ++frames[i]; });
        EXPECT_EQ(view->Grid().PlayChannelInWindow(i + 1, i), 1) << i;
    }
    ASSERT_TRUE(WaitFor([&] { return frames[0] > 5 && frames[1] > 5 && frames[2] > 5 && frames[3] > 5; }));
    for (int i = 0; i < 4; ++i) view->Grid().GetWnd(i)->SetState(5, 1);  // the link events' doing
    view->Grid().SelectWnd(1);
    QApplication::processEvents();

    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    const QImage shot = frame->grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("main_screen.png")));
    // Live pictures (the device's clock and moving disc) inside window 0, not an empty black area.
    const QRect window0 = view->Grid().GetWnd(0)->geometry().translated(view->Grid().mapTo(frame, QPoint(0, 0)));
    int lit = 0;
    for (int y = window0.top() + 20; y < window0.bottom(); y += 2)
        for (int x = window0.left(); x < window0.right(); x += 2) lit += shot.pixelColor(x, y).lightness() > 128;
    EXPECT_GT(lit, 200);
    // The device panel shows the simulated installation: area, DVR and its four channels.
    EXPECT_EQ(view->RightPanel().DevicePanel().Tree().topLevelItemCount(), 1);

    view->Grid().StopAll();
}
