#pragma once
// The PTZ panels as data: the simple panel's buttons (control, name, place, picture, command),
// the speed it sends, its layout file, and the extended panel's area-scan word.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <vector>

class CIDevice;

constexpr int kPtzSectionNumber = 7;
constexpr int kPtzCentreButton = 1013;  // no command of its own: it opens the extended panel

struct PtzButton {
    int controlId;
    const char* name;  // links the button to its command; empty for the centre button
    QRect rect;
    const char* image;  // in the skin folder
    int command;        // 0 for the centre button
};

// The 15 buttons: eight directions round the centre, then zoom, focus and iris, left (lower
// command) before right.
const std::vector<PtzButton>& PtzPanelButtons();
// The command a button name starts; 0 for a name outside the table.
int PtzCommandOfButton(const QString& name);
// The speed the panel sends for a speed list position: 10 for "1" .. 60 for "6".
int PtzSpeedOfIndex(int speedIndex);

// Speed argument of an area scan: bits 0-2 the dwell position, 3-5 the speed position,
// bit 6 set unless the first direction is chosen.
int PtzAreaScanWord(int dwellIndex, int speedIndex, bool firstDirection);

// The pixel size for a caption in a fixed room: the largest from `largest` down to `smallest`
// at which `fitsAt(size)` holds; `smallest` when none does. Captions that differ in length from
// language to language keep to the panel's narrow controls this way.
int FittingCaptionSize(int largest, int smallest, const std::function<bool(int pixelSize)>& fitsAt);

// "vista\PTZ8_config.ini": the speed list's place and the panel heights. Missing keys read as 0.
struct PtzPanelLayout {
    QRect speedList;        // WND_POSTION COMBO_STEP = left, top, right, bottom
    int expandedHeight = 0;  // second number of SCREEN MaxWindow_Size
    int advancedHeight = 0;  // second number of SCREEN PTZAdvanced_size
};
PtzPanelLayout ReadPtzPanelLayout(const QString& path);

// The channel that plays in the preview grid's selected window; null when none does or there
// is no grid.
CIDevice* SelectedWindowChannel();
