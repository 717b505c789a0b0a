// The surface's side of the hand-over: pictures from another thread, shown in
// order on the UI thread, held back by the frame-restore depth.
#include "common/WaitFor.h"
#include "platform/VideoSurface.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The number is stored as the red value, so it must stay within 0 to 255 to be read back
// unchanged.
QImage Numbered(int n) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(n, 0, 0));
    return image;
}

struct SurfaceRun {
    std::vector<int> shown;  // picture numbers in the order painted
};

// Joining the thread before waiting keeps the UI thread from handling events until all pictures
// are handed over, so they reach the surface as one burst.
SurfaceRun PresentFromAnotherThread(VideoSurface& surface, int count) {
    SurfaceRun run;
    QObject::connect(&surface, &VideoSurface::frameArrived,
                     [&] { run.shown.push_back(qRed(surface.currentFrame().pixel(0, 0))); });
    std::thread stream([&] {
        for (int n = 1; n <= count; ++n) surface.presentFrame(Numbered(n));
    });
    stream.join();
    // Waits for the last number rather than for a count, since pictures in between may be skipped.
    EXPECT_TRUE(WaitFor([&] { return !run.shown.empty() && run.shown.back() == count; }));
    return run;
}

TEST(VideoSurface, WithoutDepthOnlyTheNewestPictureCounts) {
    VideoSurface surface;
    surface.resize(8, 8);
    surface.show();
    const SurfaceRun run = PresentFromAnotherThread(surface, 10);
    EXPECT_TRUE(std::is_sorted(run.shown.begin(), run.shown.end()));
    EXPECT_LT(run.shown.size(), 10u);  // the burst was taken together
}

TEST(VideoSurface, RestoreDepthPlaysTheLastPicturesOfABurstInOrder) {
    VideoSurface surface;
    surface.resize(8, 8);
    surface.show();
    surface.setRestoreDepth(4);
    const SurfaceRun run = PresentFromAnotherThread(surface, 10);
    ASSERT_GE(run.shown.size(), 4u);
    // How many earlier pictures get painted depends on timing, so only the tail is fixed: with
    // depth 4 and ten pictures it is 7, 8, 9, 10.
    const std::vector<int> tail(run.shown.end() - 4, run.shown.end());
    EXPECT_EQ(tail, (std::vector<int>{7, 8, 9, 10}));
}

TEST(VideoSurface, HiddenSurfaceAsksForNoPicturesAndClearForgetsThePicture) {
    VideoSurface surface;
    EXPECT_TRUE(surface.frameSize().isEmpty());  // never shown
    surface.resize(32, 18);
    surface.show();
    EXPECT_EQ(surface.frameSize(), QSize(32, 18));
    surface.presentFrame(Numbered(1));
    // Both presenting and clearing take effect through the event loop, so each is waited for
    // instead of checked at once.
    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    surface.clearFrame();
    ASSERT_TRUE(WaitFor([&] { return surface.currentFrame().isNull(); }));
}

}  // namespace
