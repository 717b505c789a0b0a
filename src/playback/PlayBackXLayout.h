#pragma once
// Where the playback window puts its parts, in fixed pixel bands of its client area.
#include <QtCore/QRect>

namespace quaylet {

struct PlayBackXLayout {
    QRect tabs[4];    // file list, downloading, downloaded, open button: 150 x 20 on the bottom row
    QRect listArea;   // the three lists, 150 high above the tabs
    QRect queryPanel; // right, 295 wide
    QRect playerView; // the rest, left
};

PlayBackXLayout LayOutPlayBackX(int width, int height);

// The player view's rectangle after folding: the query panel shown or hidden, the list area
// shown or hidden (only the edges that fold move).
QRect PlayerViewWithQueryPanel(QRect view, const QRect& queryPanel, bool shown);
int BottomWithListArea(const QRect& listArea, bool shown);

}  // namespace quaylet
