#include "liveview/PreviewWindowLayout.h"

namespace {
// Rectangles as edges (right and bottom exclusive), the way the strip is measured.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
}  // namespace

PreviewWindowLayout LayOutPreviewWindow(const QRect& client, bool titleBar) {
    const int l = client.left(), t = client.top();
    const int r = client.left() + client.width(), b = client.top() + client.height();
    PreviewWindowLayout out;
    if (!titleBar) {
        out.video = Edges(l + 1, t + 1, r - 1, b - 1);
        return out;
    }
    // The strip is 18 pixels high and the picture starts at 16: the strip's lowest two rows lie
    // over the picture's edge, which keeps the buttons' bottom line off the frame.
    out.video = Edges(l + 1, t + kPreviewVideoTop, r - 1, b - 1);
    const int sl = l + 5, st = t, sr = r - 2, sb = t + kPreviewStripHeight;
    out.strip = Edges(sl, st, sr, sb);
    for (int i = 0; i < 6; ++i)
        out.buttons[i] = Edges(sr - kPreviewButtonPitch * i - kPreviewButtonWidth, st, sr - kPreviewButtonPitch * i, sb);
    // The picture covers the strip's lowest rows: text there would lose its descenders.
    out.title = Edges(sl, st, sr - 96, t + kPreviewVideoTop);
    out.bitRate = Edges(sr - 176, st, sr - 96, t + kPreviewVideoTop);
    return out;
}
