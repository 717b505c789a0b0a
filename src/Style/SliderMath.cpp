/*
 * Converts linearly between slider values and the pixel of the thumb's centre.
 */
#include "Style/SliderMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int TrackRoom(const SliderTrack& t) { return t.length - t.end - t.thumb - t.start; }

std::int64_t Span(const SliderTrack& t) { return std::int64_t(t.maximum) - std::int64_t(t.minimum); }

int ClampToInt(double value) {
    const double lo = std::numeric_limits<int>::min();
    const double hi = std::numeric_limits<int>::max();
    // Clamped before the cast, because converting a double outside int's range is undefined.
    return int(std::clamp(std::trunc(value), lo, hi));
}

}  // namespace

int SliderPixelOfPos(const SliderTrack& t, int pos) {
    const int origin = t.thumb / 2 + t.start;
    if (Span(t) == 0 || TrackRoom(t) <= 0) return origin;
    const double fraction = double(std::int64_t(pos) - t.minimum) / double(Span(t));
    // Length 200, thumb 20, margins 10, range 0 to 100: room 160, origin 20, so position 25 gives
    // pixel 60.
    return ClampToInt(origin + std::trunc(fraction * TrackRoom(t)));
}

int SliderPosOfPixel(const SliderTrack& t, int pixel) {
    if (Span(t) == 0 || TrackRoom(t) <= 0) return t.minimum;
    // Pixels off the track give values outside the range; SliderClampPixel beforehand prevents
    // that.
    const double fraction = double(pixel - t.thumb / 2 - t.start) / double(TrackRoom(t));
    return ClampToInt(fraction * double(Span(t)) + t.minimum);
}

int SliderClampPixel(const SliderTrack& t, int pixel) {
    const int low = t.start + t.thumb / 2;
    // std::clamp needs low <= high, which a track shorter than its thumb and margins would break.
    const int high = std::max(low, t.length - t.end - t.thumb / 2);
    return std::clamp(pixel, low, high);
}
