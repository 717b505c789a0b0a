#pragma once
// What the device trees use of the preview grid and its windows. The grid is built above the
// trees, so it implements this interface and the main view hands it over with SetTreeVideoGrid
// (next to SetGlobalVideoMng). Every call runs on the user-interface thread.
#include <QtCore/QPoint>

class CIDevice;
class QWidget;

class IPreviewWnd {
public:
    virtual ~IPreviewWnd() = default;
    // The channel this window shows, null when none.
    virtual CIDevice* CurrentChannel() = 0;
    // 1 when the channel plays in this window.
    virtual int PlayChannel(CIDevice* channel) = 0;
    virtual void StopPlay() = 0;
    // Gives the channel up without closing its stream (the tour takes a group off the grid).
    virtual void DetachChannel() = 0;
    virtual void UpdateTitle() = 0;
};

class IVideoGrid {
public:
    virtual ~IVideoGrid() = default;
    // The grid's window: target of WM_PLAY_IN_SELECTED_WINDOW and WM_TREE_ITEM_DROPPED, and the
    // area a channel is dropped on.
    virtual QWidget* GridWindow() = 0;
    // Index of the preview window under a screen point, -1 when none.
    virtual int HitTest(const QPoint& screenPos) = 0;
    virtual void SelectWnd(int index) = 0;
    // The window of an index of the grid's window map; null for an index it does not hold (-1).
    virtual IPreviewWnd* GetWnd(int index) = 0;
    // Switches to a layout of `count` windows; the tour passes variant 0.
    virtual void ChangeLayout(int count, int variant) = 0;
    // Stops live video in every playing window.
    virtual void StopAll() = 0;
};

// The grid the trees talk to; null until the main view sets it (and in tree-only tests).
void SetTreeVideoGrid(IVideoGrid* grid);
IVideoGrid* TreeVideoGrid();
