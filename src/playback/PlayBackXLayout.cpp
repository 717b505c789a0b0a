/*
 * Computes the playback window's rectangles from its client size, then the edges that move when
 * the query panel or list area folds. The fold functions work only from the rectangles handed to
 * them, so they need no window size.
 */
#include "playback/PlayBackXLayout.h"

namespace quaylet {

namespace {
// Left, top, right, bottom as the window system counts them (right and bottom outside).
QRect Ltrb(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
}  // namespace

PlayBackXLayout LayOutPlayBackX(int w, int h) {
    PlayBackXLayout layout;
    for (int i = 0; i < 4; ++i) layout.tabs[i] = Ltrb(150 * i, h - 20, 150 * (i + 1), h);
    layout.listArea = Ltrb(0, h - 170, w, h - 20);
    layout.queryPanel = Ltrb(w - 297, 0, w - 2, h - 167);
    layout.playerView = Ltrb(0, 0, w - 300, h - 167);
    return layout;
}

QRect PlayerViewWithQueryPanel(QRect view, const QRect& queryPanel, bool shown) {
    // Left plus width gives the outside edge; QRect::right() would be one pixel less.
    const int right = shown ? queryPanel.left() - 2 : queryPanel.left() + queryPanel.width();
    view.setWidth(right - view.left());
    return view;
}

int BottomWithListArea(const QRect& listArea, bool shown) {
    return shown ? listArea.top() - 2 : listArea.top() + listArea.height();
}

}  // namespace quaylet
