/*
 * Computes the picture's rectangle and scroll extent from sizes alone, with separate branches for
 * fit, enlarging and shrinking; it keeps no state.
 */
#include "localplay/PreviewGeometry.h"

PreviewPictureLayout LayOutPreviewPicture(QSize client, QSize picture, bool fit, int zoom) {
    const int W = client.width(), H = client.height();
    const int w = picture.width(), h = picture.height();
    if (fit) return {QRect(0, 0, W, H), QSize(0, 0)};
    int x = W > w ? (W - w) / 2 : 0;
    int y = H > h ? (H - h) / 2 : 0;
    const qint64 s = zoom + 1;
    // 64-bit: 51 times a large picture does not fit an int.
    const auto clampInt = [](qint64 v) { return int(qBound<qint64>(-(1LL << 30), v, 1LL << 30)); };
    // The offsets so far centre the unscaled picture; once the enlarged width passes the client's
    // right edge, both are worked out again from the scaled size.
    if (x + s * w > W) {
        x = clampInt((W - s * w) / 2);
        y = clampInt((H - s * h) / 2);
    }
    PreviewPictureLayout layout;
    if (zoom >= 0) {
        const int extentW = clampInt(s * w - 2), extentH = clampInt(s * h - 2);
        if (W <= extentW) x = 0;
        if (H <= extentH) y = 0;
        layout.drawn = QRect(x, y, clampInt(s * w), clampInt(s * h));
        layout.scrollExtent = QSize(extentW, extentH);
    } else {
        // Step -1 divides by 2: a 640 pixel wide picture is drawn 320 wide, at x = 340 in a 1000
        // pixel client area.
        const int d = 1 - zoom;
        const int dw = w / d, dh = h / d;
        x = W - dw > 1 ? (W - dw) / 2 : 0;
        y = H - dh > 1 ? (H - dh) / 2 : 0;
        layout.drawn = QRect(x, y, dw, dh);
        layout.scrollExtent = QSize(dw, dh);
    }
    layout.scrollExtent = layout.scrollExtent.expandedTo(QSize(0, 0));
    return layout;
}
