// The device and channel pages in the running program against the simulated DVR, with its
// channel playing: a rename restarts nothing, a wrong password makes the window lose its link and
// the right one brings frames back in the same window, and the stream type from sub to main
// restarts the channel at the main stream's size. Each page edits the object its window plays.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/CChannelInfoDlg.h"
#include "config/TServerInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/Messages.h"
#include "platform/VideoSurface.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

class PropertyPagesOperatorTest : public ShownProgramFixture {
protected:
    void Start(int rtspPort) {
        StartShown(WithSimDvr(Seams(), rtspPort, 1, "Lobby", "Door DVR", "Front door "));
    }

    // Frames that reach the window from now on.
    int FramesFrom(int count) {
        int frames = 0;
        auto connection = QObject::connect(window0->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= count; }, 15000);
        QObject::disconnect(connection);
        return arrived ? frames : 0;
    }
    int PictureWidth() {
        StreamPictureInfo info;
        return channel->GetBitStreamInfoEx(&info) ? info.width : 0;
    }

    CIDevice* dvr = nullptr;
    CIDevice* channel = nullptr;
    CVideoPViewDlg* window0 = nullptr;
};

}  // namespace

TEST_F(PropertyPagesOperatorTest, RenamePasswordAndStreamTypeOnAPlayingDvr) {
    SimRtspProcess sim(1, "admin", "admin", "1280x720", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view);

    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    for (CIDevice* object : objects) (object->IsChannel() ? channel : dvr) = object;
    ASSERT_TRUE(dvr && channel);
    Grid().SelectWnd(0);
    window0 = Grid().GetWnd(0);
    ASSERT_EQ(window0->PlayChannel(channel), 1);
    ASSERT_GT(FramesFrom(5), 0);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));

    TServerInfoDlg devicePage;
    devicePage.SelectDevice(dvr);
    const TServerInfoDlg::Fields& device = devicePage.Controls();

    // A rename: the tree item and the window's caption follow; the stream never stops.
    device.name->setText("Gate DVR");
    ASSERT_TRUE(devicePage.SaveDevice());
    EXPECT_EQ(dvr->GetName(), "Gate DVR");
    EXPECT_EQ(dvr->GetTreeItem()->text(0), "Gate DVR");
    EXPECT_EQ(window0->TitleText(), "Gate DVR-Front door 1");
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_EQ(channel->GetLinkState(), 1);
    EXPECT_GT(FramesFrom(5), 0);

    // A wrong password: the same window reconnects and fails; the right one brings frames back.
    device.password->setText("wrong");
    ASSERT_TRUE(devicePage.SaveDevice());
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_TRUE(WaitFor([&] { return channel->GetLinkState() != 1; }, 15000));
    EXPECT_EQ(FramesFrom(1), 0);
    device.password->setText("admin");
    ASSERT_TRUE(devicePage.SaveDevice());
    EXPECT_EQ(window0->CurrentChannel(), channel);
    EXPECT_GT(FramesFrom(5), 0);

    // The channel page: sub stream to main restarts the channel in its window at 1280 x 720.
    EXPECT_EQ(PictureWidth(), 352);
    CChannelInfoDlg channelPage;
    channelPage.SetChannel(channel);
    channelPage.Controls().streamType->setCurrentIndex(0);
    ASSERT_TRUE(channelPage.OnModify());
    EXPECT_EQ(channel->GetStreamType(), 0);
    EXPECT_EQ(window0->CurrentChannel(), channel);
    ASSERT_GT(FramesFrom(5), 0);
    EXPECT_TRUE(WaitFor([&] { return PictureWidth() == 1280; }));
}
