// A preview window's digital zoom as the operator drives it: a click sets the centre, the title
// buttons and the wheel step the zoom, a drag pans it with the pan cursor, a new link and stop
// reset it; a double click that cannot open the main stream only maximises the window.
#include "LiveViewTestSupport.h"

#include "Style/CPngButton.h"
#include "liveview/DigitalZoom.h"
#include "liveview/PreviewSurface.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

void SendMouse(QWidget* window, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(local), QPointF(window->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

void Wheel(QWidget* window, int delta) {
    const QPoint at = window->rect().center();
    QWheelEvent event(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
}

class PreviewZoomTest : public GridTest {
protected:
    void SetUp() override {
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin"));  // the pan cursor
        GridTest::SetUp();
        channel = AddChannel(1);
        window = grid->GetWnd(0);
        ASSERT_EQ(window->PlayChannel(channel), 1);
        window->SetState(5, 1);  // the link came up
    }
    // A click in the video area at a point of the area.
    void ClickArea(QPoint inArea) {
        const QPoint local = window->VideoArea()->geometry().topLeft() + inArea;
        SendMouse(window, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        SendMouse(window, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    }
    QRect Expected(int step, QPoint centre, const ZoomRect& from) {
        return ZoomToStep(step, channel->picture, window->VideoArea()->size(), centre, from).rect.Shown();
    }

    FakeChannel* channel = nullptr;
    CVideoPViewDlg* window = nullptr;
};

}  // namespace

TEST_F(PreviewZoomTest, ButtonsStepAroundTheClickedPointAndStopAtNine) {
    const QPoint centre(20, 30);
    ClickArea(centre);
    window->Button(IDC_PREVIEW_ZOOM_IN)->click();
    EXPECT_EQ(window->ZoomStep(), 1);
    ASSERT_TRUE(channel->shownRect);
    EXPECT_EQ(*channel->shownRect, Expected(1, centre, ZoomRect::Whole(channel->picture)));
    EXPECT_EQ(channel->commits, 1);
    for (int i = 0; i < 12; ++i) window->Button(IDC_PREVIEW_ZOOM_IN)->click();
    EXPECT_EQ(window->ZoomStep(), 9);
    EXPECT_TRUE(channel->shownRect->left() >= 0 && channel->shownRect->right() < 1280);
    for (int i = 0; i < 12; ++i) window->Button(IDC_PREVIEW_ZOOM_OUT)->click();
    EXPECT_EQ(window->ZoomStep(), 0);
    EXPECT_FALSE(channel->shownRect);  // step 0 drops the rectangle
}

TEST_F(PreviewZoomTest, TheWheelStepsToElevenOnlyWhileLinked) {
    for (int i = 0; i < 14; ++i) Wheel(window, 120);
    EXPECT_EQ(window->ZoomStep(), 11);
    EXPECT_EQ(channel->shownRect->size(), QSize(107, 60));
    const int asked = channel->showRects;
    Wheel(window, 120);  // 11 + 1 applies 11 again
    EXPECT_EQ(channel->showRects, asked + 1);
    Wheel(window, 37);  // not a notch
    EXPECT_EQ(channel->showRects, asked + 1);
    Wheel(window, -120);
    EXPECT_EQ(window->ZoomStep(), 10);

    channel->linked = false;
    Wheel(window, -120);
    EXPECT_EQ(window->ZoomStep(), 10);
    EXPECT_EQ(channel->showRects, asked + 2);
}

TEST_F(PreviewZoomTest, DraggingPansWithThePanCursorAndAReleaseElsewhereStillSwaps) {
    ClickArea(window->VideoArea()->rect().center());
    for (int i = 0; i < 6; ++i) window->Button(IDC_PREVIEW_ZOOM_IN)->click();
    const QRect zoomed = *channel->shownRect;
    const QPoint start = window->VideoArea()->geometry().center();
    SendMouse(window, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseMove, start + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);  // skin cursor 1673
    ASSERT_TRUE(channel->shownRect);
    EXPECT_LT(channel->shownRect->left(), zoomed.left());  // the picture follows the pointer
    EXPECT_EQ(channel->shownRect->size(), zoomed.size());
    // Far outside the window: the rectangle stops at the picture's edge.
    SendMouse(window, QEvent::MouseMove, start + QPoint(5000, 3000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(channel->shownRect->topLeft(), QPoint(0, 0));
    EXPECT_EQ(channel->shownRect->size(), zoomed.size());

    // Released over window 1: the windows swap, as a drag without zoom does.
    CVideoPViewDlg* other = grid->GetWnd(1);
    const QPoint overOther = window->mapFromGlobal(other->mapToGlobal(other->rect().center()));
    SendMouse(window, QEvent::MouseButtonRelease, overOther, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(grid->WndOfChannel(channel)->GetIndex(), 1);
}

TEST_F(PreviewZoomTest, ANewLinkStartsFromTheNewPictureAndStopResetsTheStep) {
    for (int i = 0; i < 3; ++i) window->Button(IDC_PREVIEW_ZOOM_IN)->click();
    channel->picture = QSize(352, 288);
    window->SetState(5, 1);
    EXPECT_EQ(window->ZoomRectangle(), ZoomRect::Whole(QSize(352, 288)));
    window->Button(IDC_PREVIEW_ZOOM_IN)->click();
    EXPECT_EQ(channel->shownRect->size(), QSize(352 - 4 * 352 / 12, 288 - 4 * 288 / 12));

    window->StopPlay();
    EXPECT_EQ(window->ZoomStep(), 0);
    // A window without a picture size (hidden by a smaller layout) keeps the step and shows nothing new.
    ASSERT_EQ(window->PlayChannel(channel), 1);
    grid->ChangeLayout(1, 0);
    CVideoPViewDlg* hidden = grid->WndOfChannel(channel);
    ASSERT_TRUE(hidden);
    channel->picture = QSize();
    const int asked = channel->showRects;
    hidden->ApplyZoom(5);
    EXPECT_EQ(channel->showRects, asked);
}

TEST_F(PreviewZoomTest, ADoubleClickThatCannotOpenTheMainStreamOnlyMaximises) {
    GetLiveViewHooks().mainStreamOnDbClick = [] { return true; };
    channel->SetStreamType(1);
    camera->GetParam()->VtduID = 99;  // a transfer server the registry does not know
    const QPoint inArea = window->VideoArea()->geometry().center();
    SendMouse(window, QEvent::MouseButtonDblClick, inArea, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window->IsSingleWindow(), 1);
    EXPECT_EQ(window->IsMainStreamOpen(), 0);
    EXPECT_TRUE(window->VideoArea()->isVisible());
    SendMouse(window, QEvent::MouseButtonDblClick, inArea, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window->IsSingleWindow(), 0);
    EXPECT_EQ(grid->GetWnd(5)->isVisible(), true);
}
