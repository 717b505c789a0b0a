// Live view as an operator meets it: a first start on an empty folder registers the first user,
// the simulated camera DVR is in the installation, a double-click in the device tree plays its
// channel, the 16-window layout and a drag move it, the window records and takes a snapshot,
// the program closes through the exit question, and the next start brings the layout back. A
// window whose stream takes no colour settings says so when the operator asks for them.
#include "common/MediaFileFacts.h"
#include "common/ShownMessageBoxes.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/DoorDvr.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "liveview/TPreviewToolDlg.h"
#include "platform/Messages.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TRightViewDlg.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"
#include "trees/CDlgDev.h"
#include "trees/TVelTree.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

namespace {

using namespace Operator;

void RunFor(int ms) {
    WaitFor([] { return false; }, ms);
}

QStringList FilesUnder(const QString& folder, const QStringList& patterns) {
    QStringList found;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

QTreeWidgetItem* ItemNamed(QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

class OperatorLiveViewTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        Close();
        qApp->setStyleSheet(QString());
        ShownProgramFixture::TearDown();
    }

    // The first start registers the first user and, as the operator would through the device
    // dialogs, enters the simulated DVR with one channel.
    void Start(int rtspPort, bool addDevice) {
        AppSeams seams = Seams();
        if (addDevice) EnterAtFirstRegistration(seams, DoorDvr(rtspPort));
        ApplySkinLook(*qApp);
        StartShown(seams);
    }
};

}  // namespace

TEST_F(OperatorLiveViewTest, PlayMoveRecordSnapshotAndGetTheLayoutBack) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view);
    EXPECT_EQ(registrations, 1);

    // Window 0 clicked, then a double-click on the channel in the device tree: it plays there.
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    TVelTree& tree = view->RightPanel().DevicePanel().Tree();
    QTreeWidgetItem* channelItem = ItemNamed(tree, QStringLiteral("Front door"));
    ASSERT_TRUE(channelItem);

    CVideoPViewDlg* window0 = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return window0->IsPlaying() != 0; }));
    int frames = 0;
    QObject::connect(window0->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
    ASSERT_TRUE(WaitFor([&] { return frames > 10; }));
    // Frames on screen: not the idle picture, and the picture changes (the device's clock runs).
    const QImage first = window0->VideoArea()->grab().toImage();
    RunFor(600);
    const QImage later = window0->VideoArea()->grab().toImage();
    EXPECT_NE(first, later);

    // Sixteen windows with the preview bar's layout button, then drag the channel onto window 5.
    int sixteen = 0;
    for (int id = PreviewTool::kLayoutFirst; id <= PreviewTool::kLayoutLast; ++id)
        if (TPreviewToolDlg::LayoutCount(id) == 16) sixteen = id;
    ASSERT_TRUE(Click(view->PreviewBar().Button(sixteen)));
    ASSERT_TRUE(WaitFor([&] { return Grid().WindowCount() == 16; }));
    CVideoPViewDlg* window5 = Grid().GetWnd(5);
    const QPoint dropAt = window5->mapToGlobal(window5->rect().center());
    const int hit = Grid().HitTest(dropAt);
    ASSERT_EQ(hit, 5);
    // The tree's own channel object, the one a drag from the tree carries.
    CIDevice* channel = TBaseTree::ItemObject(channelItem);
    ASSERT_TRUE(channel);
    EXPECT_EQ(window0->CurrentChannel(), channel);
    ASSERT_TRUE(DragItem(&tree, channelItem, window5));
    ASSERT_TRUE(WaitFor([&] { return window5->IsPlaying() != 0 && window0->IsPlaying() == 0; }));
    EXPECT_EQ(Grid().WndOfChannel(channel), window5);

    // Record for five seconds and take a snapshot from the window's title strip.
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }));
    ASSERT_TRUE(Click(window5->Button(IDC_PREVIEW_RECORD)));
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() != 0; }));
    EXPECT_EQ(window5->IsRecordShown(), 1);
    ASSERT_TRUE(Click(window5->Button(IDC_PREVIEW_CAPTURE)));
    RunFor(5000);
    ASSERT_TRUE(Click(window5->Button(IDC_PREVIEW_RECORD)));
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecording() == 0; }));
    WaitFilesClosed();

    const QStringList records = FilesUnder(dir.path(), {QStringLiteral("*.avi")});
    ASSERT_EQ(records.size(), 1) << records.join(',').toStdString();
    EXPECT_GT(ReadMediaFile(records.first()).videoPackets, 50);  // 5 s at 25 pictures a second, with slack
    const QStringList pictures = FilesUnder(dir.path(), {QStringLiteral("*.jpg"), QStringLiteral("*.bmp")});
    ASSERT_EQ(pictures.size(), 1);
    const MediaFileFacts snapshot = ReadMediaFile(pictures.first());
    EXPECT_TRUE(snapshot.opened);
    EXPECT_EQ(snapshot.width, 352);  // the channel shows the sub stream

    // "Keep the preview layout" ticked and saved on the settings page, then closed through the
    // exit question: the next start restores sixteen windows with the channel in window 5.
    SaveInSettingsPage(view, [](CDlgPath& page) {
        ASSERT_FALSE(page.PreviewSaveCheck()->isChecked());
        ASSERT_TRUE(Click(page.PreviewSaveCheck()));
    });
    ASSERT_EQ(app->m_sysConfig.PreviewWndSave, 1);
    ASSERT_TRUE(CloseWithTitleBar(frame));
    EXPECT_EQ(exitQuestions, 1);
    Close();
    Start(sim.port(), false);
    ASSERT_TRUE(view);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(logins, 1);
    ASSERT_TRUE(WaitFor([&] { return Grid().WindowCount() == 16 && Grid().GetWnd(5)->IsPlaying() != 0; }));
    EXPECT_EQ(Grid().GetWnd(0)->IsPlaying(), 0);
}

// The maker's private camera model plays over the maker's own stream, which takes no colour
// settings: "Video colour" in its window says so instead of opening sliders that move nothing.
TEST_F(OperatorLiveViewTest, VideoColourOnAStreamThatCannotTakeItIsTold) {
    SimRtspProcess media(1, "admin", "admin");
    SimDeviceProcess device;
    ASSERT_TRUE(media.isReady());
    ASSERT_TRUE(device.start({"name=door,kind=nvr,channels=1,user=admin,password=admin"}))
        << device.errorString().toStdString();
    AppSeams seams = Seams();
    EnterAtFirstRegistration(seams, DoorDvr(media.port(), device.httpPort("door")));
    StartShown(seams);
    ASSERT_TRUE(view);
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 60000));

    ShownMessageBoxes shown;
    QString told;
    EXPECT_TRUE(AnswerMessageBox(
        [&] { ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {GetLangText(11010)})); },
        GetLangText(10293), &told));
    EXPECT_EQ(told, QStringLiteral("The video colour of this device cannot be set from here."));
    EXPECT_FALSE(ShownWindow("CVideoSetDlg"));
}
