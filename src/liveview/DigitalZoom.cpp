#include "liveview/DigitalZoom.h"

#include <algorithm>
#include <cmath>

namespace {

bool Usable(QSize size) { return size.width() > 0 && size.height() > 0; }

// The rectangle a step or a pan starts from: the one shown, unless it does not lie inside this
// picture (the link came up before the first picture, or the stream changed its size): then the
// whole picture.
ZoomRect StartRect(const ZoomRect& current, QSize picture) {
    const bool inside = current.x1 >= 0 && current.y1 >= 0 && current.x2 <= picture.width() &&
                        current.y2 <= picture.height() && current.x2 - current.x1 >= 1 && current.y2 - current.y1 >= 1;
    return inside ? current : ZoomRect::Whole(picture);
}

// Moves a span [a, b) of length `length` back inside [0, limit): the left edge first, then the
// right, so a span wider than the picture (a picture that shrank) starts at 0 and ends at the edge.
void KeepInside(double& a, double& b, double length, double limit) {
    if (a < 0) {
        b += -a;
        a = 0;
    }
    if (b > limit) {
        a = std::max(0.0, limit - length);
        b = limit;
    }
}

}  // namespace

QRect ZoomRect::Shown() const {
    const int left = int(x1), top = int(y1), right = int(x2), bottom = int(y2);
    return QRect(left, top, right - left, bottom - top);
}

ZoomResult ZoomToStep(int step, QSize picture, QSize client, QPoint centre, const ZoomRect& current) {
    ZoomResult result;
    step = std::clamp(step, 0, kZoomWheelMaxStep);
    if (step == 0) {
        // Dropping the rectangle divides by nothing: it works before the first picture too.
        result.apply = ZoomApply::WholePicture;
        result.rect = Usable(picture) ? ZoomRect::Whole(picture) : current;
        return result;
    }
    if (!Usable(picture) || !Usable(client)) return result;
    const ZoomRect base = StartRect(current, picture);
    const int wp = picture.width(), hp = picture.height();
    const int zoomW = wp - (wp * step) / 12;
    const int zoomH = hp - (hp * step) / 12;
    const int cx = int(base.x1 + (base.x2 - base.x1) * centre.x() / client.width());
    const int cy = int(base.y1 + (base.y2 - base.y1) * centre.y() / client.height());
    ZoomRect& r = result.rect;
    r.x1 = cx - zoomW / 2.0;
    r.x2 = cx + zoomW / 2.0;
    r.y1 = cy - zoomH / 2.0;
    r.y2 = cy + zoomH / 2.0;
    KeepInside(r.x1, r.x2, zoomW, wp);
    KeepInside(r.y1, r.y2, zoomH, hp);
    result.apply = ZoomApply::Rectangle;
    return result;
}

ZoomResult PanZoom(QSize picture, QSize client, QPoint from, QPoint to, const ZoomRect& current) {
    ZoomResult result;
    if (!Usable(picture) || !Usable(client)) return result;
    const ZoomRect base = StartRect(current, picture);
    const double width = base.x2 - base.x1, height = base.y2 - base.y1;
    const int zw = int(std::fabs(width)), zh = int(std::fabs(height));
    const int offX = int(width * (from.x() - to.x()) / client.width());
    const int offY = int(height * (from.y() - to.y()) / client.height());
    ZoomRect& r = result.rect;
    r = base;
    r.x1 += offX;
    r.x2 += offX;
    r.y1 += offY;
    r.y2 += offY;
    // A step's rectangle keeps its size while it moves; only the edges of the picture stop it.
    if (r.x1 < 0) {
        r.x1 = 0;
        r.x2 = zw;
    }
    if (r.y1 < 0) {
        r.y1 = 0;
        r.y2 = zh;
    }
    KeepInside(r.x1, r.x2, zw, picture.width());
    KeepInside(r.y1, r.y2, zh, picture.height());
    result.apply = ZoomApply::Rectangle;
    return result;
}

int ZoomInButtonStep(int step) { return std::min(step + 1, std::max(step, kZoomButtonMaxStep)); }

int ZoomOutButtonStep(int step) { return std::max(step - 1, 0); }

int WheelZoomStep(int step, int delta, bool linked) {
    if (!linked) return -1;
    if (delta == kWheelNotch) return std::min(step + 1, kZoomWheelMaxStep);
    if (delta == -kWheelNotch) return std::max(step - 1, 0);
    return -1;
}
