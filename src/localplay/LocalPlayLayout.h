#pragma once
// Geometry of the local playback screen: the side panel on the right, the tool bar and the time
// bar at the bottom, the playback area with its one or four cells, and the enlarged window.
// Rectangles are left, top, right, bottom in the manager's client coordinates.
#include "platform/WinTypes.h"

#include <array>
#include <vector>

namespace localplay {

constexpr int kToolBarHeight = 38;
constexpr int kSidePanelWidth = 200;
constexpr int kTimeBarHeight = 140;

struct ManagerRects {
    RECT sidePanel;
    RECT toolBar;
    RECT timeBar;
    RECT playbackArea;
};

// The children's places; with the panels hidden the tool bar spans the whole width at the bottom
// and the side panel and time bar keep their last places (they are hidden).
ManagerRects LayoutManager(const RECT& client, bool panelsShown);
// The area the one or four cells are cut from.
RECT LayoutArea(const RECT& client, bool panelsShown, bool toolBarFullScreen);
// The cells of count 1 or 4 windows over the layout area; empty for any other count.
std::vector<RECT> WindowCells(const RECT& client, int count, bool panelsShown, bool toolBarFullScreen);
// Where an enlarged window lies.
RECT EnlargedArea(const RECT& client, bool panelsShown, bool toolBarFullScreen);
// The selection frame's rectangle while a window is enlarged.
RECT EnlargedFrame(const RECT& client, bool panelsShown);
// The four 2-px strips of a frame drawn 1 px outside rectangle r on every side (top, bottom,
// left, right). They lie over the neighbouring windows' edges, which is why the screen draws
// them as strips above its children rather than in its own paint, under them.
std::array<RECT, 4> FrameEdges(const RECT& r);
// The part of the client above the bottom strip, repainted after a layout.
RECT AboveBottomStrip(const RECT& client, bool panelsShown);

}  // namespace localplay
