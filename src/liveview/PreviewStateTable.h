#pragma once
// What a preview window's state code does, as data: the window applies the effect. Codes come
// from the window itself (2 started, 5/0 idle) and from the main frame's device events
// (3 connecting, 4 reconnecting, 5/1 linked, 6 recording mark, 9 link failed).
struct PreviewStateEffect {
    bool changes = false;          // false: the code changes nothing
    int stateText = -1;            // UI text code of the state text; 0 clears it; -1 leaves it
    int buttons = -1;              // EnableTitleButtons state; -1 leaves the buttons
    bool deviceTitle = false;      // title "<device>-<channel>"
    bool idleTitle = false;        // title "<text 10098><index + 1>", bit-rate text cleared
    bool stopShownRecording = false;  // the link is down: the main frame stops the local recording
    int treeIcon = -1;             // channel icon state in the live tree; -1 leaves it
    int recordMark = -1;           // 1 / 0 record button and flag on / off; -1 leaves them
    bool readPictureSize = false;  // take the picture size for the zoom rectangle
    bool repaint = false;
};

PreviewStateEffect PreviewStateFor(int state, int flag);

// Preview window states.
constexpr int PV_STARTED = 2;
constexpr int PV_CONNECTING = 3;
constexpr int PV_RECONNECTING = 4;
constexpr int PV_LINKED = 5;  // flag 1 linked, flag 0 idle
constexpr int PV_RECORDING = 6;
constexpr int PV_ALARM_RECORDING = 7;
constexpr int PV_LINK_FAILED = 9;
constexpr int PV_STATE_10 = 10;

// Tree icon states the windows use.
constexpr int CHICON_PLAYING = 3;
constexpr int CHICON_IDLE = 5;
constexpr int CHICON_RECORDING = 6;
