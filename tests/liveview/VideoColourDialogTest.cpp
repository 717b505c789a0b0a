// The video colour dialog on the channel of the grid's selected window: with none, on the
// maker's NVR (which cannot report the values) and on a live camera, whose painted picture
// follows the sliders.
#include "common/SimRtspProcess.h"
#include "liveview/PtzPanelFixture.h"

#include "Style/CBitmapSlider.h"
#include "Style/CPngButton.h"
#include "Style/CShowStaic.h"
#include "devices/CIPCamera.h"
#include "liveview/CVideoSetDlg.h"
#include "liveview/PreviewMenuModel.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <cmath>

namespace {

class VideoColourTest : public PtzPanelTest {};

std::array<int, 4> Positions(const CVideoSetDlg& dialog) {
    return {dialog.Slider(0)->GetPos(), dialog.Slider(1)->GetPos(), dialog.Slider(2)->GetPos(),
            dialog.Slider(3)->GetPos()};
}

std::array<int, 4> DeviceValues(CIDevice* channel) {
    uint8_t v[4] = {0, 0, 0, 0};
    if (!channel->GetShowParam(&v[0], &v[1], &v[2], &v[3])) return {-1, -1, -1, -1};
    return {v[0], v[1], v[2], v[3]};
}

// Standard deviation of the luminance: how far the picture's contrast spreads.
double LuminanceSpread(const QImage& picture) {
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const double l = qGray(picture.pixel(x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    if (n == 0) return 0;
    const double mean = sum / n;
    return std::sqrt(squares / n - mean * mean);
}

// A channel that counts what the dialog sends, and hands it on to the real stream.
class CountingChannel : public CChannel {
public:
    using CChannel::CChannel;
    int SetShowParam(int b, int c, int s, int h, int restore) override {
        ++sets;
        return CChannel::SetShowParam(b, c, s, h, restore);
    }
    int sets = 0;
};

}  // namespace

TEST_F(VideoColourTest, WithoutAChannelTheSlidersStayAtTheirStartAndNothingIsSent) {
    CVideoSetDlg dialog;
    EXPECT_EQ(Positions(dialog), (std::array<int, 4>{32, 32, 32, 32}));
    EXPECT_FALSE(dialog.IsLoaded());
    dialog.show();
    dialog.Slider(1)->setFocus();
    QTest::keyClick(dialog.Slider(1), Qt::Key_Down);
    QCoreApplication::processEvents();
    QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);
    EXPECT_EQ(Positions(dialog), (std::array<int, 4>{32, 33, 32, 32}));
}

TEST_F(VideoColourTest, EachIconStandsLevelWithItsSlider) {
    CVideoSetDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    for (int row = 0; row < 4; ++row) {
        const QRect icon = dialog.Icon(row)->geometry(), slider = dialog.Slider(row)->geometry();
        EXPECT_LE(std::abs(icon.center().y() - slider.center().y()), 1) << "row " << row;
        EXPECT_LT(icon.right(), slider.left()) << "row " << row;  // to its left
    }
}

TEST_F(VideoColourTest, TheMakersNvrCannotReportTheValues) {
    SteeredChannel* channel = PlayChannelOf(kRecordRoad);
    CVideoSetDlg dialog;
    EXPECT_EQ(Positions(dialog), (std::array<int, 4>{128, 128, 128, 128}));
    EXPECT_FALSE(dialog.IsLoaded());
    QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);  // does nothing
    EXPECT_EQ(Positions(dialog), (std::array<int, 4>{128, 128, 128, 128}));
    EXPECT_EQ(channel->SetShowParam(1, 2, 3, 4, 0), 0);  // nothing is sent, so nothing is reported done
}

TEST_F(VideoColourTest, LiveCameraFollowsTheSlidersFromThePreviewWindowsMenu) {
    SimRtspProcess rtsp(1, "admin", "secret");
    ASSERT_TRUE(rtsp.isReady());
    DeviceRecord cameraRow;
    cameraRow.nType = 4;
    cameraRow.Name = QStringLiteral("Gate");
    cameraRow.DevIP = QStringLiteral("127.0.0.1");
    cameraRow.DevPort = rtsp.port();
    cameraRow.LoginName = QStringLiteral("admin");
    cameraRow.LoginPsw = QStringLiteral("secret");
    cameraRow.UniqueID = 900;
    DeviceRecord channelRow;
    channelRow.ChNo = 1;
    channelRow.ID = 1;
    channelRow.UniqueID = 901;
    auto* camera = new CIPCamera(cameraRow);
    auto* channel = new CountingChannel(channelRow);
    channel->SetParent(camera);
    cache.AddDevice(camera);
    cache.AddDevice(channel);
    grid->show();
    CVideoPViewDlg* window = grid->GetWnd(0);
    grid->PlayInSelectedWindow(channel);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }, 20000));
    window->SetState(5, 1);
    const auto picture = [&] {
        QTest::qWait(600);  // a few frames at the new values
        return window->VideoArea()->grab().toImage();
    };

    // The linked window's menu offers the dialog.
    PreviewMenuFacts facts;
    facts.playing = true;
    facts.linked = true;
    bool offered = false;
    for (const PreviewMenuItem& item : BuildPreviewMenu(facts).items) offered |= item.command == 30971 && !item.grayed;
    EXPECT_TRUE(offered);

    bool ran = false;
    GetLiveViewHooks().runModalDialog = [&](QDialog& shown) {
        ran = true;
        auto& dialog = static_cast<CVideoSetDlg&>(shown);
        dialog.show();
        EXPECT_EQ(Positions(dialog), (std::array<int, 4>{128, 128, 128, 128}));
        EXPECT_TRUE(dialog.IsLoaded());
        const double before = LuminanceSpread(picture());

        // A drag sends only when the thumb is let go.
        CBitmapSlider* contrast = dialog.Slider(1);
        const int y = contrast->height() / 2;
        QTest::mousePress(contrast, Qt::LeftButton, {}, QPoint(contrast->ThumbCentre(), y));
        QMouseEvent move(QEvent::MouseMove, QPointF(contrast->width() * 0.78, y), contrast->mapToGlobal(QPointF(0, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(contrast, &move);
        QCoreApplication::processEvents();
        EXPECT_EQ(channel->sets, 0);
        QTest::mouseRelease(contrast, Qt::LeftButton, {}, QPoint(int(contrast->width() * 0.78), y));
        ASSERT_TRUE(WaitFor([&] { return channel->sets == 1; }));
        // Then exactly 200 by keys: every key sends all four values, none waits in a queue.
        const int steps = 200 - contrast->GetPos();
        for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(contrast, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_TRUE(WaitFor([&] { return channel->sets == 1 + std::abs(steps); }));
        EXPECT_EQ(DeviceValues(channel), (std::array<int, 4>{128, 200, 128, 128}));
        EXPECT_GT(LuminanceSpread(picture()), before * 1.2);

        // Enter and Escape leave the dialog open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(contrast, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());

        QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);
        EXPECT_EQ(Positions(dialog), (std::array<int, 4>{128, 128, 128, 128}));
        EXPECT_EQ(DeviceValues(channel), (std::array<int, 4>{128, 128, 128, 128}));
        EXPECT_NEAR(LuminanceSpread(picture()), before, before * 0.1);

        // For a look by eye.
        QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
        dialog.grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/video_colour_dialog.png"));
        // One more setting waits in the queue as the dialog closes: harmless.
        QTest::keyClick(contrast, Qt::Key_Down);
        dialog.close();
    };
    window->OnCommand(ID_MENU_VIDEO_COLOUR);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    grid->StopAll();
}
