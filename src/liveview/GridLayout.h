#pragma once
// Geometry of the preview grid, as pure functions of the grid's client rectangle: where each
// window of a layout goes, the single-window area, the selection frame and the hit test.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <vector>

// Every window keeps this many pixels free on each side; the margins between windows hit nothing.
constexpr int kGridWindowMargin = 2;

// The window rectangles of an N-window layout (variant 1 changes only the layout of 13), each
// already shrunk by the margin. Empty for a count the geometry does not lay out.
std::vector<QRect> GridWindowRects(const QRect& client, int count, int variant);

// Whether the count is one the grid lays out.
bool IsGridLayoutCount(int count);
// A window count read from the settings, or the default of 4 when the grid cannot lay it out.
int GridCountOrDefault(int count);

// The one window of single-window mode: the client area less the margin on every side.
QRect GridSingleRect(const QRect& client);

// The index of the first rectangle that holds the point, or -1.
int GridHitTest(const std::vector<QRect>& rects, const QPoint& point);

// The four 2-pixel strips of a selection frame drawn one pixel outside the rectangle.
std::vector<QRect> GridFrameStrips(const QRect& rect);
