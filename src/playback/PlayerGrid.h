#pragma once
// Where the player view puts its windows: one window over the whole video area, or n x n cells
// parted by 1-pixel lines.
#include <QtCore/QRect>
#include <vector>

namespace quaylet {

// The video area above the play bar; an empty rectangle when it is too small to lay out
// (100 pixels or less either way), so the windows stay where they were.
QRect PlayerVideoArea(QRect client, int playBarTop);

// Cell i of an n x n grid over the area (left, top, right and bottom as the window system counts).
QRect PlayerGridCell(QRect area, int n, int i);

// The one window shown alone: the area shrunk by a pixel on every side.
QRect PlayerSingleCell(QRect area);

}  // namespace quaylet
