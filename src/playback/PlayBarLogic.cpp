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

PlayBarLayout LayOutPlayBar(QRect bar, const PlayBarSizes& sizes) {
    PlayBarLayout l;
    const int left = bar.x(), top = bar.y(), right = bar.x() + bar.width(), bottom = bar.y() + bar.height();
    l.timeLine = QRect(left, top + 3, bar.width(), 15);
    int x = right - 190;
    for (QRect& r : l.rightGroup) {
        r = QRect(QPoint(x, top + 23), sizes.button);
        x += sizes.button.width() + 5;
    }
    // The left group is centred between the line below the time line and the bar's bottom.
    const auto centredTop = [&](int height) { return top + 23 + (bottom - (top + 23) - height) / 2; };
    l.foldList = QRect(QPoint(left + 10, centredTop(sizes.button.height())), sizes.button);
    l.sound = QRect(QPoint(l.foldList.x() + l.foldList.width() + 30, centredTop(sizes.button.height())), sizes.button);
    l.soundSlider = QRect(QPoint(l.sound.x() + l.sound.width() + 5, centredTop(sizes.soundSlider.height())),
                          sizes.soundSlider);
    x = l.soundSlider.x() + l.soundSlider.width() + 30;
    const int rowTop = centredTop(sizes.button.height()) - 2;
    for (QRect& r : l.playRow) {
        r = QRect(QPoint(x, rowTop), sizes.button);
        x += sizes.button.width();
    }
    l.speedSlider = QRect(QPoint(x, rowTop - 3), sizes.speedSlider);
    const int afterSpeed = x + sizes.speedSlider.width();
    l.timeText = QRect(QPoint(afterSpeed + 15, rowTop + 10), QPoint(afterSpeed + 100 - 1, rowTop + 22 - 1));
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
