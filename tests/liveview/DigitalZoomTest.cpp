// Digital zoom and the main-stream decision as tables: the rectangle of each step and pan on a
// 1280 x 720 picture, the button and wheel step rules, and when a double click opens or closes
// the main stream.
#include "liveview/DigitalZoom.h"
#include "liveview/MainStreamRoad.h"

#include <gtest/gtest.h>

namespace {

const QSize kPicture(1280, 720);
const QSize kClient(640, 360);  // the video area: half the picture in each direction
const ZoomRect kWhole = ZoomRect::Whole(kPicture);

bool Inside(const QRect& shown, QSize picture) {
    return shown.left() >= 0 && shown.top() >= 0 && shown.right() < picture.width() &&
           shown.bottom() < picture.height() && shown.width() > 0 && shown.height() > 0;
}

}  // namespace

TEST(DigitalZoom, StepRectangleAroundTheClickedPointAndAtTheEdges) {
    struct Case {
        const char* name;
        int step;
        QPoint centre;  // in the video area
        QRect shown;
    };
    const Case cases[] = {
        // 1280 - 1280/12 = 1174, 720 - 720/12 = 660, centred on picture point (640, 360).
        {"step 1 in the middle", 1, {320, 180}, QRect(640 - 587, 360 - 330, 1174, 660)},
        // 1280 - 1280*11/12 = 107 (odd: half a pixel each side), 720 - 660 = 60.
        {"step 11 in the middle", 11, {320, 180}, QRect(586, 330, 107, 60)},
        // Near the left edge the rectangle is pushed right: x1 stays 0, the width stays.
        {"step 6 at the left edge", 6, {10, 180}, QRect(0, 360 - 180, 640, 360)},
        // Near the right edge x2 is the picture width.
        {"step 6 at the right edge", 6, {635, 180}, QRect(1280 - 640, 180, 640, 360)},
        {"step 3 in the bottom-right corner", 3, {639, 359}, QRect(1280 - 960, 720 - 540, 960, 540)},
        // A centre outside the area (the title strip was clicked) is pushed back just the same.
        {"step 3 above the area", 3, {320, -40}, QRect(160, 0, 960, 540)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomResult r = ZoomToStep(c.step, kPicture, kClient, c.centre, kWhole);
        ASSERT_EQ(r.apply, ZoomApply::Rectangle);
        EXPECT_EQ(r.rect.Shown(), c.shown);
    }
}

TEST(DigitalZoom, StepZeroRemovesTheRectangleAndZeroSizesApplyNothing) {
    const ZoomResult whole = ZoomToStep(0, kPicture, kClient, {100, 100}, ZoomRect{10, 500, 10, 300});
    EXPECT_EQ(whole.apply, ZoomApply::WholePicture);
    EXPECT_EQ(whole.rect, kWhole);

    // A hidden window (no client size) or a link without a picture yet: nothing divides by zero.
    EXPECT_EQ(ZoomToStep(4, kPicture, QSize(0, 0), {0, 0}, kWhole).apply, ZoomApply::Nothing);
    EXPECT_EQ(ZoomToStep(4, QSize(0, 0), kClient, {0, 0}, kWhole).apply, ZoomApply::Nothing);
    EXPECT_EQ(PanZoom(kPicture, QSize(0, 360), {0, 0}, {50, 50}, kWhole).apply, ZoomApply::Nothing);
    EXPECT_EQ(PanZoom(QSize(), kClient, {0, 0}, {50, 50}, kWhole).apply, ZoomApply::Nothing);
}

TEST(DigitalZoom, ZoomingAgainReadsTheCentreThroughTheShownRectangle) {
    // Step 6 in the top-left quarter, then step 9 at the middle of that view: the new centre is
    // the middle of what is shown, not of the whole picture.
    const ZoomResult first = ZoomToStep(6, kPicture, kClient, {160, 90}, kWhole);
    ASSERT_EQ(first.rect.Shown(), QRect(0, 0, 640, 360));
    const ZoomResult second = ZoomToStep(9, kPicture, kClient, {320, 180}, first.rect);
    EXPECT_EQ(second.rect.Shown(), QRect(320 - 160, 180 - 90, 320, 180));
    // A rectangle of another picture size (the stream changed) starts from the whole picture.
    const ZoomResult small = ZoomToStep(6, QSize(352, 288), kClient, {320, 180}, first.rect);
    EXPECT_TRUE(Inside(small.rect.Shown(), QSize(352, 288)));
    EXPECT_EQ(small.rect.Shown().size(), QSize(176, 144));
}

TEST(DigitalZoom, PanFollowsThePointerAndStopsAtThePictureEdges) {
    const ZoomRect step6 = ZoomToStep(6, kPicture, kClient, {320, 180}, kWhole).rect;  // (320,180) 640 x 360
    struct Case {
        const char* name;
        QPoint from, to;
        QRect shown;
    };
    const Case cases[] = {
        // Dragging 32 area pixels right shows 32 picture pixels further left (the view is 1:1 here).
        {"right by 32", {300, 200}, {332, 200}, QRect(288, 180, 640, 360)},
        {"up by 20", {300, 200}, {300, 180}, QRect(320, 200, 640, 360)},
        {"far right stops at x1 = 0", {0, 0}, {2000, 0}, QRect(0, 180, 640, 360)},
        {"far left stops at x2 = width", {2000, 0}, {0, 0}, QRect(640, 180, 640, 360)},
        {"far down and right stops in the corner", {0, 0}, {5000, 5000}, QRect(0, 0, 640, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomResult r = PanZoom(kPicture, kClient, c.from, c.to, step6);
        ASSERT_EQ(r.apply, ZoomApply::Rectangle);
        EXPECT_EQ(r.rect.Shown(), c.shown);
    }
}

TEST(DigitalZoom, LongWheelRunsAndWildDragsStayInsideThePicture) {
    // 500 notches up and down at changing points, with drags that leave the window between them.
    ZoomRect rect = kWhole;
    int step = 0;
    QPoint pointer(320, 180);
    for (int i = 0; i < 500; ++i) {
        step = WheelZoomStep(step, (i / 37) % 2 == 0 ? 120 : -120, true);
        const QPoint centre((i * 97) % 1500 - 400, (i * 53) % 900 - 250);
        const ZoomResult zoom = ZoomToStep(step, kPicture, kClient, centre, rect);
        if (zoom.apply != ZoomApply::Nothing) rect = zoom.rect;
        if (step > 0) {
            const QPoint next(pointer.x() + (i % 7 - 3) * 400, pointer.y() + (i % 5 - 2) * 300);
            const ZoomResult pan = PanZoom(kPicture, kClient, pointer, next, rect);
            if (pan.apply != ZoomApply::Nothing) rect = pan.rect;
            pointer = next;
        }
        ASSERT_TRUE(Inside(rect.Shown(), kPicture)) << "after notch " << i;
    }
}

TEST(DigitalZoom, ButtonAndWheelStepRules) {
    struct Case {
        const char* name;
        int step, delta;
        bool linked;
        int wheel;  // -1: nothing applied
    };
    const Case wheel[] = {
        {"up from 0", 0, 120, true, 1},     {"up stops at 11", 10, 120, true, 11},
        {"11 + 1 applies 11 again", 11, 120, true, 11},
        {"down from 1", 1, -120, true, 0},  {"down stays at 0", 0, -120, true, 0},
        {"unlinked window ignores the wheel", 3, 120, false, -1},
        {"half a notch changes nothing", 3, 60, true, -1},
        {"two notches at once change nothing", 3, 240, true, -1},
    };
    for (const Case& c : wheel) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WheelZoomStep(c.step, c.delta, c.linked), c.wheel);
    }
    // Zoom in: +1 up to 9; a step the wheel took further stays where it is.
    const int in[][2] = {{0, 1}, {8, 9}, {9, 9}, {10, 10}, {11, 11}};
    for (const auto& c : in) EXPECT_EQ(ZoomInButtonStep(c[0]), c[1]) << c[0];
    const int out[][2] = {{0, 0}, {1, 0}, {11, 10}};
    for (const auto& c : out) EXPECT_EQ(ZoomOutButtonStep(c[0]), c[1]) << c[0];
}

TEST(MainStreamDecision, DoubleClickOpensOnlyForALinkedLowerStreamInAGrid) {
    struct Case {
        const char* name;
        DoubleClickFacts facts;
        MainStreamAction action;
    };
    const DoubleClickFacts open{true, 16, true, true, 1, 1};
    auto with = [&open](auto change) {
        DoubleClickFacts f = open;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"entering single mode in 16 windows", open, MainStreamAction::Open},
        {"third stream", with([](auto& f) { f.streamType = 2; }), MainStreamAction::Open},
        {"setting off", with([](auto& f) { f.settingOn = false; }), MainStreamAction::Nothing},
        {"no channel", with([](auto& f) { f.hasChannel = false; }), MainStreamAction::Nothing},
        {"not linked", with([](auto& f) { f.linkState = 3; }), MainStreamAction::Nothing},
        {"already the main stream", with([](auto& f) { f.streamType = 0; }), MainStreamAction::Nothing},
        {"one-window layout", with([](auto& f) { f.windowCount = 1; }), MainStreamAction::Close},
        {"leaving single mode", with([](auto& f) { f.singleWindow = false; }), MainStreamAction::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainStreamOnDoubleClick(c.facts), c.action);
    }
}
