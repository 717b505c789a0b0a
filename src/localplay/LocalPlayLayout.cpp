/*
 * Computes the playback screen's rectangles from the client rectangle and the panel state, keeping
 * nothing between calls. PlaybackArea is the base for the manager's layout and the enlarged
 * window, while the cells are cut from LayoutArea, which repeats the same subtraction with 2-px
 * margins. The shared constants carry a new bar size to both, but a change of arrangement has to
 * be made in each.
 */
#include "LocalPlayLayout.h"

#include "foundation/SplitScreen.h"

namespace localplay {

namespace {

RECT Deflate(const RECT& r, int left, int top, int right, int bottom) {
    return RECT{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

RECT PlaybackArea(const RECT& c, bool panelsShown) {
    if (panelsShown) return RECT{c.left, c.top, c.right - kSidePanelWidth, c.bottom - kTimeBarHeight - kToolBarHeight};
    return RECT{c.left, c.top, c.right, c.bottom - kToolBarHeight};
}

}  // namespace

ManagerRects LayoutManager(const RECT& c, bool panelsShown) {
    ManagerRects rects;
    rects.sidePanel = RECT{c.right - kSidePanelWidth, c.top, c.right, c.bottom};
    rects.timeBar = RECT{c.left, c.bottom - kTimeBarHeight, c.right - kSidePanelWidth, c.bottom};
    // For a client of 1000 x 700 with panels the tool bar is {0, 522, 800, 560}, right above the
    // time bar at {0, 560, 800, 700}; without panels it is {0, 662, 1000, 700}.
    rects.toolBar = panelsShown ? RECT{c.left, c.bottom - kTimeBarHeight - kToolBarHeight, c.right - kSidePanelWidth,
                                       c.bottom - kTimeBarHeight}
                                : RECT{c.left, c.bottom - kToolBarHeight, c.right, c.bottom};
    rects.playbackArea = PlaybackArea(c, panelsShown);
    return rects;
}

RECT LayoutArea(const RECT& c, bool panelsShown, bool toolBarFullScreen) {
    RECT area = panelsShown ? RECT{c.left, c.top + 2, c.right - kSidePanelWidth - 2, c.bottom - kTimeBarHeight - kToolBarHeight}
                            : RECT{c.left, c.top + 2, c.right - 2, c.bottom - kToolBarHeight};
    if (toolBarFullScreen) area.left += 2;
    return area;
}

std::vector<RECT> WindowCells(const RECT& c, int count, bool panelsShown, bool toolBarFullScreen) {
    if (count != 1 && count != 4) return {};
    // The 2-px gap of the split does not change the one- and four-cell layouts.
    return GetSplitScreenRects(LayoutArea(c, panelsShown, toolBarFullScreen), count, RECT{}, 0);
}

RECT EnlargedArea(const RECT& c, bool panelsShown, bool toolBarFullScreen) {
    const RECT area = PlaybackArea(c, panelsShown);
    // The full-screen flag moves the left edge only while the panels are shown; with them hidden
    // the inset is 2 either way.
    if (panelsShown) return Deflate(area, toolBarFullScreen ? 4 : 2, 4, 4, 2);
    return Deflate(area, 2, 4, 4, 2);
}

RECT EnlargedFrame(const RECT& c, bool panelsShown) { return Deflate(PlaybackArea(c, panelsShown), 4, 4, 4, 2); }

std::array<RECT, 4> FrameEdges(const RECT& r) {
    const RECT outer{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
    // The top and bottom strips take the corners and the side strips run between them, so none
    // overlap. For r = {10, 10, 50, 40} they are {8, 8, 52, 10}, {8, 40, 52, 42}, {8, 10, 10, 40}
    // and {50, 10, 52, 40}.
    return {RECT{outer.left, outer.top, outer.right, r.top}, RECT{outer.left, r.bottom, outer.right, outer.bottom},
            RECT{outer.left, r.top, r.left, r.bottom}, RECT{r.right, r.top, outer.right, r.bottom}};
}

RECT AboveBottomStrip(const RECT& c, bool panelsShown) {
    return RECT{c.left, c.top, c.right, c.bottom - kToolBarHeight - (panelsShown ? kTimeBarHeight : 0)};
}

}  // namespace localplay
