// The four alarm video pop-ups against the simulated device's real RTSP channels: the pop-up
// shows moving live video, the window rules (first free window, no second window for a shown
// channel, nothing past four, rights and the unlock dialog), and one stream shown both in a grid
// window and a pop-up, which either may close first.
#if __has_include("common/SimRtspProcess.h")
#include "common/SimRtspProcess.h"
#else
#include "common/SimRtspProcess.h"
#endif
#include "common/WaitFor.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/dialogs/LoginSession.h"

#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr unsigned kLiveViewRight = 0x400;

// Distinct colours on a coarse grid of the picture: a blank or single-colour frame has one or two.
size_t ColoursIn(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) colours.insert(image.pixel(x, y));
    return colours.size();
}

class AlarmVideoPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.isReady());
        CurrentUser().userRight = kLiveViewRight;
        SetGlobalDeviceCache(&cache);
        DeviceRecord cameraRow;
        cameraRow.UniqueID = 100;
        cameraRow.nType = DEV_IPC;
        cameraRow.Name = QStringLiteral("Gate");
        cameraRow.DevIP = QStringLiteral("127.0.0.1");
        cameraRow.DevPort = sim.port();
        cameraRow.LoginName = QStringLiteral("admin");
        cameraRow.LoginPsw = QStringLiteral("secret");
        camera = new CIPCamera(cameraRow);
        cache.AddDevice(camera);
        for (int i = 0; i < kChannels; ++i) {
            DeviceRecord row;
            row.UniqueID = ChannelId(i);
            row.nType = DEV_CHANNEL;
            row.ChNo = i + 1;
            row.ProtocolType = 1;
            row.StreamType = 1;  // the small stream keeps five decoders light
            row.Name = QStringLiteral("ch%1").arg(i + 1);
            auto* channel = new CChannel(row);
            channel->SetParent(camera);
            channel->SetTreeKey(QStringLiteral("key-%1").arg(i).toLatin1().constData());
            cache.AddDevice(channel);
        }
    }
    void TearDown() override {
        SetGlobalDeviceCache(nullptr);
        CurrentUser() = LoggedInUser();
        GetShellHooks().setLoginDialogOpen(false);
    }
    static uint32_t ChannelId(int i) { return 200 + i; }
    CIDevice* Channel(int i) { return cache.FindDevice(ChannelId(i)); }
    int InUse() const {
        int count = 0;
        for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) count += popups->Window(i)->IsInUse();
        return count;
    }

    static constexpr int kChannels = 5;
    SimRtspProcess sim{1, "admin", "secret"};  // every channel of the camera streams its one source
    TDeviceCache cache;
    CIPCamera* camera = nullptr;
    std::unique_ptr<AlarmVideoPopups> popups = std::make_unique<AlarmVideoPopups>();
};

}  // namespace

TEST_F(AlarmVideoPopupsTest, AnAlarmShowsItsChannelLiveAndClosingStopsTheStream) {
    ASSERT_EQ(popups->linkageAutoVedioPopup(ChannelId(0)), 1);
    CMapVideoDlg* window = popups->Window(0);
    EXPECT_TRUE(window->IsInUse());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Gate ch1");
    EXPECT_EQ(window->Channel()->IsMapVideoOpen(), 1);
    EXPECT_EQ(window->Channel()->GetMapVideoIndex(), 0);

    VideoSurface* video = window->VideoArea();
    ASSERT_TRUE(WaitFor([&] { return !video->currentFrame().isNull(); }));
    const QImage first = video->currentFrame();
    EXPECT_GT(ColoursIn(first), 10u);
    ASSERT_TRUE(WaitFor([&] { return video->currentFrame() != first; }));  // the ball moves on
    EXPECT_EQ(Channel(0)->PreviewHandle(), 0);  // no view of the channel's own
    EXPECT_EQ(Channel(0)->OpenStreamCount(), 1);      // the pop-up holds its stream through the channel

    popups->CloseAlarmPopup(0);
    EXPECT_FALSE(window->IsInUse());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_EQ(Channel(0)->OpenStreamCount(), 0);  // its last holder let it go
    EXPECT_EQ(window->Channel()->IsMapVideoOpen(), 0);
    EXPECT_EQ(window->Channel()->GetMapVideoIndex(), -1);
    popups->CloseAlarmPopup(4);  // no such window: nothing
}

