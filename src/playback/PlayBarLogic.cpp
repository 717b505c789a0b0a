#include "playback/PlayBarLogic.h"

#include <algorithm>
#include <cmath>

namespace quaylet {

QString PlayTimeText(int position, int total) {
    return QString::asprintf("%02d:%02d/%02d:%02d", position / 60, position % 60, total / 60, total % 60);
}

QString HoverTimeText(int position, int total) {
    const int p = std::clamp(position, 0, std::max(total, 0));
    return QString::asprintf("%02d:%02d", p / 60, p % 60);
}

int SnapSpeedPosition(int position) {
    const int remainder = ((position % 10) + 10) % 10;
    const int snapped = position - remainder + (remainder >= 5 ? 10 : 0);
    return std::clamp(snapped, 0, 60);
}

namespace {
// Slider position 0, 10 ... 60 and the command code and speed step each stands for.
struct SpeedStop {
    int position, code, step;
};
constexpr SpeedStop kSpeedStops[] = {{0, 6, -3}, {10, 5, -2}, {20, 4, -1}, {30, 1, 0},
                                     {40, 16, 1}, {50, 17, 2}, {60, 18, 3}};
}  // namespace

int SpeedCodeOfPosition(int snappedPosition) {
    for (const SpeedStop& stop : kSpeedStops)
        if (stop.position == snappedPosition) return stop.code;
    return 1;
}

int SpeedStepOfCode(int code) {
    if (code == 19) return 4;  // no slider stop selects it, but the command knows it
    for (const SpeedStop& stop : kSpeedStops)
        if (stop.code == code) return stop.step;
    return 0;
}

int DeviceSpeedCodeOfStep(int step) { return step >= 0 ? step : 9 - step; }

int SpeedPositionOfStep(int step) { return std::clamp(30 + 10 * step, 0, 60); }

std::optional<PlayBarEnables> PlayBarStateEnables(int state, bool deviceResultsMarked) {
    PlayBarEnables e;
    switch (state) {
    case kPlayBarIdle: return e;
    case kPlayBarPlaying: e.pause = true; break;
    case kPlayBarSingleFrame:
    case kPlayBarPaused: e.play = true; break;
    default: return std::nullopt;
    }
    e.stop = e.singleFrame = e.capture = e.download = e.speed = e.sound = true;
    e.clip = !deviceResultsMarked;
    return e;
}

namespace {

constexpr int kRowHeight = 65;  // the time line and one row of controls
constexpr int kSecondRowHeight = 30;

// The spaces between the bar's control groups; a narrow bar takes the tighter set.
struct PlayBarGaps {
    int afterFoldList, afterSoundSlider;  // before the sound button and before play
    int beforeTimeText, beforeSingleFrame;
    int inRightGroup, rightMargin;
};
constexpr PlayBarGaps kRoomyGaps{30, 30, 15, 10, 5, 15};
constexpr PlayBarGaps kTightGaps{10, 10, 5, 5, 0, 5};
constexpr int kTimeTextWidth = 85;

int RightGroupWidth(const PlayBarSizes& sizes, const PlayBarGaps& gaps) {
    return 6 * sizes.button.width() + 5 * gaps.inRightGroup + gaps.rightMargin;
}

// The right-hand group, ending `rightMargin` before the bar's right edge, at `top`.
void PlaceRightGroup(PlayBarLayout& l, int right, int top, const PlayBarSizes& sizes, const PlayBarGaps& gaps) {
    int x = right - RightGroupWidth(sizes, gaps);
    for (QRect& r : l.rightGroup) {
        r = QRect(QPoint(x, top), sizes.button);
        x += sizes.button.width() + gaps.inRightGroup;
    }
}

// The time text and the single-frame button after it, for a row whose buttons stand at `rowTop`.
// Returns the x just past the button.
int PlaceTimeAndSingleFrame(PlayBarLayout& l, int x, int rowTop, const PlayBarSizes& sizes, const PlayBarGaps& gaps) {
    l.timeText = QRect(x + gaps.beforeTimeText, rowTop + 10, kTimeTextWidth, 12);
    l.singleFrame = QRect(QPoint(l.timeText.right() + gaps.beforeSingleFrame, rowTop), sizes.button);
    return l.singleFrame.x() + l.singleFrame.width();
}

// The left-hand group on the first row, centred between the line below the time line and the
// row's bottom. Returns the x just past its last control.
int PlaceLeftGroup(PlayBarLayout& l, int left, int top, const PlayBarSizes& sizes, const PlayBarGaps& gaps,
                   bool withTime) {
    const auto centredTop = [&](int height) { return top + 23 + (kRowHeight - 23 - height) / 2; };
    l.foldList = QRect(QPoint(left + 10, centredTop(sizes.button.height())), sizes.button);
    l.sound = QRect(QPoint(l.foldList.x() + l.foldList.width() + gaps.afterFoldList, centredTop(sizes.button.height())),
                    sizes.button);
    l.soundSlider = QRect(QPoint(l.sound.x() + l.sound.width() + 5, centredTop(sizes.soundSlider.height())),
                          sizes.soundSlider);
    int x = l.soundSlider.x() + l.soundSlider.width() + gaps.afterSoundSlider;
    const int rowTop = centredTop(sizes.button.height()) - 2;
    for (QRect& r : l.playRow) {
        r = QRect(QPoint(x, rowTop), sizes.button);
        x += sizes.button.width();
    }
    l.speedSlider = QRect(QPoint(x, rowTop - 3), sizes.speedSlider);
    x += sizes.speedSlider.width();
    return withTime ? PlaceTimeAndSingleFrame(l, x, rowTop, sizes, gaps) : x;
}

}  // namespace

PlayBarLayout LayOutPlayBar(QRect bar, const PlayBarSizes& sizes) {
    PlayBarLayout l;
    const int left = bar.x(), top = bar.y(), right = bar.x() + bar.width();
    l.timeLine = QRect(left, top + 3, bar.width(), 15);
    l.height = kRowHeight;
    // One row, roomy then tight: the right group stands at the row's top right.
    for (const PlayBarGaps& gaps : {kRoomyGaps, kTightGaps}) {
        PlaceRightGroup(l, right, top + 23, sizes, gaps);
        if (PlaceLeftGroup(l, left, top, sizes, gaps, true) <= l.rightGroup[0].x()) return l;
    }
    // Two rows: the right group goes below, and the time text with single frame when the first
    // row has no room for them either.
    l.height = kRowHeight + kSecondRowHeight;
    const int secondRowTop = top + kRowHeight;
    for (const PlayBarGaps& gaps : {kRoomyGaps, kTightGaps}) {
        PlaceRightGroup(l, right, secondRowTop, sizes, gaps);
        if (PlaceLeftGroup(l, left, top, sizes, gaps, true) <= right) return l;
    }
    PlaceLeftGroup(l, left, top, sizes, kTightGaps, false);
    PlaceTimeAndSingleFrame(l, left + 5, secondRowTop, sizes, kTightGaps);
    return l;
}

namespace {
int Room(const MediaTrack& t) { return t.length - t.marginRight - t.thumb - t.marginLeft; }
long long Span(const MediaTrack& t) { return (long long)t.maximum - t.minimum; }
}  // namespace

int MediaPixelOfPos(const MediaTrack& t, int position) {
    const int origin = t.marginLeft + t.thumb / 2;
    if (Span(t) <= 0 || Room(t) <= 0) return origin;
    return int(std::lround(double(position - t.minimum) / double(Span(t)) * Room(t))) + origin;
}

int MediaPosOfPixel(const MediaTrack& t, int pixel) {
    if (Span(t) <= 0 || Room(t) <= 0) return t.minimum;
    return int(std::lround(double(pixel - t.marginLeft - t.thumb / 2) / double(Room(t)) * double(Span(t)))) +
           t.minimum;
}

int MediaClampPixel(const MediaTrack& t, int pixel) {
    const int low = t.marginLeft + t.thumb / 2;
    return std::clamp(pixel, low, std::max(low, t.length - t.marginRight - t.thumb / 2));
}

int MediaGrabOffset(const MediaTrack& t, int position, int mouseX) {
    const int d = mouseX - MediaPixelOfPos(t, position);
    return std::abs(d) > t.thumb / 2 ? 0 : d;
}

std::optional<int> MediaMoveTarget(const MediaTrack& t, int position, int mouseX, int grabOffset) {
    const int target = MediaClampPixel(t, mouseX - grabOffset);
    if (target == MediaPixelOfPos(t, position)) return std::nullopt;
    return MediaPosOfPixel(t, target);
}

}  // namespace quaylet
