// Local playback in the started program: the top tool bar's record playback button opens the
// screen for an operator with the right and refuses one without; the screen's tool bar drives a
// window playing a recording; a capture of local playback reaches the frame as a picture to
// open, with no device behind it.
#include "common/WaitFor.h"
#include "e2e/ShownProgram.h"
#include "foundation/TextTable.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtWidgets/QApplication>

namespace {

class LocalPlaybackOperatorTest : public ShownProgramFixture {};

TEST_F(LocalPlaybackOperatorTest, RecordPlaybackButtonOpensTheScreenOnlyWithTheRight) {
    StartShown(Seams());
    ASSERT_TRUE(view);
    TDlgBottomTool& bar = view->TopBar();
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isHidden());

    CurrentUser().userRight = 0x7FFF & ~TopTool::kRightLocalPlayback;
    bar.OnCommand(TopTool::kLocalPlayback);
    EXPECT_TRUE(manager->isHidden());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(10616));

    CurrentUser().userRight = TopTool::kRightLocalPlayback;
    bar.OnCommand(TopTool::kLocalPlayback);
    EXPECT_TRUE(manager->isVisible());

    // A recording in window 0's row; the screen's tool bar plays, pauses and stops it.
    const QString path = dir.file("127.0.0.1_554_CH01_10_00_00.avi");
    fixtures::Recording recording;
    recording.width = 160;
    recording.height = 120;
    ASSERT_TRUE(fixtures::WriteAvi(path, recording));
    _recfile_info_t file;
    file.colour = 0xFFA346;
    file.detail.start = {2026, 12, 14, 10, 0, 0};
    file.detail.end = {2026, 12, 14, 10, 0, 10};
    file.detail.recordType = 1;
    CopyRecField(file.detail.path, sizeof file.detail.path, path.toUtf8().constData());
    manager->TimeBar().AddWndRecTimeRgn(0, file);
    manager->PlayDlg(0).OnSelectClick();
    EXPECT_EQ(manager->ToolDlg().ToolState(), 1);
    manager->ToolDlg().OnCommand(LocalPlayTool::kPlay);
    ASSERT_TRUE(manager->PlayDlg(0).m_bOpenFile);
    ASSERT_TRUE(WaitFor([&] { return !manager->PlayDlg(0).Video().currentFrame().isNull(); }));
    manager->ToolDlg().OnCommand(LocalPlayTool::kPause);
    EXPECT_TRUE(manager->PlayDlg(0).m_bPause);
    manager->ToolDlg().OnCommand(LocalPlayTool::kStop);
    EXPECT_FALSE(manager->PlayDlg(0).m_bOpenFile);

    // Closing only hides it.
    manager->close();
    EXPECT_TRUE(manager->isHidden());
    EXPECT_EQ(bar.LocalPlayback(), manager);
}

TEST_F(LocalPlaybackOperatorTest, LocalCaptureOpensThePictureWindow) {
    StartShown(Seams());
    ASSERT_TRUE(frame);
    const QString picture = dir.file("shot.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
    const auto before = QApplication::topLevelWidgets().size();
    PostMsg(frame, WM_DEV_SHOT_FINISHED, 0, 0, std::make_unique<std::string>(picture.toStdString()));
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == picture) return true;
        return false;
    }, 5000)) << "windows before " << before;
}

}  // namespace
