#pragma once
// Digital zoom of a preview window as pure functions: which part of the decoded picture the
// device library shows for a zoom step, a pan or a button press. The window keeps the state and
// hands the result to its channel; nothing here touches a widget or a stream.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

// The part of the picture shown, in picture pixels, right and bottom exclusive.
struct ZoomRect {
    double x1 = 0, x2 = 1280, y1 = 0, y2 = 720;

    static ZoomRect Whole(QSize picture) { return {0, double(picture.width()), 0, double(picture.height())}; }
    // The rectangle handed to the library, each edge truncated to a whole pixel.
    QRect Shown() const;
    bool operator==(const ZoomRect&) const = default;
};

enum class ZoomApply {
    Nothing,       // no picture or no window size yet: the window changes nothing
    WholePicture,  // step 0: the library drops its rectangle
    Rectangle,     // the library shows `rect`
};

struct ZoomResult {
    ZoomApply apply = ZoomApply::Nothing;
    ZoomRect rect;
};

constexpr int kZoomButtonMaxStep = 9;
constexpr int kZoomWheelMaxStep = 11;
constexpr int kWheelNotch = 120;

// The rectangle of zoom step 0..11 around `centre` (in the video area's coordinates, of size
// `client`), read through the rectangle shown now. Each step takes a twelfth off the picture's
// size; the rectangle is pushed back inside the picture at its edges.
ZoomResult ZoomToStep(int step, QSize picture, QSize client, QPoint centre, const ZoomRect& current);

// The rectangle after the pointer moved from `from` to `to` (any coordinates, same for both)
// while the left button is held: the picture follows the pointer.
ZoomResult PanZoom(QSize picture, QSize client, QPoint from, QPoint to, const ZoomRect& current);

// The step after the zoom-in button: one more, at most 9; a step the wheel took beyond 9 stays.
int ZoomInButtonStep(int step);
// The step after the zoom-out button: one less, at least 0.
int ZoomOutButtonStep(int step);
// The step after a wheel turn of `delta`: ±1 for one notch, between 0 and 11; -1 when nothing is
// applied (the channel is not linked, or the delta is not one notch).
int WheelZoomStep(int step, int delta, bool linked);
