/*
 * Turns a zoom level into a percentage and derives from it the picture's size, its place in the
 * client area and the positions of the pins. CenteredImageRect feeds VisibleImageRect, and
 * PinClientPos and ClientToImagePoint convert in opposite directions, so both need the same level,
 * scroll position and client size. The rest limits pin drags, steps the zoom and lays out the icon
 * picker and the panel. Nothing is kept between calls.
 */
#include "emap/MapGeometry.h"

#include <algorithm>

// The level must be at least 1: level 0 would give 0 percent, and Unscale divides by the
// percentage.
int ZoomPercent(int level) { return level > 2 ? level * 20 : level * 10; }

double ZoomFactor(int level) { return ZoomPercent(level) / 100.0; }

QSize ScaledImageSize(QSize natural, int level) {
    const qint64 percent = ZoomPercent(level);
    return QSize(int(natural.width() * percent / 100), int(natural.height() * percent / 100));
}

QRect CenteredImageRect(QSize client, QSize image) {
    const int dx = std::max(0, (client.width() - image.width()) / 2);
    const int dy = std::max(0, (client.height() - image.height()) / 2);
    return QRect(QPoint(dx, dy), image);
}

QRect VisibleImageRect(const QRect& imageRect, QSize client) {
    QRect visible(QPoint(0, 0), client);
    if (imageRect.width() <= client.width()) {
        // setLeft moves only the left edge and so changes the width; setWidth must follow it to
        // restore the picture's own width.
        visible.setLeft(imageRect.left());
        visible.setWidth(imageRect.width());
    }
    if (imageRect.height() <= client.height()) {
        visible.setTop(imageRect.top());
        visible.setHeight(imageRect.height());
    }
    return visible;
}

QSize ScrollRange(QSize image, QSize client) {
    return QSize(std::max(0, image.width() - client.width()), std::max(0, image.height() - client.height()));
}

namespace {
// Integer arithmetic in hundredths keeps the two directions exact inverses where they can be.
int Scale(int value, int percent) { return int(qint64(value) * percent / 100); }
// At 60 percent picture point 7 shows at 4; 400 / 60 rounds up to 7, which shows at 4 again, where
// rounding down to 6 would show at 3. Negative values need no step, as the division already
// truncates towards zero.
int Unscale(int value, int percent) {
    const qint64 scaled = qint64(value) * 100;
    qint64 q = scaled / percent;
    if (scaled % percent != 0 && scaled > 0) ++q;  // round up, so scaling back gives the value again
    return int(q);
}
}  // namespace

QPoint PinClientPos(const QRect& imageRect, QPoint scroll, QPoint picturePoint, int level) {
    const int percent = ZoomPercent(level);
    return imageRect.topLeft() - scroll + QPoint(Scale(picturePoint.x(), percent), Scale(picturePoint.y(), percent));
}

// Using the visible rectangle still reverses PinClientPos: in an axis where the picture fits it
// starts where the picture does, and in a larger one both start at 0.
QPoint ClientToImagePoint(const QRect& visibleRect, QPoint scroll, QPoint clientPoint, int level) {
    const int percent = ZoomPercent(level);
    const QPoint onPicture = clientPoint - visibleRect.topLeft() + scroll;
    return QPoint(Unscale(onPicture.x(), percent), Unscale(onPicture.y(), percent));
}

int PinFrameWidth(QSize strip) { return std::max(0, strip.width()) / 3; }

QSize PinWindowSize(QSize strip) {
    return QSize(std::max(PinFrameWidth(strip), kPinMinWidth), std::max(0, strip.height()) + kPinNameBand);
}

bool PinDragAllowed(const QRect& newRect, const QRect& visibleRect, int frameWidth) {
    // Computed from x and width because QRect::right() is one pixel less. With the visible picture
    // spanning 0 to 800 and a 30-pixel frame, x may reach 769; 770 is refused.
    const int visibleRight = visibleRect.x() + visibleRect.width();
    const int visibleBottom = visibleRect.y() + visibleRect.height();
    if (newRect.x() < visibleRect.x() || newRect.y() < visibleRect.y()) return false;
    if (newRect.x() + frameWidth >= visibleRight) return false;
    return newRect.y() + newRect.height() < visibleBottom;
}

int WheelZoomLevel(int level, int delta) {
    if (delta == 120) return std::min(level + 1, kMaxZoomLevel);
    if (delta == -120) return std::max(level - 1, kMinZoomLevel);
    return level;
}

PickerGrid IconPickerGrid(int iconCount, int clientWidth) {
    PickerGrid grid;
    const int count = std::max(0, iconCount);
    grid.rows = count / 8 + (count % 8 != 0 ? 1 : 0);
    grid.height = grid.rows * 24 + 2;
    if (grid.rows == 0) return grid;  // an empty icon set: an empty picker
    // Ten icons in a 200-pixel width give 2 rows, height 50 and cells of 25 by 25; index 9 lands
    // in row 1, column 1, as a 23 by 23 rectangle at (26, 26).
    grid.cellHeight = grid.height / grid.rows;
    const int cellWidth = clientWidth / 8;
    for (int index = 0; index < count; ++index) {
        const int row = index / 8, column = index % 8;
        grid.cells.push_back(QRect(column * cellWidth + 1, row * grid.cellHeight + 1, cellWidth - 2, grid.cellHeight - 2));
    }
    return grid;
}

MapPanelRects MapPanelLayout(QSize client, bool showTrees) {
    const int right = client.width(), bottom = client.height();
    // A 1000-pixel client with trees puts x at 800 and the trees at 801 to 1000; without them the
    // trees start at 1001 and span clamps their width to 0.
    const int x = showTrees ? right - kMapTreeColumnWidth : right;
    const int half = bottom / 2;
    // Corner to corner, the right and bottom edges exclusive; an empty width stays empty.
    auto span = [](int l, int t, int r, int b) { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); };
    MapPanelRects rects;
    rects.toolBar = span(0, 0, x, kMapToolBarHeight);
    rects.mapTree = span(x + 1, 0, right, half);
    rects.deviceTree = span(x + 1, half + 2, right, bottom);
    rects.mapView = span(0, kMapToolBarHeight, x, bottom);
    return rects;
}
