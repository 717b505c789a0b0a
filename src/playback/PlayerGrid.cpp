/*
 * Computes the rectangles of the player windows from the client area, without touching a window.
 */
#include "playback/PlayerGrid.h"

namespace quaylet {

QRect PlayerVideoArea(QRect client, int playBarTop) {
    QRect area(client.left(), client.top(), client.width(), playBarTop - 10 - client.top());
    if (area.width() <= 100 || area.height() <= 100) return QRect();
    return area;
}

QRect PlayerGridCell(QRect area, int n, int i) {
    // The n + 1 separating lines come off before the division: width 101 with n = 2 gives c = 49,
    // so cells start at 1 and 51.
    const int c = (area.width() - n - 1) / n, d = (area.height() - n - 1) / n;
    const int column = i % n, row = i / n;
    const int left = column * (c + 1) + 1, top = row * (d + 1) + 1;
    const int right = c * (column + 1) + column + 1, bottom = d * (row + 1) + row + 1;
    return QRect(area.left() + left, area.top() + top, right - left, bottom - top);
}

QRect PlayerSingleCell(QRect area) { return area.adjusted(1, 1, -1, -1); }

}  // namespace quaylet
