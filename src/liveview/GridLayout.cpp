/*
 * Works out where preview windows go by handing the client area to the shared split-screen
 * geometry and converting its Win32 rectangles back to Qt ones. A count is valid exactly when that
 * geometry returns at least one rectangle, so the list of supported layouts is not repeated here.
 */
#include "liveview/GridLayout.h"

#include "foundation/SplitScreen.h"

namespace {
// QRect::right() is left + width - 1 while RECT's right edge is exclusive, so the edges are built
// from the width and height.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect FromRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
}  // namespace

std::vector<QRect> GridWindowRects(const QRect& client, int count, int variant) {
    const RECT margins{kGridWindowMargin, kGridWindowMargin, kGridWindowMargin, kGridWindowMargin};
    std::vector<QRect> rects;
    for (const RECT& r : GetSplitScreenRects(ToRect(client), count, margins, variant)) rects.push_back(FromRect(r));
    return rects;
}

bool IsGridLayoutCount(int count) { return !GridWindowRects(QRect(0, 0, 800, 600), count, 0).empty(); }

int GridCountOrDefault(int count) { return IsGridLayoutCount(count) ? count : 4; }

QRect GridSingleRect(const QRect& client) {
    return client.adjusted(kGridWindowMargin, kGridWindowMargin, -kGridWindowMargin, -kGridWindowMargin);
}

int GridHitTest(const std::vector<QRect>& rects, const QPoint& point) {
    for (int i = 0; i < int(rects.size()); ++i)
        if (rects[i].contains(point)) return i;
    return -1;
}

std::vector<QRect> GridFrameStrips(const QRect& rect) {
    // For a rectangle at (10, 10) sized 100x50, outer is (8, 8) sized 104x54; the bottom strip
    // starts at y 60, as bottom() is 59.
    const QRect outer = rect.adjusted(-2, -2, 2, 2);
    return {QRect(outer.left(), outer.top(), outer.width(), 2), QRect(outer.left(), rect.bottom() + 1, outer.width(), 2),
            QRect(outer.left(), rect.top(), 2, rect.height()), QRect(rect.right() + 1, rect.top(), 2, rect.height())};
}
