#pragma once
// Geometry of the split-screen layouts of the video grid and the local playback: an area is cut
// into an even grid and blocks of cells are merged into larger windows, in a fixed window order.
#include "platform/WinTypes.h"

#include <vector>

// The cells of a rows x columns grid over the area, row by row. The last column and the last
// row take the remainder pixels so the grid covers the area exactly. Empty for rows or
// columns below 1.
std::vector<RECT> SplitRectGrid(const RECT& area, int rows, int columns);

// Left and top of cell a, right and bottom of cell b; an empty rectangle when a cell is missing.
RECT MergeGridCells(int a, int b, const std::vector<RECT>& cells);

// The window rectangles of a layout of 1, 4, 6, 7, 8, 9, 10, 13, 14, 16, 20, 25, 36, 49 or 64
// windows, each shrunk by the margins (left, top, right and bottom inward). The variant (0 or 1)
// chooses between the two forms of 10 and 13 windows and is ignored otherwise. Empty for any
// other count or variant.
std::vector<RECT> GetSplitScreenRects(const RECT& area, int count, const RECT& margins, int variant);
