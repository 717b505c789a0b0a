/*
 * Turns a window count and variant into rectangles. findLayout picks a table entry, SplitRectGrid
 * cuts the area into its square grid, cellWindows tells which window owns each cell, and
 * MergeGridCells joins a window's first and last cell before the margins are taken off. The cell
 * rectangles and the cell owners share one order, row by row from the top left, so an index into
 * one is valid in the other.
 */
#include "foundation/SplitScreen.h"

#include <array>
#include <string_view>

namespace {

// A layout: the grid and, cell by cell in reading order, the window that covers it.
// An empty cell list means one window per cell.
struct Layout {
    int count;
    int variant;  // -1: the same for every variant
    int gridSize;
    // Numbers must stay below count, because GetSplitScreenRects uses them as indexes into lists
    // of that size, and each window must fill a rectangular block.
    std::string_view cells;
};

// Windows are numbered in reading order of their top-left cells.
constexpr std::array kLayouts = {
    Layout{1, -1, 1, ""},
    Layout{4, -1, 2, ""},
    Layout{6, -1, 3, "0 0 1 / 0 0 2 / 3 4 5"},
    Layout{7, -1, 4, "0 0 1 1 / 0 0 1 1 / 2 2 3 4 / 2 2 5 6"},
    Layout{8, -1, 4, "0 0 0 1 / 0 0 0 2 / 0 0 0 3 / 4 5 6 7"},
    Layout{9, -1, 3, ""},
    Layout{10, 0, 5, "0 0 0 0 1 / 0 0 0 0 2 / 0 0 0 0 3 / 0 0 0 0 4 / 5 6 7 8 9"},
    Layout{10, 1, 4, "0 0 1 1 / 0 0 1 1 / 2 3 4 5 / 6 7 8 9"},
    Layout{13, 0, 4, "0 1 2 3 / 4 5 5 6 / 7 5 5 8 / 9 10 11 12"},
    Layout{13, 1, 5, "0 0 1 1 2 / 0 0 1 1 3 / 4 4 5 5 6 / 4 4 5 5 7 / 8 9 10 11 12"},
    Layout{14, -1, 5, "0 0 0 1 1 / 0 0 0 1 1 / 0 0 0 2 3 / 4 5 6 7 8 / 9 10 11 12 13"},
    Layout{16, -1, 4, ""},
    Layout{20, -1, 6,
           "0 0 0 1 1 1 / 0 0 0 1 1 1 / 0 0 0 1 1 1 / 2 3 4 5 6 7 / 8 9 10 11 12 13 / 14 15 16 17 18 19"},
    Layout{25, -1, 5, ""},
    Layout{36, -1, 6, ""},
    Layout{49, -1, 7, ""},
    Layout{64, -1, 8, ""},
};

const Layout* findLayout(int count, int variant) {
    for (const Layout& layout : kLayouts) {
        if (layout.count != count) continue;
        // A table variant of -1 takes any request; 10 and 13 windows are listed for variants 0 and
        // 1, so variant 2 finds nothing there.
        if (layout.variant == -1 || layout.variant == variant) return &layout;
    }
    return nullptr;
}

// The window numbers of the cells, in cell order.
std::vector<int> cellWindows(const Layout& layout) {
    std::vector<int> windows;
    const int cellCount = layout.gridSize * layout.gridSize;
    if (layout.cells.empty()) {
        for (int k = 0; k < cellCount; ++k) windows.push_back(k);
        return windows;
    }
    // Digits build up a number until another character ends it: "12 " goes 1, then 1 * 10 + 2 =
    // 12. The value -1 means no number is open, so the slash and the blanks around it add nothing.
    int value = -1;
    for (char c : layout.cells) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            windows.push_back(value);
            value = -1;
        }
    }
    // The last number has no separator behind it and is still open here.
    if (value >= 0) windows.push_back(value);
    return windows;
}

RECT shrink(RECT r, const RECT& margins) {
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    return r;
}

}  // namespace

std::vector<RECT> SplitRectGrid(const RECT& area, int rows, int columns) {
    std::vector<RECT> cells;
    if (rows < 1 || columns < 1) return cells;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Integer division leaves remainder pixels for the last column and row: a width of 100 in 3
    // columns gives 33, 33 and 34.
    const int cellWidth = width / columns;
    const int cellHeight = height / rows;
    cells.reserve(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            RECT cell;
            cell.left = area.left + c * cellWidth;
            cell.top = area.top + r * cellHeight;
            cell.right = cell.left + cellWidth + (c == columns - 1 ? width % columns : 0);
            cell.bottom = cell.top + cellHeight + (r == rows - 1 ? height % rows : 0);
            cells.push_back(cell);
        }
    }
    return cells;
}

RECT MergeGridCells(int a, int b, const std::vector<RECT>& cells) {
    const int n = static_cast<int>(cells.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return RECT{};
    return RECT{cells[a].left, cells[a].top, cells[b].right, cells[b].bottom};
}

std::vector<RECT> GetSplitScreenRects(const RECT& area, int count, const RECT& margins, int variant) {
    const Layout* layout = findLayout(count, variant);
    if (!layout) return {};
    const std::vector<RECT> cells = SplitRectGrid(area, layout->gridSize, layout->gridSize);
    const std::vector<int> windows = cellWindows(*layout);
    std::vector<RECT> rects(count);
    // A window spans from the first cell it covers (its top-left) to the last (its bottom-right).
    std::vector<int> first(count, -1), last(count, -1);
    // With 6 windows, window 0 owns cells 0, 1, 3 and 4, so its first is 0 and its last is 4, the
    // two opposite corners.
    for (int k = 0; k < static_cast<int>(windows.size()); ++k) {
        const int w = windows[k];
        if (first[w] < 0) first[w] = k;
        last[w] = k;
    }
    for (int w = 0; w < count; ++w) rects[w] = shrink(MergeGridCells(first[w], last[w], cells), margins);
    return rects;
}