// An operator typing in a window when an alarm comes: the pop-up shows, and shows again at the
// repeat, without taking the keyboard from that window.
TEST_F(AlarmVideoPopupsTest, APopupLeavesTheKeyboardWithTheWindowTheOperatorTypesIn) {
    QWidget typing;
    typing.setWindowTitle(QStringLiteral("typing"));
    auto* edit = new QLineEdit(&typing);
    typing.resize(300, 80);
    typing.move(900, 600);
    typing.show();
    typing.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &typing && edit->hasFocus(); }));

    ASSERT_EQ(popups->linkageAutoVedioPopup(ChannelId(0)), 1);
    CMapVideoDlg* window = popups->Window(0);
    ASSERT_TRUE(WaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    ASSERT_EQ(popups->linkageAutoVedioPopup(ChannelId(0)), 1);  // the repeat brings it forward again
    // The window manager hands the focus over within moments when a window asks for it; this
    // waits for that, and the test fails when it comes.
    EXPECT_FALSE(WaitFor([&] { return QApplication::activeWindow() != &typing; }, 1500));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AlarmVideoPopupsTest, FourWindowsAtMostOnePerChannelInTheFirstFreeSlot) {
    const QPoint cascade[] = {{240, 75}, {280, 100}, {320, 125}, {360, 150}};
    for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) EXPECT_EQ(popups->Window(i)->pos(), cascade[i]);

    for (int i = 0; i < 4; ++i) ASSERT_EQ(popups->AutoVideoPopup(Channel(i), 1), 1);
    EXPECT_EQ(InUse(), 4);
    EXPECT_EQ(popups->FreePopupSlot(), -1);
    EXPECT_EQ(popups->AutoVideoPopup(Channel(4), 1), 1);  // the fifth finds no window
    int index = -1;
    EXPECT_EQ(popups->FindAlarmPopup("key-4", &index), 0);

    // A repeat alarm of a shown channel leaves its window where it is.
    popups->Window(2)->move(500, 500);
    EXPECT_EQ(popups->AutoVideoPopup(Channel(2), 1), 1);
    EXPECT_EQ(popups->Window(2)->pos(), QPoint(500, 500));
    ASSERT_EQ(popups->FindAlarmPopup("key-2", &index), 1);
    EXPECT_EQ(index, 2);

    // The close box frees the window; the next alarm takes the first free one.
    popups->Window(1)->close();
    EXPECT_EQ(popups->FreePopupSlot(), 1);
    ASSERT_EQ(popups->AutoVideoPopup(Channel(4), 1), 1);
    ASSERT_EQ(popups->FindAlarmPopup("key-4", &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(popups->Window(1)->windowTitle(), "Gate ch5");

    // Ending by the window's own channel object, as the e-map does.
    EXPECT_EQ(popups->AutoVideoPopup(popups->Window(3)->Channel(), 0), 1);
    EXPECT_FALSE(popups->Window(3)->IsInUse());
    EXPECT_EQ(popups->AutoVideoPopup(popups->Window(3)->Channel(), 0), 1);  // already closed: nothing
}

TEST_F(AlarmVideoPopupsTest, NoPopupWithoutTheLiveViewRightOrWhileTheUnlockDialogIsOpen) {
    CurrentUser().userRight = 0xFFFF & ~kLiveViewRight;
    EXPECT_EQ(popups->AutoVideoPopup(Channel(0), 1), 0);
    EXPECT_EQ(InUse(), 0);
    CurrentUser().userRight = kLiveViewRight;
    GetShellHooks().setLoginDialogOpen(true);
    EXPECT_EQ(popups->linkageAutoVedioPopup(ChannelId(0)), 0);
    EXPECT_EQ(InUse(), 0);
    GetShellHooks().setLoginDialogOpen(false);
    EXPECT_EQ(popups->AutoVideoPopup(nullptr, 1), 0);
}

// A grid window and a pop-up on one channel show one stream, each its own picture, and either
// may close first: the other goes on showing, and the camera serves that one stream throughout.
TEST_F(AlarmVideoPopupsTest, AGridWindowAndAPopupShareOneStreamAndEitherMayCloseFirst) {
    VideoSurface grid;
    grid.resize(320, 180);
    grid.show();
    CIDevice* channel = Channel(0);
    CMapVideoDlg* window = popups->Window(0);
    VideoSurface* popup = window->VideoArea();
    int gridFrames = 0, popupFrames = 0;
    QObject::connect(&grid, &VideoSurface::frameArrived, [&](QSize) { ++gridFrames; });
    QObject::connect(popup, &VideoSurface::frameArrived, [&](QSize) { ++popupFrames; });
    auto bothShow = [&] {
        gridFrames = popupFrames = 0;
        return WaitFor([&] { return gridFrames > 2 && popupFrames > 2; });
    };
    auto oneStream = [&] { return WaitFor([&] { return sim.clients(1).second == 1; }); };

    for (bool popupClosesFirst : {true, false}) {
        SCOPED_TRACE(popupClosesFirst ? "pop-up closes first" : "grid window closes first");
        ASSERT_EQ(channel->StartLiveView(&grid, nullptr), 1);
        ASSERT_EQ(popups->AutoVideoPopup(channel, 1), 1);
        ASSERT_TRUE(bothShow());
        EXPECT_EQ(channel->OpenStreamCount(), 1);
        EXPECT_TRUE(oneStream());
        if (popupClosesFirst) {
            popups->CloseAlarmPopup(0);
            gridFrames = 0;
            EXPECT_TRUE(WaitFor([&] { return gridFrames > 2; }));  // the grid's picture goes on
            EXPECT_EQ(channel->GetLinkState(), 1);
            EXPECT_TRUE(oneStream());
            channel->StopLiveView();
        } else {
            channel->StopLiveView();
            popupFrames = 0;
            EXPECT_TRUE(WaitFor([&] { return popupFrames > 2; }));  // the pop-up's picture goes on
            EXPECT_TRUE(oneStream());
            popups->CloseAlarmPopup(0);
        }
        EXPECT_EQ(channel->OpenStreamCount(), 0);
        EXPECT_TRUE(WaitFor([&] { return sim.clients(1).second == 0; }));
    }
}

// The configuration dialogs delete a device (its channels, then the device) while its alarm
// pop-up stands: the pop-up then finds no channel, never a freed one, and still closes.
TEST_F(AlarmVideoPopupsTest, APopupOutlivesTheDeletionOfItsDevice) {
    ASSERT_EQ(popups->linkageAutoVedioPopup(ChannelId(0)), 1);
    CMapVideoDlg* window = popups->Window(0);
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }));
    EXPECT_EQ(window->Channel()->GetParent(), camera);

    for (int i = 0; i < kChannels; ++i) cache.RemoveDevice(Channel(i));
    cache.RemoveDevice(camera);
    camera = nullptr;
    EXPECT_EQ(window->Channel(), nullptr);

    popups->CloseAlarmPopup(0);
    EXPECT_FALSE(window->IsInUse());
}
