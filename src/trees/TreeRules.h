#pragma once
// The decisions of the device trees that need no window: which icon a channel shows after an
// event, whether a dragged channel may land where it was released, and which commands the live
// tree's context menu offers. Kept as plain functions so each rule is checked as a table.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <vector>

// Icon indices of "ImageList.bmp".
enum TreeIcon : int {
    ICON_AREA = 0,
    ICON_DEVICE = 1,
    ICON_CAMERA_OFFLINE = 2,
    ICON_CHANNEL = 4,
    ICON_CHANNEL_LIVE = 5,
    ICON_CHANNEL_RECORDING = 7,
    ICON_CHANNEL_RELINKING = 12,
};

// Preview-window state codes that ChangeChIcon receives.
enum ChannelIconState : int {
    CHSTATE_PLAYING_A = 2,
    CHSTATE_PLAYING_B = 3,
    CHSTATE_RELINKING = 4,
    CHSTATE_PLAYING_C = 5,
    CHSTATE_RECORD = 6,
};

// The icon a channel shows after a state report, or currentIcon when the report changes nothing.
// connected: the channel's live stream is open; recording: the channel records (its own record
// stream, with a window or none).
int ChannelIconAfterState(int currentIcon, int state, int flag, bool connected, bool recording);

// IP-camera reachability codes of UpdateCameraState.
constexpr int CAMERA_REACHABLE = 11;
constexpr int CAMERA_UNREACHABLE = 12;

// Height of the grid's tool strip, where a drag shows the no-entry cursor.
constexpr int kGridToolStripHeight = 38;

// What a drag's release does.
enum class DropOutcome { Nothing, PostToGrid, RefuseDuringTour };

struct DropFacts {
    QPoint releasePos;     // screen coordinates
    QRect treeRect;        // the tree's window, screen coordinates
    QRect gridRect;        // the grid's window, screen coordinates; empty without a grid
    bool isChannel = false;
    int itemIcon = 0;
    int gridWindowIndex = -1;  // the grid's hit test at releasePos
    int previewMode = 0;
};

DropOutcome DecideDrop(const DropFacts& facts);

// Whether the drag shows the arrow (true) or the no-entry cursor at a screen point.
bool DragCursorAllowed(const QPoint& screenPos, const QRect& gridRect, int itemIcon);

// Commands of the live tree's context menu.
enum LiveTreeCommand : int {
    CMD_PLAY_CHANNEL = 32933,
    CMD_STOP_CHANNEL = 32934,
    CMD_ARM_DEVICE = 32961,
    CMD_DISARM_DEVICE = 32962,
    CMD_ARM_AREA = 32963,
    CMD_DISARM_AREA = 32964,
    CMD_EXPAND_AREA = 32965,
};

struct TreeMenuItem {
    int command = 0;   // 0 for a separator
    int textId = 0;    // UI text, 0 for a separator
    bool grayed = false;
    bool checked = false;
};

struct TreeMenuFacts {
    int kind = 0;            // DeviceRecord::nType of the right-clicked object
    unsigned userRight = 0;
    int previewMode = 0;
    bool connected = false;  // a channel's preview stream is open
    int streamType = 0;
    bool armed = false;
};

// The items of the live tree's context menu; empty when no menu is shown.
std::vector<TreeMenuItem> LiveTreeMenu(const TreeMenuFacts& facts);
